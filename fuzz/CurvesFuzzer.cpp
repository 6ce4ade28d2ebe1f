// curves.json: the experience curves; a loaded table must also be safe to evaluate.
#include "FuzzSupport.h"

#include "economy/PlayerManager.h"

FP_FUZZ_QUIET_INIT
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzsupport::CheckLoader(data, size, "assets/data/curves.json", [](const platform::DataReader& r) {
        game::ExperienceCurves curves;
        const bool ok = curves.Load(r);
        if (ok)
            for (int level : {0, 1, curves.FirstMaxLevel(), curves.FirstMaxLevel() + 1})
                (void)curves.Evaluate(game::ExperienceCurves::kExpBar, level);
        return ok;
    });
}
