#pragma once
// A player's side of a rewarded ad: while the ad network's overlay is up, keep the thumb off the game, wait
// for the countdown to run out, take a moment to notice, then tap the overlay's close button where it is
// drawn. Used by the bot and by tests; taps are pointer events, as a thumb's would be.

#include "platform/math/Math.h"

namespace game {

class RewardedAdWatcher {
public:
    float reactionTime = 0.5f; ///< [Units: s, real time] from the end of the countdown to the tap
    bool tapLearnMore = false; ///< also tap "learn more" once per ad, early in the countdown
    int pointerId = 1;         ///< the finger that taps

    /// Call once a frame. True while an ad is on screen (the caller should leave the game alone).
    bool Update();
    int AdsClosed() const { return _closed; }   ///< ads this watcher has closed
    int AdsClicked() const { return _clicked; } ///< "learn more" taps

private:
    void Tap(platform::Vector2 screen);

    bool _watching = false;
    bool _clickedThis = false;
    float _doneFor = 0.0f; ///< [Units: s] since the countdown ran out
    int _closed = 0;
    int _clicked = 0;
};

} // namespace game
