#pragma once
// The bot: plays the game the way a thumb would, through pointer events only. It taps the start button
// once the gate is open, holds the joystick to keep its distance from enemies while the auto-aim shoots,
// and walks through the open door into the finish once the part is clear. Like a person it is not perfect:
// it looks at the screen every few tenths of a second and holds the stick as it was in between, it does not
// notice enemies behind the character (under the thumb, off the bottom of the view) until they are close
// or hit it, and it judges distances roughly. After a death it taps the lose panel's restart button and
// ends the run once the reloaded scene has started (5 s after the tap if nothing reloads). One line per
// finished level:
//   level 1 counter 0 part 0 seconds 8.3 killed 3 health 100 result win
// (the 1-based level, the zero-based level counter, the part's index, game seconds in the level, enemies
// killed, the character's health in the level's last frame of play, and "win", "lose" at death or "timeout"
// when stuck for 240 s), then the progress after it: money, player level and experience, chests opened in
// this run, unopened simple/ad boxes, the Health/Damage/Income upgrade levels, the weapon in hand and each
// weapon's cards:
//   ... result win money 35 plevel 1 xp 10 chests 0 boxes 1/0 upgrades 0/0/0 weapon Rifle cards
//   Pistol:0/6,...
// Between levels it plays the menu through its buttons: it opens simple chests (tapping through the loot
// view), taps an advertisement chest once a visit and watches its video to the end, buys the cheapest
// affordable upgrade, equips the best unlocked weapon in the inventory, then starts the next level. With
// reportRss each line ends with " rss_kib N", the process's resident memory. With keepGoing a death does not
// end the run: the bot taps restart (after a timeout it restarts the scene itself) and plays on in the
// reloaded scene until it has played levelsToPlay levels in all, won or not (long soak runs). A rewarded ad
// on screen is watched to its end and closed with its close button. A won level's results panel is tapped
// away at once (the line is printed before); for screenshots it can wait on it, on the menu after it and
// on each step of a chest's opening, and it can pause the first level once with the pause button and go on
// with Resume.

#include "bot/RewardedAdWatcher.h"

#include "platform/core/Component.h"
#include "platform/core/Random.h"
#include "platform/math/Math.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {
class Button;
}

namespace game {

class AICharacter;
class Item;
class PlayerController;

class Bot final : public platform::Component {
public:
    int levelsToPlay = -1;       ///< the run ends after this many finished levels; -1: never
    bool keepGoing = false;      ///< a death restarts the level; levelsToPlay counts levels played
    bool reportRss = false;      ///< each level's line ends with the resident memory in KiB
    float keepAway = 3.2f;       ///< [Units: m] backs off from enemies nearer than this
    float closeIn = 7.0f;        ///< [Units: m] walks toward enemies farther than this (inside the aim range)
    float reactionTime = 0.3f;   ///< [Units: s] between looks at the screen; the stick is held in between
    float reactionSpread = 0.1f; ///< [Units: s] each look comes up to this much earlier or later
    float distanceError = 0.2f;  ///< [Limit: 0-0.5] keepAway is misjudged by up to this fraction per look
    float blindBehind = 1.0f;    ///< [Units: m] enemies farther behind the character than this go unseen
    float feelRadius = 1.2f;     ///< [Units: m] enemies this near are noticed wherever they stand
    int restartDelayFrames = 60; ///< frames of looking at the lose panel before tapping restart
    int resultsDelayFrames = 0;  ///< frames of looking at a won level's results before tapping them away
    int lootDelayFrames = 0;     ///< frames of looking at each step of a chest's opening before the next tap
    float pauseAt = -1.0f;       ///< [Units: s] into the first level, tap the pause button once; -1: never
    int pauseFrames = 120;       ///< frames of looking at the pause panel before tapping Resume
    int menuDelayFrames = 0;     ///< frames of looking at the menu after a won level before the first tap

    /// Plays badly on purpose: walks into the nearest enemy and stays among them (for reaching the lose
    /// panel).
    void PlayToLose()
    {
        keepAway = 0.0f;
        closeIn = 0.0f;
        restartDelayFrames = 240; // long enough to catch the lose panel in a screenshot
    }

    RewardedAdWatcher adWatcher; ///< watches rewarded ads to the end, like a player after the reward

