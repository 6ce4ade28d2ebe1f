// physics.json: layers, ignored pairs, cast and attack masks.
#include "FuzzSupport.h"

#include "content/GameData.h"

// Fills a new PhysicsData from each input that parses; CheckLoader aborts if the loader's result
// and the reader's error state disagree.
FP_FUZZ_QUIET_INIT
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzsupport::CheckLoader(data, size, "assets/data/physics.json",
                                    [](const platform::DataReader& r) {
                                        game::PhysicsData out;
                                        return game::LoadPhysicsData(r, out);
                                    });
}
