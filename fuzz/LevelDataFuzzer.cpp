// levels.json: the level part templates.
#include "FuzzSupport.h"

#include "content/GameData.h"

// Starts each run with an empty vector of level parts; input that is not valid JSON never reaches
// LoadLevelData.
FP_FUZZ_QUIET_INIT
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzsupport::CheckLoader(data, size, "assets/data/levels.json", [](const platform::DataReader& r) {
        std::vector<game::LevelPartData> out;
        return game::LoadLevelData(r, out);
    });
}
