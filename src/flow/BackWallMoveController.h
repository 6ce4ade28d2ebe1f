#pragma once
// The wall behind the player: follows it forward along z and never moves back.

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace platform {
class Transform;
}

namespace game {

/// Keeps a wall `backOffset` behind the target, only ever moving forward.
class BackWallMoveController final : public platform::Component {
public:
    platform::Transform* target = nullptr; ///< what to follow (the player)
    float lerpSpeed = 4.0f;                ///< [Units: 1/s] interpolation factor per second
    float backOffset = 4.0f;               ///< [Units: m] distance behind the target

protected:
    void Start() override;
    void LateUpdate() override;

private:
    platform::Vector3 _targetPosition{0.0f};
    platform::Vector3 _lastPosition{0.0f};
};

} // namespace game
