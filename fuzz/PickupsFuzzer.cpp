// pickups.json: what coins and experience orbs give, and what each kind of enemy drops.
#include "FuzzSupport.h"

#include "content/GameData.h"

FP_FUZZ_QUIET_INIT
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzsupport::CheckLoader(data, size, "assets/data/pickups.json",
                                    [](const platform::DataReader& r) {
                                        game::GameData out;
                                        return game::LoadPickupData(r, out);
                                    });
}
