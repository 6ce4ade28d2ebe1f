/*
 * Keeps a joint's record registered with the physics world from Awake to destruction. Enabling,
 * disabling or changing settings only drops the current constraint, and the world builds the next
 * one from the fields.
 */
#include "platform/physics/CharacterJoint.h"

#include "platform/physics/PhysicsInternal.h"

namespace platform {

using physicsdetail::JointState;

CharacterJoint::CharacterJoint() = default;

CharacterJoint::~CharacterJoint()
{
    if (_state && _state->world)
        _state->world->Unregister(*_state);
}

void CharacterJoint::Awake()
{
    // A second Awake must not replace a record the world already knows.
    if (_state)
        return;
    _state = std::make_unique<JointState>();
    _state->owner = this;
    Physics::Get().impl().Register(*_state);
}

void CharacterJoint::OnEnable()
{
    Changed();
}

void CharacterJoint::OnDisable()
{
    Changed();
}

void CharacterJoint::Changed()
{
    if (_state && _state->world)
        _state->world->DropJoint(*_state); // remade with the new settings at the next step
}

bool CharacterJoint::IsHolding() const
{
    // The record outlives its constraint, so a registered joint can still hold nothing.
    return _state && _state->constraint != nullptr;
}

} // namespace platform
