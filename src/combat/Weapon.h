#pragma once
// Combat: the player's guns, their firing routine and the pooled bullets they launch. Hits reach targets
// only through ITargetable::GetHit; nothing here knows an enemy's class.

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace platform {
struct Template;
class Transform;
} // namespace platform

namespace game {

class ITargetable;
class ItemWeapon;

/// A gun mounted on the player character; the player controller equips one and tells it to attack or stop.
class Weapon : public platform::Component {
public:
    const ItemWeapon* item = nullptr;                ///< stats: damage, rate, shot sound, weapon type
    const platform::Template* bullet = nullptr;      ///< pooled projectile (carries MyBullet)
    const platform::Template* muzzleflash = nullptr; ///< pooled flash at the muzzle, despawned after 2 s
    platform::Transform* effectPos = nullptr;        ///< the muzzle: start and facing of bullets and flashes
    float recoilForce = 0.0f;                        ///< strength of the aim rig's kick per shot
    float bulletSpread = 0.0f; ///< [Units: degrees] half-width of the random yaw per bullet
    /// [Units: m] how far the gun reaches (the character's attack range); a bullet that touches nothing
    /// flies this far plus MyBullet::kRangeMargin
    float range = 10.0f;
    platform::Transform* RightHandIK = nullptr; ///< where the aim rig puts the right hand
    platform::Transform* LeftHandIK = nullptr;  ///< where the aim rig puts the left hand

    const ItemWeapon* Item() const { return item; }
    float RecoilForce() const { return recoilForce; }
    /// [Units: s] time between shots (the item's rate).
    float AttackRate() const;
    /// (min, max) damage of one hit: the item's damage times the Damage upgrade's value, both ends equal.
    platform::Vector2 Damage() const;

    /// Starts firing (idempotent while attacking).
    virtual void Attack() = 0;
    /// Stops firing; the base does nothing.
    virtual void StopAttack() {}
    /// A bullet of this weapon struck `target` at `hitPoint`, flying along `direction` (unit).
    virtual void HitAccept(ITargetable& target, platform::Vector3 hitPoint, platform::Vector3 direction) = 0;

    /// Plays "WeaponEquip" with the item's weapon type name as the variation.
    void PlayAudioEquip();
    /// Plays the item's shot sound group.
    void PlayAudioShoot();
    /// Drops the gun: adds a rigid body to its object and enables its collider.
    void SetRagdoll();
};

} // namespace game
