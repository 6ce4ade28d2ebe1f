#pragma once
// A touch-drag pad that turns pointer drags into a per-frame look delta.

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/ui/PointerEvents.h"

namespace game {

/// Pointer drags on this UI object as a look delta; nothing in the game reads it yet.
class Lookpad final : public platform::Component,
                      public platform::IPointerDownHandler,
                      public platform::IDragHandler,
                      public platform::IEndDragHandler {
public:
    float sensitivity = 1.0f;           ///< scales the delta
    bool considerHeight = true;         ///< scales x by screen height / width
    platform::Vector2 touchInput{0.0f}; ///< [Units: px/s] pointer velocity
    platform::Vector2 prevDelta{0.0f};  ///< [Units: px] pointer position at the previous frame
    platform::Vector2 dragInput{0.0f};  ///< [Units: px] latest pointer position
    bool isPressed = false;

    /// [Units: px] this frame's look delta (scaled by sensitivity and, if set, the screen's aspect).
    platform::Vector2 LookInput();
    bool IsPressed() const { return isPressed; }

    /// Pointer handlers (the UI's pointer events call them). Positions in screen pixels.
    void OnPointerDown(platform::PointerEventData& e) override;
    void OnDrag(platform::PointerEventData& e) override;
    void OnEndDrag(platform::PointerEventData& e) override;

protected:
    void Update() override;
};

} // namespace game
