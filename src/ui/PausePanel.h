#pragma once
// The pause: the play screen's pause button, the back key (Escape; Android's back arrives as Escape) and
// the panel with Resume and the audio switches. The game controller owns the pause itself.

#include "platform/core/Component.h"

namespace platform {
class Button;
class CanvasGroup;
} // namespace platform

namespace game {

/// Shows the pause panel while the game controller is paused and turns taps and the back key into Pause and
/// Resume. The back key also closes the level-complete panel. Lives on an object that stays active.
class PausePanel final : public platform::Component {
public:
    platform::CanvasGroup* panel = nullptr;            ///< the paused screen; inactive while playing
    platform::Button* pauseButton = nullptr;           ///< on the play screen
    platform::Button* resumeButton = nullptr;          ///< on the panel
    class LevelCompletePanel* levelComplete = nullptr; ///< closed by the back key while shown (may be null)

    /// Subscribes to the game controller's pause and hides the panel; called by the scene after the game
    /// controller exists.
    void Initialize();
    bool IsShown() const;

protected:
    /// Reads the back key: one press is one action, however long it is held.
    void Update() override;
    void OnDestroy() override;

private:
    void PauseChanged(bool paused);
    void OnBackKey();

    bool _subscribed = false;
    bool _backWasDown = false;
};

} // namespace game
