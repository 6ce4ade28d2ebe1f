#pragma once
// The boss's bar across the top of the play screen: its name and its health with the drain trail of the
// other bars, from the first frame the boss stands on the screen until it dies.

#include "platform/core/Component.h"

#include <vector>

namespace platform {
class CanvasGroup;
class Text;
} // namespace platform

namespace game {

class AICharacter;
class HpBar;

/// When the boss bar shows, frame by frame: once the level's living boss has been on the screen it shows
/// until that boss dies, the level ends, or a panel covers play (the lose panel); off screen afterwards it
/// stays. A new boss has to be seen again.
class BossBarRule {
public:
    /// One frame. `boss`: the level's living boss, or null (none spawned yet, or dead); `onScreen`: it
    /// stands inside the view; `inLevel`: a level is being played; `covered`: a panel hides play.
    /// Returns IsShowing().
    bool Update(const void* boss, bool onScreen, bool inLevel, bool covered);
    bool IsShowing() const { return _seen && !_covered; }
    const void* Boss() const { return _boss; } ///< the boss followed, or null

private:
    const void* _boss = nullptr;
    bool _seen = false;
    bool _covered = false;
};

/// The boss bar on the play screen. Reads the game controller's enemies each frame; changes nothing.
class BossBar final : public platform::Component {
public:
    HpBar* bar = nullptr;                   ///< the health bar (required)
    platform::Text* nameText = nullptr;     ///< the boss's name (optional)
    platform::CanvasGroup* group = nullptr; ///< faded in and out (required)
    float fadeInSeconds = 0.25f;            ///< [Units: s]
    float fadeOutSeconds = 0.6f;            ///< [Units: s] after the death, so the last drain reads

    bool IsShowing() const { return _rule.IsShowing(); }

    /// The first living enemy of `enemies` that is a boss, or null.
    static AICharacter* FindLivingBoss(const std::vector<AICharacter*>& enemies);

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    void Fade(float alpha, float seconds);

    BossBarRule _rule;
    float _maxHp = 0.0f;
    float _shownHp = 0.0f;
};

} // namespace game
