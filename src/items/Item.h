#pragma once
// Items: weapons the player unlocks by collecting cards from chests, and resources that carry no progress.
// A weapon's cards live in the save store under "Card_W:" + its name; the item database lists every item
// and the colour of each rarity. Items are read-only data at run time.

#include "platform/math/Math.h"

#include <string>
#include <string_view>

namespace platform {
struct Sprite;
}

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

/// The localisation term of a rarity's name (RARITY_COMMON, ...).
std::string_view RarityTerm(Rarity rarity);
/// A rarity's name in the current language: "Common", "Rare", "Mythical" or "Legendary" in English.
std::string RarityName(Rarity rarity);

/// An item's progress: cards collected and whether they unlock it.
struct ItemSaveData {
    int CurrCards = 0;
    bool IsAvailable = false;
};

class Item;

/// Cards of one item dealt at once.
struct Card {
    const game::Item* Item = nullptr;
    int Count = 0;
};

/// The base of every item (a read-only data asset).
class Item {
public:
    virtual ~Item() = default;

    std::string itemName;        ///< unique: the item's identity in saves and dealing
    std::string itemDescription; ///< no screen shows it
    int itemCost = 0;            ///< cards needed to unlock it
    Rarity itemRarity = Rarity::Common;
    std::string itemIcon; ///< name of the UI sprite on cards and inventory slots
    int ItemId = 0;       ///< index in the database

    const std::string& ItemName() const { return itemName; }
    /// The localisation term of the name shown on cards and slots: "ITEM_" + itemName in upper case, each
    /// run of other characters than letters and digits as one "_" ("Flush Cannon": ITEM_FLUSH_CANNON).
    std::string NameTerm() const;
    /// The name as the player reads it: NameTerm's translation, or itemName when the table has none.
    /// itemName stays the key of saves and dealing.
    std::string DisplayName() const;
    const std::string& ItemDescription() const { return itemDescription; }
    int ItemCost() const { return itemCost; }
    Rarity ItemRarity() const { return itemRarity; }
    /// The icon sprite (null when the UI has no sprite of that name, or no UI runs).
    const platform::Sprite* ItemIcon() const;
    /// The game controller's database colour of this item's rarity (white without a database).
    platform::Vector4 RarityColor() const;

    virtual game::ItemType ItemType() const = 0;
    /// Gives the item to the player (a weapon is equipped).
    virtual void AddToPlayer() const = 0;
    virtual ItemSaveData GetItemSaveData() const = 0;
    /// Adds collected cards (stored at once).
    virtual void AddCards(int value) const = 0;
};

/// A resource: no progress, never available.
class ItemResource final : public Item {
public:
    game::ItemType ItemType() const override { return game::ItemType::Resource; }
    void AddToPlayer() const override {}
    ItemSaveData GetItemSaveData() const override { return {}; }
    void AddCards(int) const override {}
};

} // namespace game
