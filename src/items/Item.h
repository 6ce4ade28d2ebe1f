#pragma once
// Items: the item model shared by weapons, loot and the inventory. Only the fields the fight reads are
// here so far; the database, cards and chests arrive with the loot screens.

#include <string>

namespace game {

enum class ItemType : int { None = 0, Weapon = 1, Resource = 2 };
enum class Rarity : int { Common = 0, Rare = 1, Mythical = 2, Legendary = 3 };
enum class WeaponType : int { None = 0, Pistol = 1, Machine = 2, Sniper = 3 };

/// "None", "Pistol", "Machine" or "Sniper": also the equip sound's variation.
inline const char* WeaponTypeName(WeaponType type)
{
    switch (type) {
    case WeaponType::None:
        return "None";
    case WeaponType::Pistol:
        return "Pistol";
    case WeaponType::Machine:
        return "Machine";
    case WeaponType::Sniper:
        return "Sniper";
    }
    return "None";
}

/// The base of every item (a read-only data asset).
class Item {
public:
    virtual ~Item() = default;

    std::string itemName;        ///< unique: the item's identity in saves and dealing
    std::string itemDescription; ///< no screen shows it
    int itemCost = 0;            ///< cards needed to unlock it
    Rarity itemRarity = Rarity::Common;
    int ItemId = 0; ///< index in the database

    const std::string& ItemName() const { return itemName; }
    int ItemCost() const { return itemCost; }
    Rarity ItemRarity() const { return itemRarity; }
    virtual game::ItemType ItemType() const = 0;
};

} // namespace game
