// upgrades.json: the upgrade tracks.
#include "FuzzSupport.h"

#include "economy/UpgradeConfig.h"

// Loads each parsed input into a new UpgradeConfig; a failed Load must leave an error in the
// reader that names upgrades.json.
FP_FUZZ_QUIET_INIT
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzsupport::CheckLoader(data, size, "assets/data/upgrades.json",
                                    [](const platform::DataReader& r) {
                                        game::UpgradeConfig config;
                                        return config.Load(r);
                                    });
}
