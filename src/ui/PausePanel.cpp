/*
 * Mirrors the game controller's paused state on a panel and sends taps and the back key to it as
 * Pause or Resume. The buttons never switch the panel themselves: they call the controller, whose
 * pause event reaches PauseChanged. Initialize must run with the controller in place, and hooks
 * everything up once.
 */
#include "ui/PausePanel.h"

#include "flow/GameController.h"
#include "platform/core/Assert.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "ui/LevelCompletePanel.h"

namespace game {

void PausePanel::Initialize()
{
    GameController* game = GameController::instance;
    FP_ASSERT(game, "PausePanel::Initialize needs the game controller: the canvas initialises it");
    if (!_subscribed && game) {
        game->OnPauseChangedEvent.Add(this, &PausePanel::PauseChanged);
        // Both click handlers look the controller up at each click and capture nothing, so they
        // hold no pointer to this panel or to a controller that has gone.
        if (pauseButton)
            pauseButton->onClick.Add([] {
                if (GameController::instance)
                    GameController::instance->Pause();
            });
        if (resumeButton)
            resumeButton->onClick.Add([] {
                if (GameController::instance)
                    GameController::instance->Resume();
            });
        _subscribed = true;
    }
    // Sets the panel to the present state, since the event tells only of later changes.
    PauseChanged(game && game->IsPaused());
}

bool PausePanel::IsShown() const
{
    return panel && panel->gameObject().activeSelf();
}

void PausePanel::OnDestroy()
{
    if (_subscribed && GameController::instance)
        GameController::instance->OnPauseChangedEvent.Remove(this, &PausePanel::PauseChanged);
    _subscribed = false;
}

void PausePanel::PauseChanged(bool paused)
{
    if (!panel)
        return;
    // Shown at once: the paused clock moves no tween.
    panel->alpha = 1.0f;
    panel->gameObject().SetActive(paused);
}

void PausePanel::Update()
{
    platform::Engine* engine = platform::Engine::Current();
    const bool down = engine && engine->input.GetKey(platform::Key::Escape);
    // True on the first frame the key is down; `_backWasDown` keeps a held key from toggling the
    // pause every frame.
    const bool pressed = down && !_backWasDown;
    _backWasDown = down;
    if (pressed)
        OnBackKey();
}

void PausePanel::OnBackKey()
{
    // The back key does what the panel on top offers: close the level's results, go on playing, or stop.
    if (levelComplete && levelComplete->IsShown()) {
        levelComplete->Close();
        return;
    }
    GameController* game = GameController::instance;
    if (!game)
        return;
    if (game->IsPaused())
        game->Resume();
    else
        game->Pause();
}

} // namespace game
