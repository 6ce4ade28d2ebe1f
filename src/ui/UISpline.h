#pragma once
// A gesture hint: a pointing hand tilts and grows in, then sweeps back and forth along a path of screen
// points, dragging a handle graphic with it, until its object is removed.

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

#include <vector>

namespace platform {
class RectTransform;
}

namespace game {

/// The hint animation. The path is taken from the points when the hand has grown in; moving the points
/// later does not change it.
class UISpline final : public platform::Component {
public:
    std::vector<platform::RectTransform*> points; ///< the path, in order (at least one)
    platform::RectTransform* hand = nullptr;      ///< the pointing hand (required)
    platform::RectTransform* handle = nullptr;    ///< dragged along with the hand (may be null)
    platform::Vector2 handleOffset{0.0f}; ///< [Units: canvas units] handle's anchored position - hand's
    float duration = 1.2f;                ///< [Units: s] [Limit: > 0] one sweep along the path
    platform::Ease ease = platform::Ease::InOutQuad; ///< of each sweep

    static constexpr float kTiltDegrees = 34.0f; ///< the hand's lean about z
    static constexpr float kTiltSeconds = 0.5f;  ///< [Units: s]
    static constexpr float kGrowSeconds = 0.3f;  ///< [Units: s]

    /// The sweep along the path, once it has begun (empty before).
    platform::Tween Sweep() const { return _sweep; }

protected:
    void Start() override;

private:
    void BeginSweep();

    platform::Tween _sweep;
};

} // namespace game
