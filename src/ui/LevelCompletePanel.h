#pragma once
// The panel between a won level and the menu: what the level earned, over the menu until the player taps it
// away.

#include "platform/core/Component.h"

namespace platform {
class Button;
class CanvasGroup;
class Text;
} // namespace platform

namespace game {

struct LevelSummary;

/// "LEVEL COMPLETE" with the level's kills, coins, experience and time, over the menu. The whole panel is
/// one button: a tap anywhere closes it (the first tap only) and leaves the menu to the player.
class LevelCompletePanel final : public platform::Component {
public:
    platform::CanvasGroup* group = nullptr; ///< the panel; inactive while hidden
    platform::Button* button = nullptr;     ///< covers the screen; a click closes the panel
    platform::Text* killsText = nullptr;    ///< the numbers, one text each
    platform::Text* coinsText = nullptr;
    platform::Text* experienceText = nullptr;
    platform::Text* timeText = nullptr;

    /// Fills in the numbers and fades the panel in over 0.25 s (game time: the menu's clock runs).
    void Show(const LevelSummary& summary);
    /// Hides the panel at once; nothing when it is not shown.
    void Close();
    bool IsShown() const { return _shown; }

    /// "m:ss" of whole seconds, rounded down (a 75.9 s level reads "1:15"); negative reads as 0.
    static void FormatTime(float seconds, char* out, int size);

protected:
    void OnDestroy() override;

private:
    bool _shown = false;
    bool _subscribed = false;
};

} // namespace game
