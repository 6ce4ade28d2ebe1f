// brains.json: the enemies' data-defined state machines.
#include "FuzzSupport.h"

#include "ai/AIBrains.h"

// Loads each parsed input into a new BrainLibrary, so the library object carries nothing over from
// an earlier run.
FP_FUZZ_QUIET_INIT
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzsupport::CheckLoader(data, size, "assets/data/brains.json", [](const platform::DataReader& r) {
        game::BrainLibrary brains;
        return brains.Load(r);
    });
}
