#pragma once
// A weapon item: the stats a gun reads at every shot and hit.

#include "items/Item.h"

#include <string>

namespace game {

/// A weapon's stats (read-only data asset).
class ItemWeapon final : public Item {
public:
    std::string ShotAudio; ///< sound group of one shot
    game::ItemType itemType = game::ItemType::Weapon;
    game::WeaponType weaponType = game::WeaponType::None;
    float rate = 0.2f;    ///< [Units: s] [Limit: > 0] between shots
    float damage = 10.0f; ///< [Limit: >= 0] one hit, before the Damage upgrade

    game::ItemType ItemType() const override { return itemType; }
    float Rate() const { return rate; }
    game::WeaponType WeaponType() const { return weaponType; }
};

} // namespace game
