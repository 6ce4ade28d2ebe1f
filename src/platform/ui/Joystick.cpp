/*
 * Turns one pointer's movement into a direction inside the unit circle and moves the ring and
 * handle to match. A down claims the stick by storing the pointer's id, drags and ups from other
 * pointers are ignored, and the matching up goes through Release. Direction reads the stored
 * input, or the keyboard axes while no pointer holds the stick.
 */
#include "platform/ui/Joystick.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

#include <cmath>

namespace platform {

Vector2 Joystick::Direction() const
{
    if (!isActiveAndEnabled())
        return {0.0f, 0.0f};
    Vector2 v = _input;
    if (!IsHeld() && keyboardInput) {
        if (Engine* e = Engine::Current())
            v = e->input.KeyAxes();
    }
    float len = glm::length(v);
    // Keeps diagonals no faster than straight moves: (1, 1) becomes about (0.71, 0.71), while
    // shorter vectors keep their length.
    if (len > 1.0f)
        v /= len;
    return v;
}

void Joystick::Release()
{
    _pointerId = -1;
    _input = {0.0f, 0.0f};
    if (handle)
        handle->SetAnchoredPosition({0.0f, 0.0f});
    ShowBackground(!hideWhenIdle);
}

void Joystick::ShowBackground(bool show)
{
    if (background && background->gameObject().activeSelf() != show)
        background->gameObject().SetActive(show);
}

void Joystick::OnInitializePotentialDrag(PointerEventData& e)
{
    e.useDragThreshold = false;
}

void Joystick::OnPointerDown(PointerEventData& e)
{
    if (IsHeld())
        return; // a second finger does not take the stick over
    _pointerId = e.pointerId;
    if (background) {
        // World positions of UI objects are window pixels: put the ring's pivot under the thumb.
        Vector3 p = background->transform().position();
        background->transform().SetPosition({e.position.x, e.position.y, p.z});
        ShowBackground(true);
    }
    // Has to follow the move of the ring, since the offset is measured from its new place; a ring
    // with a centred pivot therefore starts at zero input.
    MoveTo(e.position);
}

void Joystick::OnDrag(PointerEventData& e)
{
    if (e.pointerId == _pointerId)
        MoveTo(e.position);
}

void Joystick::OnPointerUp(PointerEventData& e)
{
    if (e.pointerId == _pointerId)
        Release();
}

void Joystick::MoveTo(Vector2 screen)
{
    if (!background) {
        _input = {0.0f, 0.0f};
        return;
    }
    Vector2 local;
    if (!background->ScreenPointToLocalPoint(screen, local))
        return;
    // The offset from the ring's centre in the ring's own units, over its radius.
    Rect r = background->rect();
    Vector2 centre = r.center();
    float radius = r.width * 0.5f * handleRange;
    if (radius <= 0.0f)
        return;
    // A ring 320 wide with handleRange 1 has radius 160. A thumb 240 to the right gives 1.5, which
    // is cut to 1, so the handle stops at 160.
    Vector2 v = (local - centre) / radius;
    float len = glm::length(v);
    if (len > 1.0f)
        v /= len;
    // Nothing is rescaled outside the dead zone: at 0.2, a length of 0.19 reads 0 and 0.2 stays
    // 0.2.
    if (len < deadZone)
        v = {0.0f, 0.0f};
    _input = v;
    if (handle)
        handle->SetAnchoredPosition(v * radius);
}

void Joystick::OnEnable()
{
    Release();
}

void Joystick::OnDisable()
{
    // Only the values: the visuals may be going away in the same destroy, and OnEnable restores them.
    _pointerId = -1;
    _input = {0.0f, 0.0f};
}

Joystick* CreateJoystick(RectTransform* parent, float areaHeight, float diameter)
{
    RectTransform* area = CreateUiObject("Joystick", parent);
    area->SetAnchors({0.0f, 0.0f}, {1.0f, areaHeight});
    area->SetPivot({0.5f, 0.5f});
    area->SetSizeDelta({0.0f, 0.0f});
    area->SetAnchoredPosition({0.0f, 0.0f});
    auto* touch = area->gameObject().AddComponent<Image>();
    touch->color = {1.0f, 1.0f, 1.0f, 0.0f}; // invisible, but it catches the thumb

    UiSystem& ui = UiSystem::Get();
    RectTransform* bg = CreateUiObject("Background", area);
    bg->SetSizeDelta({diameter, diameter});
    auto* ring = bg->gameObject().AddComponent<Image>();
    ring->sprite = ui.GetSprite("ring");
    ring->color = {1.0f, 1.0f, 1.0f, 0.45f};
    // Ring and knob let pointers through, so hits land on the touch area, the object that carries
    // the Joystick.
    ring->raycastTarget = false;

    RectTransform* knob = CreateUiObject("Handle", bg);
    knob->SetSizeDelta({diameter * 0.42f, diameter * 0.42f});
    auto* dot = knob->gameObject().AddComponent<Image>();
    dot->sprite = ui.GetSprite("circle");
    dot->color = {1.0f, 1.0f, 1.0f, 0.85f};
    dot->raycastTarget = false;

    auto* stick = area->gameObject().AddComponent<Joystick>();
    stick->background = bg;
    stick->handle = knob;
    // background and handle are assigned only after AddComponent, so this call is the one that
    // centres the knob and hides the ring.
    stick->Release();
    return stick;
}

} // namespace platform
