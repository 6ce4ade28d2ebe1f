#pragma once
// A ball-and-socket joint with limits between this object's rigid body and another: a ragdoll's limbs
// hang on its trunk by them. The joint holds only while both bodies are simulated (dynamic); a kinematic
// ragdoll ignores it, and it takes hold again, at the pose the bodies then have, when both fall free.
//
//   auto* hip = leg->AddComponent<platform::CharacterJoint>();
//   hip->connectedBody = hips->GetComponent<platform::Rigidbody>();
//   hip->axis = {0, -1, 0}; // the leg hangs down from the joint
//   hip->swingLimit = 70.0f;

#include "platform/core/Component.h"
#include "platform/math/Math.h"

#include <memory>

namespace platform {

class Rigidbody;

namespace physicsdetail {
struct JointState;
}

class CharacterJoint final : public Component {
public:
    CharacterJoint();
    ~CharacterJoint() override;

    /// The body this one hangs on; cleared when that body goes away. Unset: the joint holds nothing.
    Rigidbody* connectedBody = nullptr;
    Vector3 anchor{0.0f};           ///< [Units: m] the pivot, in this object's space
    Vector3 axis{0.0f, 1.0f, 0.0f}; ///< the twist axis (along the limb), in this object's space
    float swingLimit = 45.0f;       ///< [Units: degrees] [Limit: 0-180] how far the limb swings off its axis
    float twistLimit = 20.0f;       ///< [Units: degrees] [Limit: 0-180] how far it turns about its axis

    /// Whether the joint holds the two bodies now (both simulated).
    bool IsHolding() const;
    /// Takes changed fields into account the next time the joint takes hold.
    void Changed();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::unique_ptr<physicsdetail::JointState> _state;
};

} // namespace platform
