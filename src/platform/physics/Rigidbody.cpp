/*
 * Keeps a body's settings in the component and passes changes to the physics world lazily: a
 * setter stores its value and, where the world must hear of it, marks the body dirty. Calls that
 * read or drive the simulated body flush the world first, so that they act on current settings.
 * The link to the world is made in Awake; until then setters only store, forces and velocity
 * writes are dropped, and the pose comes from the transform.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsInternal.h"

namespace platform {

using physicsdetail::BodyMode;
using physicsdetail::BodyState;

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody()
{
    // The state is empty if Awake never ran. Unregistering comes first because the state is freed
    // with this object, and the world must not keep a reference to it.
    if (_state && _state->world)
        _state->world->Unregister(*_state);
}

void Rigidbody::Awake()
{
    if (_state)
        return;
    _state = std::make_unique<BodyState>();
    // The owner is set before Register, so the world never receives a state without its component.
    _state->owner = this;
    Physics::Get().impl().Register(*_state);
}

void Rigidbody::OnEnable()
{
    Changed();
}
void Rigidbody::OnDisable()
{
    Changed();
}

void Rigidbody::Changed()
{
    // Without a world there is nothing to mark; the new value simply stays in its field.
    if (_state && _state->world)
        _state->world->MarkDirty(*_state);
}

void Rigidbody::SetMass(float kg)
{
    FP_ASSERT(kg > 0.0f, "a rigid body's mass is > 0");
    // Keeps the stored mass positive even if execution continues past the assert: -2 becomes 1e-6.
    _mass = std::max(kg, 1e-6f);
    Changed();
}

void Rigidbody::SetDrag(float value)
{
    FP_ASSERT(value >= 0.0f, "drag is >= 0");
    _drag = std::max(0.0f, value);
    Changed();
}

void Rigidbody::SetAngularDrag(float value)
{
    FP_ASSERT(value >= 0.0f, "angular drag is >= 0");
    _angularDrag = std::max(0.0f, value);
    Changed();
}

void Rigidbody::SetUseGravity(bool value)
{
    _useGravity = value;
    Changed();
}

void Rigidbody::SetKinematic(bool value)
{
    if (_isKinematic == value)
        return;
    _isKinematic = value;
    Changed();
}

void Rigidbody::SetConstraints(RigidbodyConstraints value)
{
    _constraints = value;
    Changed();
}

void Rigidbody::SetInterpolation(RigidbodyInterpolation value)
{
    // Unlike the other setters, this one does not mark the body dirty.
    _interpolation = value;
}

void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode value)
{
    if (_detection == value)
        return;
    _detection = value;
    Changed();
}

Vector3 Rigidbody::velocity() const
{
    if (!_state || !_state->world)
        return Vector3(0.0f);
    _state->world->Flush();
    return _state->world->BodyVelocity(*_state);
}

void Rigidbody::SetVelocity(const Vector3& value)
{
    if (!_state || !_state->world)
        return;
    _state->world->Flush();
    _state->world->SetBodyVelocity(*_state, value);
}

Vector3 Rigidbody::angularVelocity() const
{
    if (!_state || !_state->world)
        return Vector3(0.0f);
    _state->world->Flush();
    return _state->world->BodyAngularVelocity(*_state);
}

void Rigidbody::SetAngularVelocity(const Vector3& value)
{
    if (!_state || !_state->world)
        return;
    _state->world->Flush();
    _state->world->SetBodyAngularVelocity(*_state, value);
}

Vector3 Rigidbody::position() const
{
    if (!_state || !_state->world || _state->mode == BodyMode::Out)
        return transform().position();
    _state->world->Flush();
    // Tested after the flush, because applying pending changes may alter the mode.
    if (_state->mode == BodyMode::Kinematic)
        return transform().position();
    return physicsdetail::ToVec(_state->world->BodyPose(*_state).getOrigin());
}

Quaternion Rigidbody::rotation() const
{
    if (!_state || !_state->world || _state->mode == BodyMode::Out)
        return transform().rotation();
    _state->world->Flush();
    if (_state->mode == BodyMode::Kinematic)
        return transform().rotation();
    return physicsdetail::ToQuat(_state->world->BodyPose(*_state).getRotation());
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode)
{
    if (!_state || !_state->world)
        return;
    _state->world->Flush();
    _state->world->AddBodyForce(*_state, force, mode);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode)
{
    if (!_state || !_state->world)
        return;
    _state->world->Flush();
    _state->world->AddBodyTorque(*_state, torque, mode);
}

bool Rigidbody::IsSleeping() const
{
    if (!_state || !_state->world)
        return false;
    _state->world->Flush();
    // The order matters: rb is dereferenced only once the body is known to be dynamic and in the
    // world. Otherwise the answer is false.
    return _state->mode == BodyMode::Dynamic && _state->rbInWorld && !_state->rb->isActive();
}

void Rigidbody::WakeUp()
{
    if (!_state || !_state->world)
        return;
    _state->world->Flush();
    if (_state->mode == BodyMode::Dynamic && _state->rbInWorld)
        _state->rb->activate(true);
}

} // namespace platform
