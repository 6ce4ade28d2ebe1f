// items.json: the weapon items and how their guns look and handle, then the rest of the catalogue
// (rarity colours, resources), read in the order the game reads them.
#include "FuzzSupport.h"

#include "content/GameData.h"

FP_FUZZ_QUIET_INIT
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzsupport::CheckLoader(data, size, "assets/data/items.json", [](const platform::DataReader& r) {
        game::GameData out;
        return game::LoadWeaponData(r, out.weapons) && game::LoadItemCatalogue(r, out);
    });
}
