#pragma once
// A rigid body: puts the colliders on its object and its children under physics control. Dynamic bodies
// are stepped by the physics world and move their object after each fixed step; kinematic bodies follow
// their transform and push dynamic ones; Swept bodies (projectiles) are moved by the engine itself.
//
//   auto* rb = bullet->AddComponent<platform::Rigidbody>();
//   rb->SetCollisionDetectionMode(platform::CollisionDetectionMode::Swept);
//   rb->AddForce(bullet->transform().forward() * moveSpeed, platform::ForceMode::Impulse);

#include "platform/core/Component.h"
#include "platform/physics/PhysicsTypes.h"

#include <memory>

namespace platform {

namespace physicsdetail {
struct BodyState;
class WorldImpl;
} // namespace physicsdetail

/// Makes the colliders of its object and of its children move as one body.
class Rigidbody final : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    /// [Units: kg] [Limit: > 0] default 1.
    float mass() const { return _mass; }
    void SetMass(float kg);
    /// [Units: 1/s] [Limit: >= 0] linear damping: each fixed step divides the speed by (1 + drag × step);
    /// default 0.
    float drag() const { return _drag; }
    void SetDrag(float value);
    /// [Units: 1/s] [Limit: >= 0] the same for spin; default 0.05.
    float angularDrag() const { return _angularDrag; }
    void SetAngularDrag(float value);
    /// Whether world gravity accelerates the body; default true.
    bool useGravity() const { return _useGravity; }
    void SetUseGravity(bool value);
    /// A kinematic body ignores forces and contacts and follows its transform; switching either way keeps
    /// the pose. Default false.
    bool isKinematic() const { return _isKinematic; }
    void SetKinematic(bool value);
    RigidbodyConstraints constraints() const { return _constraints; }
    void SetConstraints(RigidbodyConstraints value);
    RigidbodyInterpolation interpolation() const { return _interpolation; }
    void SetInterpolation(RigidbodyInterpolation value);
    CollisionDetectionMode collisionDetectionMode() const { return _detection; }
    void SetCollisionDetectionMode(CollisionDetectionMode value);

    /// [Units: m/s] world space. Setting it wakes the body; a kinematic body reports what its transform's
    /// motion gave over the last step.
    Vector3 velocity() const;
    void SetVelocity(const Vector3& value);
    /// [Units: rad/s] world space, about the body's origin.
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& value);
    /// The body's pose as of the last fixed step (an interpolated transform may show an earlier blend).
    Vector3 position() const;
    Quaternion rotation() const;

    /// Pushes the body; see ForceMode. Ignored by kinematic bodies. Wakes the body.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    /// Spins the body ([Units: N·m] for Force, N·m·s for Impulse, rad/s for VelocityChange, about world
    /// axes).
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    /// Whether a dynamic body has come to rest and is no longer stepped.
    bool IsSleeping() const;
    void WakeUp();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class physicsdetail::WorldImpl;
    friend struct physicsdetail::BodyState;
    void Changed();

    float _mass = 1.0f;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
    bool _useGravity = true;
    bool _isKinematic = false;
    RigidbodyConstraints _constraints = RigidbodyConstraints::None;
    RigidbodyInterpolation _interpolation = RigidbodyInterpolation::None;
    CollisionDetectionMode _detection = CollisionDetectionMode::Discrete;
    std::unique_ptr<physicsdetail::BodyState> _state; ///< created at Awake, owned here
};

} // namespace platform
