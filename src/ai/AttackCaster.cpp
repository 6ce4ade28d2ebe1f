/*
 * Sweeps one sphere per Cast from the owner's position and keeps the full hit record in raycastHit
 * until the next Cast.
 */
#include "ai/AttackCaster.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"

namespace game {

platform::Vector3 AttackCaster::origin() const
{
    return transform().position();
}

bool AttackCaster::Cast(const platform::Vector3& direction, platform::Collider*& hit)
{
    // A fresh record first, so that a miss cannot leave the previous strike's collider behind.
    raycastHit = platform::RaycastHit{};
    const bool struck = platform::Physics::SphereCast(origin(), radius, direction, raycastHit, maxDistance,
                                                      mask, triggerInteraction);
    hit = struck ? raycastHit.collider : nullptr;
    return struck && hit != nullptr;
}

} // namespace game
