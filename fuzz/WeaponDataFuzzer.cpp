// items.json: the weapon items and how their guns look and handle.
#include "FuzzSupport.h"

#include "content/GameData.h"

FP_FUZZ_QUIET_INIT
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzsupport::CheckLoader(data, size, "assets/data/items.json", [](const platform::DataReader& r) {
        std::vector<game::WeaponData> out;
        return game::LoadWeaponData(r, out);
    });
}
