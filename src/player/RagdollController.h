#pragma once
// Keeps the character's physical bones frozen while alive and lets them fall when it dies.

#include "platform/core/Component.h"
#include "platform/math/Math.h"

#include <vector>

namespace platform {
class Rigidbody;
}

namespace game {

/// The ragdoll: every rigid body below this object; entry 1 is the main body that takes the death impulse.
class RagdollController final : public platform::Component {
public:
    static constexpr float kMaxMainSpeed = 3.0f; ///< [Units: m/s] the main body's speed cap

    /// Frees the bones and pushes the main body by direction × 125 + up × 45 (an impulse).
    void AddForce(platform::Vector3 direction);
    /// Kinematic bones with colliders off (true) or simulated bones that collide (false).
    void SetKinematic(bool isKinematic);
    const std::vector<platform::Rigidbody*>& Rigidbodies() const { return _rigidbodies; }

protected:
    void Awake() override;
    void Update() override;

private:
    std::vector<platform::Rigidbody*> _rigidbodies;
};

} // namespace game
