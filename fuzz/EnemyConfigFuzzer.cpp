// enemies.json: the enemy table.
#include "FuzzSupport.h"

#include "ai/EnemyConfig.h"

FP_FUZZ_QUIET_INIT
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzsupport::CheckLoader(data, size, "assets/data/enemies.json",
                                    [](const platform::DataReader& r) {
                                        // A new config for each input, so nothing the object holds
                                        // from one run can carry over and change the result of the
                                        // next.
                                        game::EnemyConfig config;
                                        return config.Load(r);
                                    });
}
