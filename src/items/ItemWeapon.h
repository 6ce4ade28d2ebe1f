#pragma once
// A weapon item: the stats a gun reads at every shot and hit, and its stored card count.

#include "items/Item.h"

#include <string>
#include <string_view>

namespace game {

/// A weapon's stats (read-only data asset).
class ItemWeapon final : public Item {
public:
    static constexpr std::string_view KEY_SAVE_CARDS = "Card_W:"; ///< + itemName

    std::string ShotAudio; ///< sound group of one shot
    game::ItemType itemType = game::ItemType::Weapon;
    game::WeaponType weaponType = game::WeaponType::None;
    float rate = 0.2f;    ///< [Units: s] [Limit: > 0] between shots
    float damage = 10.0f; ///< [Limit: >= 0] one hit, before the Damage upgrade

    game::ItemType ItemType() const override { return itemType; }
    float Rate() const { return rate; }
    game::WeaponType WeaponType() const { return weaponType; }

    /// "Card_W:" + itemName.
    std::string SaveKey() const;
    /// The stored cards (default 0), read at every call; available once they reach itemCost. A stored
    /// count below 0 reads as 0 and one above itemCost as itemCost (unlocked), with a warning once per
    /// stored value; the stored value itself is left alone.
    ItemSaveData GetItemSaveData() const override;
    /// Stores the stored cards (a negative count taken as 0) + `value`: a count above the cost only grows.
    void AddCards(int value) const override;
    /// Equips the player's mounted weapon of this item (and stores the choice); raises "WeaponEquipped"
    /// only when that changes the weapon in hand.
    void AddToPlayer() const override;

private:
    mutable int _reportedCards = 0; ///< the out-of-range stored count last warned about (0: none)
};

} // namespace game
