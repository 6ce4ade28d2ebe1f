#pragma once
// Advertising: the game's one entry point to ads. AdManager starts the ad SDK and its wrapper
// (AdAppLovinMaxWrapper, the only code that talks to the SDK), offers rewarded ads, interstitials behind a
// readiness gate and the banner, keeps the stored ads-off switch, and reports every request and outcome to
// analytics. ApplovineMaxConfig holds the unit ids and the SDK key.

#include "platform/core/Component.h"
#include "platform/core/InplaceFunction.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace game {

class AdAppLovinMaxWrapper;

/// Rewarded ads, interstitials, the banner, the stored ads-off switch and their analytics. Kept across scene
/// loads; a second copy in a reloaded scene removes itself before touching the SDK.
class AdManager final : public platform::Component {
public:
    using AdCallback = platform::InplaceFunction<void(const std::string&), 48>;
    using Callback = platform::InplaceFunction<void(), 48>;

    static AdManager* Instance; ///< the live manager, or null

    float interstitialDelay = 40.0f; ///< [Units: s] pause between interstitials (nothing applies it yet)

    /// Stored setting "IsAdOn" (default 1) equals 1.
    static bool IsAdOn();
    /// Stores 1 or 0 under "IsAdOn"; on shows the banner, off hides it.
    void SetIsAdOn(bool value);
    /// Turns ads off when they are on.
    void SetAdOff();
    /// Ads on, the interstitial time reached, interstitials allowed and one loaded.
    bool IsInterstitialReady() const;
    /// A rewarded ad is loaded (whatever IsAdOn says).
    bool IsRewardReady() const;
    /// The wrapper's flag that an interstitial is on screen.
    bool IsInterstitialActive() const;
    void TryShowBanner();
    /// Hides the banner and stops showing banners that load later.
    void TryHideBanner();
    /// Shows an interstitial ("BetweenRounds") when the gate is open; not ready: `onShow` at once.
    void TryShowInterstitial(const std::string& placement, int32_t levelNumber, const std::string& levelName,
                             int32_t levelCount, int32_t levelRandom, const std::string& levelType,
                             Callback onShow);
    /// Reports availability; when ready shows the ad and later calls `onFinish(placement)` if the reward was
    /// earned or `onFall(placement)` if not; not ready: `onFall(placement)` at once. Either may be empty.
    void TryShowReward(const std::string& placement, int32_t levelNumber, const std::string& levelName,
                       int32_t levelRandom, std::string_view levelType, AdCallback onFinish,
                       AdCallback onFall);
    /// 1 when the device reports any network reachability, else 0.
    static int32_t CheckConnetion();

    AdAppLovinMaxWrapper* Wrapper() const { return _adWrapper; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    struct RewardRequest;
    void OnRewardLoaded() {}
    void OnShowInterstitial(bool) {}
    void OnRewardSuccess(const std::shared_ptr<RewardRequest>& request, const std::string& placement);
    void OnRewardFailure(const std::shared_ptr<RewardRequest>& request, const std::string& placement);

    AdAppLovinMaxWrapper* _adWrapper = nullptr;
    bool _isShowInterstitial = true;
    Callback _onInterstitialShow;
    float _interstitialTime = 0.0f; ///< [Units: s, game time] earliest time of an interstitial
    std::string _interstitialPlacement;
    int32_t _interstitialLevelNumber = 0;
    std::string _interstitialLevelName;
    std::string _interstitialLevelType;
    int32_t _interstitialLevelCount = 0;
    int32_t _interstitialLevelRandom = 0;
};

} // namespace game
