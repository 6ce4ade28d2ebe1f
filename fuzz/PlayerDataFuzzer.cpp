// player.json: the character's own numbers.
#include "FuzzSupport.h"

#include "content/GameData.h"

FP_FUZZ_QUIET_INIT
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzsupport::CheckLoader(data, size, "assets/data/player.json", [](const platform::DataReader& r) {
        // Filled and then dropped: only the returned bool and the reader's error are checked, not
        // the loaded numbers.
        game::PlayerData out;
        return game::LoadPlayerData(r, out);
    });
}
