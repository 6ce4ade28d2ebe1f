#pragma once
// The bot: plays the game the way a thumb would, through pointer events only. It taps the start button
// once the gate is open, holds the joystick to keep its distance from enemies while the auto-aim shoots,
// and walks through the open door into the finish once the part is clear. One line per finished level:
//   level 1 counter 0 part 0 seconds 8.3 killed 3 health 100 result win
// (the 1-based level, the zero-based level counter, the part's index, game seconds in the level, enemies
// killed, the character's health left, and "win", "lose" at death or "timeout" when stuck for 240 s).

#include "platform/core/Component.h"
#include "platform/math/Math.h"

#include <vector>

namespace game {

class AICharacter;

class Bot final : public platform::Component {
public:
    int levelsToPlay = -1; ///< the run ends after this many finished levels; -1: never
    float keepAway = 4.0f; ///< [Units: m] backs off from enemies nearer than this
    float closeIn = 7.0f;  ///< [Units: m] walks toward enemies farther than this (inside the aim range)

    int LevelsFinished() const { return _finished; }
    bool Lost() const { return _lost; } ///< the run ended at a death or a timeout
    bool Done() const { return _done; }

private:
    void Update() override;
    void Tap(platform::Vector2 screen);
    void Steer(platform::Vector2 direction); ///< (x, z) world direction, zero to let go
    platform::Vector2 PathTo(platform::Vector3 from, platform::Vector3 to) const;
    void Report(const char* result);

    bool _wasInGame = false;
    bool _holding = false;
    platform::Vector2 _stickOrigin{0.0f};
    int _tapCooldown = 0;
    int _finished = 0;
    int _startLevel = 0;
    int _startPart = 0;
    float _startTime = 0.0f;
    float _noTargetTime = 0.0f; ///< [Units: s] time in play without a target while enemies live
    std::vector<AICharacter*> _seen;
    bool _lost = false;
    bool _done = false;
};

} // namespace game
