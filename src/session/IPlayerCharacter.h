#pragma once
// The player's character as the guns, the enemies and the pickups see it. The character (player/)
// implements it; the others find it through IGameSession::Player() or on a collider's object.

#include "platform/math/Math.h"

namespace platform {
class Transform;
}

namespace game {

/// The player's character, as the folders below it see it.
class IPlayerCharacter {
public:
    /// The character's root transform: its position is the character's position.
    virtual platform::Transform& CharacterTransform() = 0;
    /// True while its hit points are 0 or less.
    virtual bool IsDead() const = 0;
    /// Plays the shot's recoil on the character (a gun fired).
    virtual void ShowAnimation() = 0;
    /// Takes `damage` hit points from a blow travelling along `direction` (world, need not be unit).
    virtual void GetHit(float damage, platform::Vector3 direction) = 0;

protected:
    ~IPlayerCharacter() = default;
};

} // namespace game
