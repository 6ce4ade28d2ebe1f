// ads.json: the build's ad SDK key and rewarded unit, and the local ad network's numbers.
#include "FuzzSupport.h"

#include "ads/ApplovineMaxConfig.h"

FP_FUZZ_QUIET_INIT
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzsupport::CheckLoader(data, size, "assets/data/ads.json", [](const platform::DataReader& r) {
        game::AdsData out;
        return game::LoadAdsData(r, out);
    });
}
