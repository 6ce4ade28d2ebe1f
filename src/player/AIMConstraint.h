#pragma once
// A look-at for a bone or node, limited to a cone around a reference orientation and smoothed.

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace platform {
class Transform;
}

namespace game {

/// Turns its node toward `target` after each frame's animation, within `angleLimit` of the reference.
class AIMConstraint final : public platform::Component {
public:
    platform::Transform* target = nullptr;              ///< what to aim at (null: nothing)
    float smoothSpeed = 5.0f;                           ///< [Units: 1/s] interpolation factor per second
    platform::Vector3 offsetEuler{0.0f};                ///< [Units: degrees] applied after the look rotation
    platform::Vector3 globalUpVector{0.0f, 1.0f, 0.0f}; ///< up of the look rotation
    float angleLimit = 180.0f; ///< [Units: degrees] largest deviation from the reference
    platform::Transform* relativeTransform = nullptr; ///< reference orientation (null: the node's parent)

protected:
    void LateUpdate() override;
};

} // namespace game
