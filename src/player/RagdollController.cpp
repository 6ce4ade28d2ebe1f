/*
 * Switches a set of rigid bodies between a frozen pose and free simulation. Awake collects the
 * bodies once into a shared list and freezes them; AddForce releases them and pushes entry 1,
 * whose speed Update then caps. Bodies added after Awake are not in the list and stay untouched.
 */
#include "player/RagdollController.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace game {

namespace {
constexpr float kPushFactor = 125.0f; ///< impulse per unit of the caller's direction
constexpr float kLift = 45.0f;        ///< upward impulse of the death push
} // namespace

void RagdollController::Awake()
{
    _rigidbodies.clear();
    gameObject().GetComponentsInChildren<platform::Rigidbody>(_rigidbodies, true);
    for (platform::Rigidbody* body : _rigidbodies) {
        body->SetInterpolation(platform::RigidbodyInterpolation::Interpolate);
        body->SetCollisionDetectionMode(platform::CollisionDetectionMode::ContinuousDynamic);
    }
    SetKinematic(true);
}

void RagdollController::SetKinematic(bool isKinematic)
{
    for (platform::Rigidbody* body : _rigidbodies) {
        if (platform::Collider* collider = body->GetComponent<platform::Collider>())
            collider->SetEnabled(!isKinematic);
        body->SetKinematic(isKinematic);
    }
}

void RagdollController::AddForce(platform::Vector3 direction)
{
    SetKinematic(false);
    // With fewer than two bodies there is no entry 1: the bones are already released, but nothing
    // is pushed.
    if (_rigidbodies.size() < 2)
        return;
    _rigidbodies[1]->AddForce(direction * kPushFactor + platform::Vector3(0.0f, kLift, 0.0f),
                              platform::ForceMode::Impulse);
}

void RagdollController::Update()
{
    if (_rigidbodies.size() < 2)
        return;
    platform::Rigidbody* main = _rigidbodies[1];
    const platform::Vector3 v = main->velocity();
    const float speed = glm::length(v);
    // Scaling the whole vector keeps its direction: speed 6 gives factor 0.5 and ends at 3. A zero
    // speed never reaches the division.
    if (speed > kMaxMainSpeed)
        main->SetVelocity(v * (kMaxMainSpeed / speed));
}

} // namespace game
