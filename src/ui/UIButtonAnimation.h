#pragma once
// Draws the eye to a button: after a first wait it squeezes and bounces back, over and over, for as long
// as the button exists.

#include "platform/core/Component.h"
#include "platform/tween/Tween.h"

namespace game {

/// A periodic squeeze-and-bounce of the object's scale. With the defaults the button shrinks to 80 % and
/// the cycle lasts 4.7 s after a first wait of 2 s. The scale read when the first squeeze starts is the
/// one the pulse keeps returning to.
class UIButtonAnimation final : public platform::Component {
public:
    float startDelay = 2.0f;  ///< [Units: s of game time] [Limit: >= 0] before the first squeeze
    float delay = 4.0f;       ///< [Units: s] [Limit: >= 0] rest after each bounce
    float scaleFactor = 0.2f; ///< [Limit: 0..1] how much smaller the squeeze makes it, of its scale

    static constexpr float kSqueezeSeconds = 0.25f; ///< [Units: s]
    static constexpr float kHoldSeconds = 0.2f;     ///< [Units: s] squeezed, before the bounce
    static constexpr float kBounceSeconds = 0.25f;  ///< [Units: s]

    /// The running pulse (empty before the first squeeze).
    platform::Sequence Pulse() const { return _sequence; }

protected:
    void Start() override;

private:
    platform::Routine Run();

    platform::Sequence _sequence;
};

} // namespace game
