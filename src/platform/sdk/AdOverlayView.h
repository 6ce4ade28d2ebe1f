#pragma once
// The local ad network's full-screen ad: a canvas above everything in the game window with the sponsor's
// creative, a countdown with its progress bar, a close button and a "learn more" button. It swallows every
// tap that misses its buttons, so nothing of the game below reacts while an ad is up. Made and destroyed by
// LocalAdSdk; it survives scene loads.

#include "platform/core/Component.h"

namespace platform {

class Button;
class Image;
class LocalAdSdk;
class RectTransform;
class Text;

class AdOverlayView final : public Component {
public:
    static constexpr int kSortingOrder = 30000; ///< above every canvas of the game

    /// Builds the overlay for the ad `sdk` is showing now.
    static AdOverlayView* Create(LocalAdSdk& sdk);
    /// The overlay on screen in the running engine, or null.
    static AdOverlayView* Active();

    Button* CloseButton() const { return _close; }         ///< ends the ad (reward only after the countdown)
    Button* LearnMoreButton() const { return _learnMore; } ///< a click on the ad
    Text* CountdownText() const { return _countdown; }
    /// [Units: s] countdown left; 0 once it has run out.
    float SecondsLeft() const;
    /// Whether the ad's reward has been granted (rewarded ads, once the countdown ran out).
    bool IsRewardGranted() const;

private:
    void Build();
    void Update() override;
    void OnDestroy() override;

    LocalAdSdk* _sdk = nullptr;
    Button* _close = nullptr;
    Button* _learnMore = nullptr;
    Text* _countdown = nullptr;
    Text* _toast = nullptr;
    Image* _progress = nullptr;
    RectTransform* _title = nullptr;
    RectTransform* _closeRect = nullptr;
    RectTransform* _icons[3] = {};
    float _toastLeft = 0.0f; ///< [Units: s, real time]
    int _shownSecond = -1;
    bool _shownGranted = false;
};

} // namespace platform
