#pragma once
// The catalogue of every item and the colour of each rarity; the game controller holds it.

#include "items/Item.h"
#include "platform/core/InplaceFunction.h"

#include <span>
#include <vector>

namespace game {

class ItemDatabase {
public:
    using Filter = platform::InplaceFunction<bool(const Item&), 32>;

    std::vector<platform::Vector4> rarityColors; ///< indexed by Rarity
    std::vector<Item*> database;                 ///< every item; ItemId is the index

    const std::vector<Item*>& Items() const { return database; }
    /// An item drawn uniformly, or null when the database is empty.
    const Item* GetRandomItem() const;
    /// database[id], or null outside it.
    const Item* GetItemById(int id) const;
    /// A uniformly random item among those passing every filter (database order), or null.
    const Item* GetItem(std::span<const Filter> filters = {}) const;
    /// Sets each item's ItemId to its index.
    void Number();
    /// The colour of `rarity` (white when the table has none).
    platform::Vector4 RarityColor(Rarity rarity) const;
};

} // namespace game
