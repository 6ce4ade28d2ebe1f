/*
 * Stores the capsule's sizes and forwards movement to the physics world. The setters keep the
 * value and call ShapeChanged to request a rebuild, while Move needs the state that
 * Collider::Awake creates.
 */
#include "platform/physics/CharacterController.h"

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsInternal.h"

namespace platform {

void CharacterController::SetRadius(float value)
{
    FP_ASSERT(value > 0.0f, "a controller's radius is > 0");
    _radius = value;
    ShapeChanged();
}

void CharacterController::SetHeight(float value)
{
    FP_ASSERT(value >= 0.0f, "a controller's height is >= 0");
    _height = value;
    ShapeChanged();
}

CollisionFlags CharacterController::Move(const Vector3& motion)
{
    // Returning here leaves the stored flags and velocity untouched, so isGrounded() keeps its
    // previous answer.
    if (!_state || !_state->world) {
        Log::Warning("CharacterController.Move on '{}' before it woke: it does not move",
                     gameObject().name());
        return CollisionFlags::None;
    }
    return _state->world->MoveController(*this, motion);
}

} // namespace platform