    /// Called with the result after each level's line is printed (the balance simulator's row hook).
    std::function<void(const char* result)> onReport;

    int LevelsFinished() const { return _finished; }
    /// The run ended at a death (also as seen by the bot of the scene the restart reloaded) or a timeout.
    bool Lost() const { return _lost || _runLost; }
    bool Done() const { return _done; }

private:
    void Update() override;
    /// The decision of one look: the stick direction to hold until the next look.
    platform::Vector2 Decide(PlayerController& player);
    void Finish(const char* result);
    /// keepGoing: counts one level played; true (and the run ends) when that was the last one.
    bool CountPlayed();
    void Tap(platform::Vector2 screen);
    void Steer(platform::Vector2 direction); ///< (x, z) world direction, zero to let go
    platform::Vector2 PathTo(platform::Vector3 from, platform::Vector3 to) const;
    void Report(const char* result);
    /// One look at the menu: opens chests, buys the cheapest affordable upgrade, equips the best unlocked
    /// weapon, all through the buttons. False when there is nothing left to do but start.
    bool PlayMenu();
    void TapButton(platform::Button* button);
    /// The unlocked weapon with the most damage per second.
    const Item* BestWeapon() const;
    /// "money M plevel P xp X chests C boxes S/A upgrades H/D/I weapon W cards name:n/cost,...".
    std::string ProgressText() const;

    bool _wasInGame = false;
    bool _holding = false;
    platform::Vector2 _stickOrigin{0.0f};
    platform::Vector2 _lastMove{0.0f}; ///< where the thumb last moved to on the stick
    int _tapCooldown = 0;
    int _finished = 0;
    int _startLevel = 0;
    int _startPart = 0;
    float _startTime = 0.0f;
    float _noTargetTime = 0.0f; ///< [Units: s] time in play without a target while enemies live
    std::vector<AICharacter*> _seen;
    bool _lost = false;
    bool _done = false;
    platform::Vector2 _held{0.0f}; ///< the stick direction of the last look
    float _nextLook = 0.0f;        ///< [Units: s] game time of the next look
    float _lastLookTime = 0.0f;    ///< [Units: s] game time of the last look
    platform::Vector3 _lastLookPos{0.0f};
    float _lastHp = 0.0f;      ///< health at the last look: a drop means something struck
    float _hpInLevel = 0.0f;   ///< the character's health in the last frame of play
    int _blockedLooks = 0;     ///< looks left of sidestepping after the stick moved nothing
    int _frozenLooks = 0;      ///< looks in a row without any movement while the stick was held
    float _sidestep = 1.0f;    ///< x direction of the sidestep
    bool _sidestepped = false; ///< the last look's direction was a sidestep
    bool _sideFlipped = false; ///< a sidestep toward the middle was wedged: the next ones go outward
    bool _deathReported = false;
    int _restartWait = 0;                      ///< frames until the restart tap
    int _resultsWait = -1;                     ///< frames until the results tap; -1: not counting
    bool _pausedOnce = false;                  ///< the pause button was tapped in this run
    int _pauseWait = 0;                        ///< frames until the Resume tap
    int _menuWait = 0;                         ///< frames of the menu after a win left to look at
    platform::Vector3 _progressPos{0.0f};      ///< where the character last got a metre further
    float _progressTime = 0.0f;                ///< [Units: s] when it did
    int _backOffLooks = 0;                     ///< looks left of backing off after being wedged
    int _menuActions = 0;                      ///< taps in the menu since the last level
    int _lootLooks = 0;                        ///< frames spent on the current step of an opening
    bool _adChestTried = false;                ///< the advertisement chest was tapped in this menu visit
    int _chestsOpened = 0;                     ///< chests opened in this run
    int _adBoxesSeen = -1;                     ///< advertisement boxes waiting at the last look
    int _simpleBoxesSeen = -1;                 ///< simple boxes waiting at the last look; -1: not looked yet
    platform::RandomGenerator _rng{20261223u}; ///< the thumb's own dice: the game's sequence is untouched
    static bool _runLost;                      ///< a death ended the run; survives the restart's scene reload
    static int _runPlayed;                     ///< levels played by every bot of this run (keepGoing)
};

} // namespace game
