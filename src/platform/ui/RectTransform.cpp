/*
 * Lays out UI rects from anchors, pivot and size delta. The position itself lives in the
 * Transform; _size and the anchor point _anchorRef are caches, and the anchored position is the
 * local position minus that point. Getters sync the caches first, parents before children. Layout
 * setters sync, change their fields and call Relayout, which moves the object and pushes the
 * result down to its children.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"

#include <algorithm>

namespace platform {

RectTransform* RectTransform::ParentRect() const
{
    Transform* p = transform().parent();
    return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

Vector2 RectTransform::LocalXY() const
{
    Vector3 p = transform().localPosition();
    return {p.x, p.y};
}

void RectTransform::SetLocalXY(Vector2 p)
{
    Vector3 l = transform().localPosition();
    if (l.x != p.x || l.y != p.y)
        transform().SetLocalPosition({p.x, p.y, l.z});
}

// Refreshes the caches without moving the object; callers decide whether the local position
// follows. For a 1000 by 600 parent with pivot (0.5, 0.5), anchors (0, 0) to (1, 0.5), size delta
// (-20, 0) and own pivot (0.5, 0.5), the size is (980, 300) and the anchor point (0, -150).
void RectTransform::Recompute(RectTransform* parent)
{
    Vector2 parentSize = parent ? parent->_size : Vector2(0.0f);
    Vector2 parentMin = parent ? -parent->_pivot * parentSize : Vector2(0.0f);
    _size = parentSize * (_anchorMax - _anchorMin) + _sizeDelta;
    _anchorRef = parentMin + parentSize * (_anchorMin + (_anchorMax - _anchorMin) * _pivot);
    _parentKey = parent ? parent->handle() : ObjectHandle{};
    _cacheValid = true;
}

// Climbs to the topmost RectTransform in the unbroken chain of parents, so each parent's size is
// current before a child uses it.
void RectTransform::Sync()
{
    RectTransform* parent = ParentRect();
    if (parent)
        parent->Sync();
    SyncWith(parent);
}

void RectTransform::SyncWith(RectTransform* parent)
{
    ObjectHandle key = parent ? parent->handle() : ObjectHandle{};
    // The key detects a change of parent, not a change of the parent's size; that arrives through
    // PropagateToChildren.
    if (_cacheValid && key == _parentKey)
        return;
    // A new parent (or the first look): the Transform's local position was placed by whoever re-parented
    // the object, so it stays; only the caches follow.
    Vector2 oldSize = _size;
    Recompute(parent);
    if (_size != oldSize)
        PropagateToChildren();
}

// Applies changed layout fields while keeping the anchored position. If the anchor point moves
// from x 0 to 100, an object at local x 30 goes to 130.
void RectTransform::Relayout()
{
    RectTransform* parent = ParentRect();
    if (parent)
        parent->Sync();
    SyncWith(parent);
    // The caches still hold the anchor point of the old layout values: measure the anchored position there.
    Vector2 anchored = LocalXY() - _anchorRef;
    Recompute(parent);
    SetLocalXY(_anchorRef + anchored);
    // Children depend on this size and on this pivot; either may have changed.
    PropagateToChildren();
}

// A child already cached under this parent keeps its anchored position and moves with its anchor
// point; one that is new here keeps its local position. The walk goes deeper only where a size
// changed, because a child's pivot stays the same here and grandchildren depend on nothing else of
// it.
void RectTransform::PropagateToChildren()
{
    for (Transform* child : transform().children()) {
        RectTransform* rt = child->gameObject().GetComponent<RectTransform>();
        if (!rt)
            continue;
        if (!rt->_cacheValid || rt->_parentKey != handle()) {
            rt->SyncWith(this);
            continue;
        }
        Vector2 anchored = rt->LocalXY() - rt->_anchorRef;
        Vector2 oldSize = rt->_size;
        rt->Recompute(this);
        rt->SetLocalXY(rt->_anchorRef + anchored);
        if (rt->_size != oldSize)
            rt->PropagateToChildren();
    }
}

void RectTransform::SetAnchorMin(Vector2 v)
{
    // Must come before the field is written: a stale cache refreshed afterwards would hold the new
    // anchor point, and Relayout would measure the anchored position from the wrong place. The
    // other layout setters follow the same order.
    Sync();
    _anchorMin = v;
    Relayout();
}

void RectTransform::SetAnchorMax(Vector2 v)
{
    Sync();
    _anchorMax = v;
    Relayout();
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max)
{
    Sync();
    _anchorMin = min;
    _anchorMax = max;
    Relayout();
}

void RectTransform::SetPivot(Vector2 v)
{
    Sync();
    _pivot = v;
    Relayout();
}

void RectTransform::SetSizeDelta(Vector2 v)
{
    Sync();
    if (v == _sizeDelta)
        return;
    _sizeDelta = v;
    Relayout();
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size)
{
    Sync();
    RectTransform* parent = ParentRect();
    Vector2 parentSize = parent ? parent->_size : Vector2(0.0f);
    Vector2 d = _sizeDelta;
    int i = axis == RectAxis::Horizontal ? 0 : 1;
    // Solves size = parent size * anchor span + size delta for the delta: 300 wide in a 1000 wide
    // parent with anchors 0 to 1 needs -700.
    d[i] = size - parentSize[i] * (_anchorMax[i] - _anchorMin[i]);
    SetSizeDelta(d);
}

void RectTransform::Stretch(float left, float bottom, float right, float top)
{
    Sync();
    _anchorMin = {0.0f, 0.0f};
    _anchorMax = {1.0f, 1.0f};
    // With left 10 and right 30 in a 1000 wide parent, the delta is -40 and the width 960; at
    // pivot 0.5 the anchored x set below is 10 - 20 = -10.
    _sizeDelta = {-(left + right), -(bottom + top)};
    Relayout();
    // The lower-left corner sits `left, bottom` in from the parent's: offsetMin = anchored - sizeDelta *
    // pivot.
    SetAnchoredPosition(Vector2(left, bottom) + _sizeDelta * _pivot);
}

Vector2 RectTransform::anchoredPosition()
{
    Sync();
    return LocalXY() - _anchorRef;
}

void RectTransform::SetAnchoredPosition(Vector2 p)
{
    Sync();
    SetLocalXY(_anchorRef + p);
}

Rect RectTransform::rect()
{
    Sync();
    // Local space has its origin at the pivot: 200 by 100 with pivot (0.5, 0) spans x -100 to 100
    // and y 0 to 100.
    return {-_pivot.x * _size.x, -_pivot.y * _size.y, _size.x, _size.y};
}

void RectTransform::GetWorldCorners(Vector2 out[4])
{
    Rect r = rect();
    const Matrix4& m = transform().localToWorldMatrix();
    auto w = [&](float x, float y) {
        Vector4 p = m * Vector4(x, y, 0.0f, 1.0f);
        return Vector2(p.x, p.y);
    };
    out[0] = w(r.x, r.y);
    out[1] = w(r.x, r.y + r.height);
    out[2] = w(r.x + r.width, r.y + r.height);
    out[3] = w(r.x + r.width, r.y);
}

Rect RectTransform::ScreenRect()
{
    Vector2 c[4];
    GetWorldCorners(c);
    // Takes the extremes of all four corners because a rotated rect may have any of them
    // outermost; the result is its axis-aligned bounding box.
    Vector2 lo = c[0], hi = c[0];
    for (int i = 1; i < 4; ++i) {
        lo = glm::min(lo, c[i]);
        hi = glm::max(hi, c[i]);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Rect RectTransform::CanvasRect()
{
    Rect px = ScreenRect();
    Canvas* canvas = rootCanvas();
    if (!canvas)
        return px;
    float s = canvas->scaleFactor();
    Rect root = canvas->GetComponent<RectTransform>()->ScreenRect();
    if (s <= 0.0f)
        return {};
    return {(px.x - root.x) / s, (px.y - root.y) / s, px.width / s, px.height / s};
}

bool RectTransform::ScreenPointToLocalPoint(Vector2 screen, Vector2& local)
{
    const Matrix4& m = transform().localToWorldMatrix();
    // The 2D affine part: UI objects turn about z only, so x and y map through the upper-left 2x2 block.
    float a = m[0][0], b = m[0][1], c = m[1][0], d = m[1][1];
    // Near zero when an axis is scaled to nothing. The mapping then has no inverse, so the call
    // fails and leaves local untouched.
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f)
        return false;
    Vector2 p = screen - Vector2(m[3][0], m[3][1]);
    local = {(d * p.x - c * p.y) / det, (-b * p.x + a * p.y) / det};
    return true;
}

bool RectTransform::ContainsScreenPoint(Vector2 screen)
{
    Vector2 local;
    return ScreenPointToLocalPoint(screen, local) && rect().Contains(local);
}

// Keeps walking after a match, so the outermost of nested canvases wins.
Canvas* RectTransform::rootCanvas() const
{
    Canvas* found = nullptr;
    for (const Transform* t = &transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject().GetComponent<Canvas>())
            found = c;
    return found;
}

RectTransform* CreateUiObject(std::string_view name, RectTransform* parent)
{
    GameObject* go = GameObject::Create(name, parent ? &parent->transform() : nullptr);
    auto* rt = go->AddComponent<RectTransform>();
    // A fresh object sits at its parent's origin; put its pivot on the anchor point instead.
    rt->SetAnchoredPosition({0.0f, 0.0f});
    return rt;
}

RectTransform* CreateUiObject(std::string_view name, RectTransform* parent, Vector2 anchor, Vector2 size,
                              Vector2 pos)
{
    RectTransform* rt = CreateUiObject(name, parent);
    // Both anchors on one point leave no stretch, so the size delta set next is the size itself.
    rt->SetAnchors(anchor, anchor);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return rt;
}

} // namespace platform
