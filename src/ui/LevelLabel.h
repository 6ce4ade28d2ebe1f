#pragma once
// The menu's level label: "LEVEL 3" (term UI_LEVEL) for the level the start button starts (the track's
// counter + 1).

#include "platform/core/Component.h"
#include "platform/data/Localization.h"
#include "ui/UiTerms.h"

namespace platform {
class Text;
}

namespace game {

/// Keeps its text on the next level to play; it writes the text only when the level changes.
class LevelLabel final : public platform::Component {
public:
    platform::Text* text = nullptr; ///< the label (required)

protected:
    void Update() override;

private:
    int _shown = -1;
    uint64_t _language = 0;
    platform::TermText _pattern{terms::kLevel};
};

} // namespace game
