#pragma once
// The floating steering joystick: it appears where the thumb goes down inside its touch area, its handle
// follows the thumb within the background's radius, and Horizontal()/Vertical() report the offset over
// the radius, clamped to the unit circle. With no thumb on it, WASD and the arrow keys drive the same
// values. A hidden (inactive) or disabled joystick reports 0.
//
//   Joystick* stick = CreateJoystick(canvasRt);   // touch area over the lower 60 % of the screen
//   float h = stick->Horizontal(), v = stick->Vertical();

#include "platform/core/Component.h"
#include "platform/ui/PointerEvents.h"

namespace platform {

class RectTransform;

class Joystick final : public Component,
                       public IPointerDownHandler,
                       public IDragHandler,
                       public IPointerUpHandler,
                       public IInitializePotentialDragHandler {
public:
    float handleRange = 1.0f;  ///< how far the handle travels, in background radii
    float deadZone = 0.0f;     ///< [Limit: 0..1] offsets below this fraction of the radius read as 0
    bool keyboardInput = true; ///< WASD and arrows steer while no pointer holds the stick
    bool hideWhenIdle = true;  ///< the background shows only while held; false: it rests where it was placed
    RectTransform* background = nullptr; ///< the ring that jumps under the thumb; its width sets the radius
    RectTransform* handle = nullptr;     ///< child of background, follows the thumb

    /// [Limit: -1..1] right is positive.
    float Horizontal() const { return Direction().x; }
    /// [Limit: -1..1] up is positive.
    float Vertical() const { return Direction().y; }
    /// Both axes, inside the unit circle; (0, 0) while hidden or disabled.
    Vector2 Direction() const;
    /// Whether a pointer holds the stick now.
    bool IsHeld() const { return _pointerId >= 0; }
    /// Lets go as if the touch had ended: values back to 0, handle centred, background hidden. Later moves
    /// of the same touch are ignored until a new down.
    void Release();

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;

private:
    void OnEnable() override;
    void OnDisable() override;
    void MoveTo(Vector2 screen);
    void ShowBackground(bool show);

    Vector2 _input{0.0f};
    int _pointerId = -1;
};

/// Builds a joystick under `parent`: a transparent touch area stretched over the lower `areaHeight`
/// fraction of the parent, a ring background `diameter` canvas units across and a round handle.
Joystick* CreateJoystick(RectTransform* parent, float areaHeight = 0.6f, float diameter = 320.0f);

} // namespace platform
