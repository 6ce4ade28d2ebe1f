// layouts.json: the screens' panels and the animations they show and hide with.
#include "FuzzSupport.h"

#include "content/LayoutData.h"

FP_FUZZ_QUIET_INIT
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzsupport::CheckLoader(data, size, "assets/data/layouts.json",
                                    [](const platform::DataReader& r) {
                                        game::LayoutsData out;
                                        return game::LoadLayoutData(r, out);
                                    });
}
