// quests.json: the quest chains, their goals and rewards. Rewards name items; the lookup knows the
// shipped items' names, as the game's does once items.json is read.
#include "FuzzSupport.h"

#include "items/ItemWeapon.h"
#include "quests/QuestLibrary.h"

#include <array>

namespace {

const game::Item* FindShippedItem(std::string_view name)
{
    static const std::array<game::ItemWeapon, 9> items = [] {
        std::array<game::ItemWeapon, 9> made;
        const char* names[] = {"Rifle",   "Pistol", "Revolver",     "Smg",  "Minigun",
                               "Shotgun", "Sniper", "Flush Cannon", "Scrap"};
        for (size_t i = 0; i < made.size(); ++i)
            made[i].itemName = names[i];
        return made;
    }();
    for (const game::ItemWeapon& item : items)
        if (item.itemName == name)
            return &item;
    return nullptr;
}

} // namespace

FP_FUZZ_QUIET_INIT
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzsupport::CheckLoader(data, size, "assets/data/quests.json", [](const platform::DataReader& r) {
        game::QuestLibrary library;
        return library.Load(r, FindShippedItem);
    });
}
