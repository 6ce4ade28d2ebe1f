// localisation/<language>.json: the player's texts by term. A failed load must leave the table as it was.
#include "FuzzSupport.h"

#include "platform/data/Localization.h"

#include <string>

// Loads a localisation table and looks up one term, whether or not the load succeeded. The table
// is reached through static calls and outlives a run, so each run clears it first.
FP_FUZZ_QUIET_INIT
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzsupport::CheckLoader(data, size, "assets/data/localisation/en.json",
                                    [](const platform::DataReader& r) {
                                        platform::Localization::Clear();
                                        const bool ok = platform::Localization::Load(r);
                                        // The table was just cleared, so a language name found
                                        // after a failed load means that Load stored something
                                        // before it failed.
                                        if (!ok && !platform::Localization::CurrentLanguage().empty()) {
                                            std::fprintf(stderr, "a failed load changed the table\n");
                                            std::abort();
                                        }
                                        (void)platform::Localization::Translate("QUEST_GOAL_MOVE");
                                        return ok;
                                    });
}
