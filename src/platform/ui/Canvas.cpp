/*
 * Fits a root canvas to the window's safe rect by writing its scale, position and size, then
 * recomputing the rects below it. Enabling applies the engine's current screen first and registers
 * with the UI system afterwards; later Apply calls do work only when an input differs from the
 * last applied one. Canvases with a parent skip both steps.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/math/PortableMath.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace platform {

float Canvas::ComputeScale(Vector2 screen, Vector2 reference, ScreenMatchMode mode, float match)
{
    // Keeps the ratios positive and finite, which the divisions and Log2 below depend on.
    if (reference.x <= 0.0f || reference.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f)
        return 1.0f;
    float sx = screen.x / reference.x;
    float sy = screen.y / reference.y;
    switch (mode) {
    case ScreenMatchMode::Expand:
        return std::min(sx, sy);
    case ScreenMatchMode::Shrink:
        return std::max(sx, sy);
    case ScreenMatchMode::MatchWidthOrHeight: {
        // Blending in log space keeps the blend symmetric: half way between 2x and 0.5x is 1x.
        float t = Clamp01(match);
        // With ratios 1 and 1.25 and a match of 0.5, the logs 0 and 0.322 blend to 0.161, giving a
        // scale of about 1.118.
        return pmath::Exp2(LerpUnclamped(pmath::Log2(sx), pmath::Log2(sy), t));
    }
    }
    return 1.0f;
}

bool Canvas::isRootCanvas() const
{
    return transform().parent() == nullptr;
}

void Canvas::Apply(int width, int height, const ScreenInsets& safeArea)
{
    if (!isRootCanvas())
        return;
    if (_applied && width == _pixelWidth && height == _pixelHeight &&
        _appliedReference == referenceResolution && _appliedMode == screenMatchMode &&
        _appliedMatch == matchWidthOrHeight && _appliedInsets == safeArea)
        return;
    RectTransform* rt = GetComponent<RectTransform>();
    // Returns before the inputs are recorded, so a later call tries again once a RectTransform
    // exists.
    if (!rt)
        return;
    _applied = true;
    _pixelWidth = width;
    _pixelHeight = height;
    _appliedReference = referenceResolution;
    _appliedMode = screenMatchMode;
    _appliedMatch = matchWidthOrHeight;
    _appliedInsets = safeArea;
    Vector2 origin(std::max(safeArea.left, 0.0f), std::max(safeArea.bottom, 0.0f));
    float safeW = static_cast<float>(width) - origin.x - std::max(safeArea.right, 0.0f);
    float safeH = static_cast<float>(height) - origin.y - std::max(safeArea.top, 0.0f);
    if (safeW < 1.0f || safeH < 1.0f) {
        // Margins that leave no screen are not honoured: the UI stays visible.
        origin = Vector2(0.0f);
        safeW = static_cast<float>(width);
        safeH = static_cast<float>(height);
    }
    _scale = ComputeScale({safeW, safeH}, referenceResolution, screenMatchMode, matchWidthOrHeight);
    _size = Vector2(safeW, safeH) / _scale;
    Transform& t = transform();
    t.SetLocalScale({_scale, _scale, 1.0f});
    // A 1080 x 2400 window with insets of 100 above and 60 below leaves 1080 x 2240 from (0, 60).
    // Under Expand the scale is 1, and a centred pivot lands at (540, 1180).
    Vector2 pivotPx = origin + rt->pivot() * Vector2(safeW, safeH);
    t.SetLocalPosition({pivotPx.x, pivotPx.y, 0.0f});
    t.SetLocalRotation(Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    // The root has no parent rect, so its size is its sizeDelta; children anchored to it follow.
    rt->_anchorMin = rt->_anchorMax = Vector2(0.0f);
    rt->_sizeDelta = _size;
    rt->Recompute(nullptr);
    rt->PropagateToChildren();
}

void Canvas::OnEnable()
{
    if (!isRootCanvas())
        return;
    Engine* e = Engine::Current();
    if (e)
        Apply(e->input.screenWidth, e->input.screenHeight, e->input.safeArea);
    UiSystem::Get().RegisterCanvas(this);
}

void Canvas::OnDisable()
{
    if (UiSystem* ui = UiSystem::Current())
        ui->UnregisterCanvas(this);
}

Canvas* CreateCanvas(std::string_view name, int sortingOrder)
{
    GameObject* go = GameObject::Create(name);
    // The RectTransform goes on before the Canvas because Apply does nothing without one.
    go->AddComponent<RectTransform>();
    auto* canvas = go->AddComponent<Canvas>();
    canvas->sortingOrder = sortingOrder;
    return canvas;
}

} // namespace platform
