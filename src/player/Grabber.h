#pragma once
// The trigger volume around the character that starts the collection of pickups it touches.

#include "platform/core/Component.h"

namespace game {

/// Calls Pickup::Grab on any pickup entering its trigger; other colliders are ignored.
class Grabber final : public platform::Component {
protected:
    void OnTriggerEnter(platform::Collider& other) override;
};

} // namespace game
