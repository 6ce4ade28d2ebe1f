/*
 * The pointer handlers only record positions; Update turns the movement since the last frame into
 * a velocity, and LookInput scales it and converts it back to a per-frame delta.
 */
#include "player/Lookpad.h"

#include "platform/core/Time.h"
#include "platform/render/Camera.h"

namespace game {

void Lookpad::OnPointerDown(platform::PointerEventData& e)
{
    isPressed = true;
    // Both positions start at the touch point, so a new press does not count the jump from where
    // the previous one ended.
    prevDelta = e.position;
    dragInput = e.position;
}

void Lookpad::OnDrag(platform::PointerEventData& e)
{
    dragInput = e.position;
}

void Lookpad::OnEndDrag(platform::PointerEventData& e)
{
    (void)e;
    isPressed = false;
    touchInput = platform::Vector2(0.0f);
}

void Lookpad::Update()
{
    const float dt = platform::Time::unscaledDeltaTime();
    // A zero time step keeps the last velocity instead of dividing by zero.
    if (dt > 0.0f)
        touchInput = (dragInput - prevDelta) / dt;
    prevDelta = dragInput;
}

platform::Vector2 Lookpad::LookInput()
{
    const int width = platform::Camera::ScreenWidth();
    const float k = considerHeight && width > 0
                        ? static_cast<float>(platform::Camera::ScreenHeight()) / static_cast<float>(width)
                        : 1.0f;
    touchInput.x *= k * sensitivity;
    touchInput.y *= sensitivity;
    return touchInput * platform::Time::unscaledDeltaTime();
}

} // namespace game
