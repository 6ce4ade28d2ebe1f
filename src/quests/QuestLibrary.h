#pragma once
// The quest chains of assets/data/quests.json, loaded once at start-up and read-only afterwards (the
// quest manager runs copies).

#include "quests/QuestChain.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class DataReader;
}

namespace game {

class Item;

struct QuestLibrary {
    std::vector<QuestChain> chains; ///< started at launch, in this order

    /// Finds an item by name for item rewards (null: unknown, a load error).
    using ItemLookup = std::function<const Item*(std::string_view name)>;
    /// Reads the document; false with the reader's error set (quest names must be unique: they key saves).
    bool Load(const platform::DataReader& reader, const ItemLookup& findItem);
    /// Reads assets/data/quests.json; false with `error` set.
    bool LoadFile(const ItemLookup& findItem, std::string& error);
};

} // namespace game
