/*
 * When a collider enters the trigger, its own object is searched for a Pickup, which is then
 * grabbed.
 */
#include "player/Grabber.h"

#include "economy/Pickup.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace game {

void Grabber::OnTriggerEnter(platform::Collider& other)
{
    if (Pickup* pickup = other.gameObject().GetComponent<Pickup>())
        pickup->Grab();
}

} // namespace game
