#pragma once
// The menu's level label: "LEVEL 3" for the level the start button starts (the track's counter + 1).

#include "platform/core/Component.h"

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
};

} // namespace game
