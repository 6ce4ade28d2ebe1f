#pragma once
// The only code that talks to the ad-mediation SDK: registers the handlers of its interstitial, rewarded
// and banner callbacks, keeps one ad of each kind loading or loaded, retries failed loads after 6 s, 36 s,
// then every 64 s of game time (at once when the network comes back), shows ads, and hands a rewarded ad's
// outcome to the one pending request's callbacks. Created by AdManager on its own scene object.

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/InplaceFunction.h"
#include "platform/core/Routine.h"
#include "platform/sdk/AdSdk.h"

#include <cstdint>
#include <string>

namespace game {

class AdAppLovinMaxWrapper final : public platform::Component {
public:
    using AdCallback = platform::InplaceFunction<void(const std::string&), 48>;
    using Action = platform::InplaceFunction<void(), 48>;

    static constexpr int kRetryBase = 6;           ///< the back-off grows by this factor per failed load
    static constexpr float kRetryMaxDelay = 64.0f; ///< [Units: s] the longest wait between two loads
    /// [Units: s] how often a waiting retry asks whether the network is back (each answer costs syscalls)
    static constexpr float kReachabilityPoll = 1.0f;

    /// [Units: s] the wait before the next load after `attempt` loads in a row: min(6^attempt, 64), so 6 s,
    /// 36 s, then 64 s however long the failures go on.
    static float RetryDelay(int32_t attempt);

    /// Registers every callback with the SDK and starts the first loads.
    void InitAds();
    bool IsReadyInterstitial() const; ///< the SDK has an interstitial of the unit loaded
    bool IsRewardedAdReady() const;   ///< the SDK has a rewarded ad of the unit loaded
    /// Clears the click flag; shows an interstitial when one is ready, else does nothing.
    void TryShowInterstitial(const std::string& placement);
    /// Clears the click and reward flags; when a rewarded ad is ready shows it and keeps the callbacks
    /// until it closes (success after a granted reward, else failure). Not ready: nothing, no callback.
    void TryShowRewardedAd(const std::string& placement, AdCallback callbackSuccess,
                           AdCallback callbackFailure);
    void TryShowBanner(); ///< only with the banner feature on
    void TryHideBanner(); ///< only with the banner feature on

    bool IsCleckLastAd() const { return _isCleckLastAd; }               ///< the last ad shown was clicked
    bool IsWatchReward() const { return _isWatchReward; }               ///< the last rewarded ad paid
    bool IsInterstitialActive() const { return _isInterstitialActive; } ///< an interstitial is on screen
    int32_t RetryAttempt() const { return _retryAttempt; }             ///< interstitial loads since a success
    int32_t RetryAttemptReward() const { return _retryAttemptReward; } ///< rewarded loads since a success
    const std::string& CurPlacement() const { return _curPlacement; }  ///< of the ad on screen, or ""

    platform::Event<bool> OnShowInterstitial;                   ///< closed (true) or failed to show (false)
    platform::Event<bool, const std::string&> OnShowRewardedAd; ///< (reward granted?, placement) at the end
    platform::Event<> OnRewardLoaded;                           ///< a rewarded ad has loaded
    platform::Event<const std::string&> OnClickButton;          ///< the banner was clicked (its unit id)
    platform::Event<> OnBannerLoad;                             ///< a banner has loaded

protected:
    void OnDestroy() override;

private:
    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void InitializeBannerAds();
    void LoadInterstitial();
    void LoadRewardedAd();
    void TryLoadInterstitial();
    void TryLoadRewarded();
    void LoadBanner();
    /// Waits `waitTime` seconds of game time, then runs `action` if there is one; a network that becomes
    /// reachable meanwhile ends the wait at once (looked at every kReachabilityPoll seconds).
    platform::Routine Invoke(float waitTime, Action action);
    static bool IsNetworkReachable();
    static void LogErrorLines(const platform::AdError& error);

    // Interstitial handlers
    void OnInterstitialLoadedEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);
    void OnInterstitialFailedEvent(const std::string& adUnitId, const platform::AdError& error);
    void OnInterstitialDisplayedEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);
    void OnInterstitialClickedEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);
    void OnInterstitialDismissedEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);
    void InterstitialFailedToDisplayEvent(const std::string& adUnitId, const platform::AdError& error,
                                          const platform::AdInfo& adInfo);
    // Rewarded handlers
    void OnRewardedAdLoadedEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);
    void OnRewardedAdLoadFailedEvent(const std::string& adUnitId, const platform::AdError& error);
    void OnRewardedAdDisplayedEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);
    void OnRewardedAdClickedEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);
    void OnRewardedAdHiddenEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);
    void OnRewardedOnAdDisplayFailedEvent(const std::string& adUnitId, const platform::AdError& error,
                                          const platform::AdInfo& adInfo);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const platform::AdReward& reward,
                                         const platform::AdInfo& adInfo);
    // Banner handlers
    void OnBannerAdClickedEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);
    void OnBannerAdCollapsedEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);
    void OnBannerAdExpandedEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);
    void OnBannerAdLoadedEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);
    void OnBannerAdLoadFailedEvent(const std::string& adUnitId, const platform::AdError& error);
    void OnBannerAdRevenuePaidEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);

    platform::AdSdk* Sdk() const;

    AdCallback _callbackSuccess;
    AdCallback _callbackFailure;
    std::string _curPlacement;
    int32_t _retryAttempt = 0;
    int32_t _retryAttemptReward = 0;
    bool _isCleckLastAd = false;
    bool _isWatchReward = false;
    bool _isInterstitialActive = false;
    platform::AdSdk* _sdk = nullptr; ///< the SDK the handlers are registered with
    std::string _rewardedUnit;       ///< read once at InitAds; never logged
};

} // namespace game
