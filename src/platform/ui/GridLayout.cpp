/*
 * Turns a parent rect and a set of children into grid positions in two passes. Apply first counts
 * the children that take part, derives columns, rows and the block's offset from that count, then
 * walks the same children again to write anchors, size and position. Enabling registers the layout
 * with the UI system and places the children at once; disabling takes it off again.
 */
#include "platform/ui/GridLayout.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace platform {

void GridLayout::Apply()
{
    RectTransform* self = GetComponent<RectTransform>();
    if (!self)
        return;
    const Rect r = self->rect();
    int count = 0;
    for (Transform* child : transform().children())
        if (child->gameObject().activeSelf() && child->gameObject().GetComponent<RectTransform>())
            ++count;
    // Leaves at least one child, so the clamp of the column count below has a valid range.
    if (count == 0)
        return;
    const float innerWidth = r.width - padding.x - padding.y;
    const float innerHeight = r.height - padding.z - padding.w;
    int cols = columns;
    if (cols <= 0) {
        const float step = cellSize.x + spacing.x;
        // One spacing is added because n cells have only n - 1 gaps: width 620, cell 200 and
        // spacing 10 give 630 / 210 = 3 columns.
        cols = step > 0.0f ? static_cast<int>(std::floor((innerWidth + spacing.x) / step)) : 1;
    }
    cols = std::clamp(cols, 1, count);
    const int rows = (count + cols - 1) / cols;
    const float blockWidth = static_cast<float>(cols) * cellSize.x + static_cast<float>(cols - 1) * spacing.x;
    const float blockHeight =
        static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y;
    // Relies on TextAnchor's order: the remainder picks left, centre or right, the quotient top,
    // middle or bottom.
    const int column = static_cast<int>(childAlignment) % 3, row = static_cast<int>(childAlignment) / 3;
    const float offsetX = (innerWidth - blockWidth) * (column == 0 ? 0.0f : column == 1 ? 0.5f : 1.0f);
    const float offsetY = (innerHeight - blockHeight) * (row == 0 ? 0.0f : row == 1 ? 0.5f : 1.0f);

    int i = 0;
    for (Transform* child : transform().children()) {
        RectTransform* rt = child->gameObject().GetComponent<RectTransform>();
        // Must match the counting pass, or cells would not agree with the rows computed from it.
        if (!rt || !child->gameObject().activeSelf())
            continue;
        const int cx = i % cols, cy = i / cols;
        ++i;
        // Cells are measured from the parent's upper-left corner, y down the rows.
        const Vector2 cellTopLeft{padding.x + offsetX + static_cast<float>(cx) * (cellSize.x + spacing.x),
                                  -(padding.z + offsetY + static_cast<float>(cy) * (cellSize.y + spacing.y))};
        if (rt->anchorMin() != Vector2(0, 1) || rt->anchorMax() != Vector2(0, 1))
            rt->SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
        rt->SetSizeDelta(cellSize);
        const Vector2 pivot = rt->pivot();
        // Moves from the cell's corner to the child's pivot: a 200 x 100 cell with a centred pivot
        // adds (100, -50).
        const Vector2 want = cellTopLeft + Vector2(pivot.x * cellSize.x, -(1.0f - pivot.y) * cellSize.y);
        if (rt->anchoredPosition() != want)
            rt->SetAnchoredPosition(want);
    }
}

void GridLayout::OnEnable()
{
    UiSystem::Get().RegisterLayout(this);
    Apply();
}

void GridLayout::OnDisable()
{
    if (UiSystem* ui = UiSystem::Current())
        ui->UnregisterLayout(this);
}

} // namespace platform
