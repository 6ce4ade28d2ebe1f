/*
 * Drives interstitial, rewarded and banner ads through one SDK object and turns its callbacks into
 * flags, events and per-request callbacks. InitAds must run first: it stores the SDK, reads the
 * rewarded unit, then registers the handlers ahead of the first loads. Interstitial and rewarded
 * ads then keep themselves supplied: a loaded handler resets the failure count, a failed one
 * queues Invoke with a longer wait, and closing an ad requests the next. Calls made after setup
 * reach the SDK through Sdk(), so they do nothing once it has been replaced.
 */
#include "ads/AdAppLovinMaxWrapper.h"

#include "ads/ApplovineMaxConfig.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/sdk/Reachability.h"

#include <algorithm>

namespace game {

using platform::AdError;
using platform::AdInfo;

// Multiplies step by step and stops as soon as the cap is reached, so a huge attempt neither spins
// nor overflows. Attempt 0 gives 1 s; attempt 3 goes 6, 36, 216 and is cut to 64 s.
float AdAppLovinMaxWrapper::RetryDelay(int32_t attempt)
{
    float wait = 1.0f;
    for (int32_t i = 0; i < attempt && wait < kRetryMaxDelay; ++i)
        wait *= static_cast<float>(kRetryBase);
    return std::min(wait, kRetryMaxDelay);
}

// Any state other than NotReachable counts as a network, whatever the kind of connection.
bool AdAppLovinMaxWrapper::IsNetworkReachable()
{
    return platform::Reachability::Current() != platform::NetworkReachability::NotReachable;
}

// Only compares the stored pointer and never follows it, so one left from a replaced SDK comes
// back as null; callers must test the result.
platform::AdSdk* AdAppLovinMaxWrapper::Sdk() const
{
    // The SDK is an engine service: it outlives every scene object, but only within its own engine.
    return _sdk && platform::Ads::Current() == _sdk ? _sdk : nullptr;
}

void AdAppLovinMaxWrapper::InitAds()
{
    _sdk = platform::Ads::Current();
    if (!_sdk) {
        platform::Log::Warning("No ad SDK is installed: no ads will load");
        return;
    }
    // Must be set before InitializeRewardedAds, whose first load already asks for this unit.
    _rewardedUnit = ApplovineMaxConfig::RewardedAdUnitId();
    InitializeInterstitialAds();
    InitializeRewardedAds();
    InitializeBannerAds();
}

// Uses _sdk directly, which InitAds has just checked for null. The handlers go in before the load
// so that no result can arrive unheard; the rewarded and banner setups keep the same order.
void AdAppLovinMaxWrapper::InitializeInterstitialAds()
{
    _sdk->OnInterstitialLoaded.Add(this, &AdAppLovinMaxWrapper::OnInterstitialLoadedEvent);
    _sdk->OnInterstitialLoadFailed.Add(this, &AdAppLovinMaxWrapper::OnInterstitialFailedEvent);
    _sdk->OnInterstitialDisplayed.Add(this, &AdAppLovinMaxWrapper::OnInterstitialDisplayedEvent);
    _sdk->OnInterstitialClicked.Add(this, &AdAppLovinMaxWrapper::OnInterstitialClickedEvent);
    _sdk->OnInterstitialHidden.Add(this, &AdAppLovinMaxWrapper::OnInterstitialDismissedEvent);
    _sdk->OnInterstitialDisplayFailed.Add(this, &AdAppLovinMaxWrapper::InterstitialFailedToDisplayEvent);
    LoadInterstitial();
}

void AdAppLovinMaxWrapper::InitializeRewardedAds()
{
    _sdk->OnRewardedAdLoaded.Add(this, &AdAppLovinMaxWrapper::OnRewardedAdLoadedEvent);
    _sdk->OnRewardedAdLoadFailed.Add(this, &AdAppLovinMaxWrapper::OnRewardedAdLoadFailedEvent);
    _sdk->OnRewardedAdDisplayed.Add(this, &AdAppLovinMaxWrapper::OnRewardedAdDisplayedEvent);
    _sdk->OnRewardedAdClicked.Add(this, &AdAppLovinMaxWrapper::OnRewardedAdClickedEvent);
    _sdk->OnRewardedAdHidden.Add(this, &AdAppLovinMaxWrapper::OnRewardedAdHiddenEvent);
    _sdk->OnRewardedAdDisplayFailed.Add(this, &AdAppLovinMaxWrapper::OnRewardedOnAdDisplayFailedEvent);
    _sdk->OnRewardedAdReceivedReward.Add(this, &AdAppLovinMaxWrapper::OnRewardedAdReceivedRewardEvent);
    LoadRewardedAd();
}

void AdAppLovinMaxWrapper::InitializeBannerAds()
{
    // With the feature off no banner handler is registered and no banner is created, so
    // OnBannerLoad is never raised.
    if (!ApplovineMaxConfig::AdBunnerFeature)
        return;
    _sdk->OnBannerAdClicked.Add(this, &AdAppLovinMaxWrapper::OnBannerAdClickedEvent);
    _sdk->OnBannerAdCollapsed.Add(this, &AdAppLovinMaxWrapper::OnBannerAdCollapsedEvent);
    _sdk->OnBannerAdExpanded.Add(this, &AdAppLovinMaxWrapper::OnBannerAdExpandedEvent);
    _sdk->OnBannerAdLoaded.Add(this, &AdAppLovinMaxWrapper::OnBannerAdLoadedEvent);
    _sdk->OnBannerAdLoadFailed.Add(this, &AdAppLovinMaxWrapper::OnBannerAdLoadFailedEvent);
    _sdk->OnBannerAdRevenuePaid.Add(this, &AdAppLovinMaxWrapper::OnBannerAdRevenuePaidEvent);
    LoadBanner();
}

// Undoes the three Initialize methods: each event they add to is listed here, because a handler
// left behind would be called on a destroyed component. A new callback needs a line in both
// places. When the SDK is gone or replaced, the old pointer must not be touched, so nothing is
// removed.
void AdAppLovinMaxWrapper::OnDestroy()
{
    platform::AdSdk* sdk = Sdk();
    if (!sdk)
        return;
    sdk->OnInterstitialLoaded.RemoveAll(this);
    sdk->OnInterstitialLoadFailed.RemoveAll(this);
    sdk->OnInterstitialDisplayed.RemoveAll(this);
    sdk->OnInterstitialClicked.RemoveAll(this);
    sdk->OnInterstitialHidden.RemoveAll(this);
    sdk->OnInterstitialDisplayFailed.RemoveAll(this);
    sdk->OnRewardedAdLoaded.RemoveAll(this);
    sdk->OnRewardedAdLoadFailed.RemoveAll(this);
    sdk->OnRewardedAdDisplayed.RemoveAll(this);
    sdk->OnRewardedAdClicked.RemoveAll(this);
    sdk->OnRewardedAdHidden.RemoveAll(this);
    sdk->OnRewardedAdDisplayFailed.RemoveAll(this);
    sdk->OnRewardedAdReceivedReward.RemoveAll(this);
    sdk->OnBannerAdClicked.RemoveAll(this);
    sdk->OnBannerAdCollapsed.RemoveAll(this);
    sdk->OnBannerAdExpanded.RemoveAll(this);
    sdk->OnBannerAdLoaded.RemoveAll(this);
    sdk->OnBannerAdLoadFailed.RemoveAll(this);
    sdk->OnBannerAdRevenuePaid.RemoveAll(this);
}

// ---- loading

void AdAppLovinMaxWrapper::LoadInterstitial()
{
    // Counted before the request, so the failure handler already sees this load: the first failure
    // after a success finds 1 and waits 6 s. The count rises even when there is no SDK to ask.
    ++_retryAttempt;
    if (platform::AdSdk* sdk = Sdk())
        sdk->LoadInterstitial(ApplovineMaxConfig::InterstitialAdUnitId);
}

void AdAppLovinMaxWrapper::LoadRewardedAd()
{
    // Kept apart from the interstitial count, so failures of one kind do not lengthen the other's
    // wait.
    ++_retryAttemptReward;
    if (platform::AdSdk* sdk = Sdk())
        sdk->LoadRewardedAd(_rewardedUnit);
}

void AdAppLovinMaxWrapper::TryLoadInterstitial()
{
    // The delay is fixed when the retry is queued; the count moves on only when LoadInterstitial
    // runs at the end of the wait.
    StartCoroutine(Invoke(RetryDelay(_retryAttempt), [this] { LoadInterstitial(); }));
}

void AdAppLovinMaxWrapper::TryLoadRewarded()
{
    StartCoroutine(Invoke(RetryDelay(_retryAttemptReward), [this] { LoadRewardedAd(); }));
}

void AdAppLovinMaxWrapper::LoadBanner()
{
    if (!ApplovineMaxConfig::AdBunnerFeature)
        return;
    platform::AdSdk* sdk = Sdk();
    if (!sdk)
        return;
    const std::string_view unit = ApplovineMaxConfig::BannerAdUnitId;
    // The banner has to be created first, since the calls below configure it by its unit id.
    sdk->CreateBanner(unit, platform::BannerPosition::BottomCenter);
    sdk->SetBannerBackgroundColor(unit, platform::AdColor{1.0f, 1.0f, 1.0f, 1.0f});
    sdk->SetBannerExtraParameter(unit, "adaptive_banner", "false");
    sdk->SetBannerExtraParameter(unit, "ad_refresh_seconds", "30");
    sdk->StartBannerAutoRefresh(unit);
}

platform::Routine AdAppLovinMaxWrapper::Invoke(float waitTime, Action action)
{
    // Loads fail while the network is down; once it is back there is no reason to sit out the rest of the
    // wait. The network is looked at once a second, not every frame: each look asks the system.
    const double due = platform::Time::timeAsDouble() + waitTime;
    // Leaving early takes a change from unreachable to reachable. If the network is up all along,
    // the full wait runs, which keeps the back-off in force.
    bool reachable = IsNetworkReachable();
    for (double left = waitTime; left > 0.0; left = due - platform::Time::timeAsDouble()) {
        // Sleeps for the smaller of the time left and the poll interval. The time left is taken
        // from the fixed due time, so late wake-ups do not add up: a 6 s wait takes about six
        // sleeps, the last trimmed to what remains.
        co_await platform::WaitForSeconds(static_cast<float>(std::min<double>(left, kReachabilityPoll)));
        const bool wasReachable = reachable;
        reachable = IsNetworkReachable();
        if (reachable && !wasReachable)
            break;
    }
    if (action)
        action();
}

void AdAppLovinMaxWrapper::LogErrorLines(const AdError& error)
{
    platform::Log::Error("AdWrapperAndroidIOS: Max SDK error code: {}",
                         platform::AdErrorCodeName(error.code));
    platform::Log::Error("AdWrapperAndroidIOS: Max SDK error message: {}", error.message);
}

// ---- showing

bool AdAppLovinMaxWrapper::IsReadyInterstitial() const
{
    platform::AdSdk* sdk = Sdk();
    return sdk && sdk->IsInterstitialReady(ApplovineMaxConfig::InterstitialAdUnitId);
}

bool AdAppLovinMaxWrapper::IsRewardedAdReady() const
{
    platform::AdSdk* sdk = Sdk();
    return sdk && sdk->IsRewardedAdReady(_rewardedUnit);
}

void AdAppLovinMaxWrapper::TryShowInterstitial(const std::string& placement)
{
    _isCleckLastAd = false;
    if (!IsReadyInterstitial())
        return;
    _curPlacement = placement;
    // Raised before the SDK call, so a display failure reported from inside that call would still
    // have the last word and clear it.
    _isInterstitialActive = true;
    // Sdk() cannot be null here: IsReadyInterstitial has just returned true, which needs one.
    Sdk()->ShowInterstitial(ApplovineMaxConfig::InterstitialAdUnitId, placement);
}

void AdAppLovinMaxWrapper::TryShowRewardedAd(const std::string& placement, AdCallback callbackSuccess,
                                             AdCallback callbackFailure)
{
    _isCleckLastAd = false;
    // A flag left over from an earlier ad would make this one count as paid even when the player
    // closes it early.
    _isWatchReward = false;
    if (!IsRewardedAdReady())
        return;
    // The SDK reports the outcome on a later frame, so storing the callbacks after the call is in time.
    Sdk()->ShowRewardedAd(_rewardedUnit, placement);
    // Reached only when an ad was ready; a refused request drops its own callbacks unrun and
    // leaves the stored ones alone.
    _callbackSuccess = std::move(callbackSuccess);
    _callbackFailure = std::move(callbackFailure);
    _curPlacement = placement;
}

void AdAppLovinMaxWrapper::TryShowBanner()
{
    if (ApplovineMaxConfig::AdBunnerFeature)
        if (platform::AdSdk* sdk = Sdk())
            sdk->ShowBanner(ApplovineMaxConfig::BannerAdUnitId);
}

void AdAppLovinMaxWrapper::TryHideBanner()
{
    if (ApplovineMaxConfig::AdBunnerFeature)
        if (platform::AdSdk* sdk = Sdk())
            sdk->HideBanner(ApplovineMaxConfig::BannerAdUnitId);
}

// ---- interstitial handlers

void AdAppLovinMaxWrapper::OnInterstitialLoadedEvent(const std::string&, const AdInfo&)
{
    // Starts the back-off afresh: after three failures and a success the count goes from 4 to 0,
    // and the next load makes it 1 again.
    _retryAttempt = 0;
}

void AdAppLovinMaxWrapper::OnInterstitialFailedEvent(const std::string&, const AdError& error)
{
    _isInterstitialActive = false;
    TryLoadInterstitial();
    platform::Log::Info("AdWrapperAndroidIOS: Max SDK error message: {}", error.message);
}

void AdAppLovinMaxWrapper::OnInterstitialDisplayedEvent(const std::string&, const AdInfo&)
{}

void AdAppLovinMaxWrapper::OnInterstitialClickedEvent(const std::string&, const AdInfo&)
{
    _isCleckLastAd = true;
}

void AdAppLovinMaxWrapper::OnInterstitialDismissedEvent(const std::string&, const AdInfo&)
{
    _isInterstitialActive = false;
    // The next ad is requested before listeners hear that this one closed, and without a wait,
    // since closing is not a failure.
    LoadInterstitial();
    OnShowInterstitial.Raise(true);
}

void AdAppLovinMaxWrapper::InterstitialFailedToDisplayEvent(const std::string&, const AdError& error,
                                                            const AdInfo&)
{
    _isInterstitialActive = false;
    // Goes through the retry path, not straight to a load. The count is 0 after a successful load,
    // so the wait is normally RetryDelay(0), 1 s.
    TryLoadInterstitial();
    OnShowInterstitial.Raise(false);
    LogErrorLines(error);
}

// ---- rewarded handlers

void AdAppLovinMaxWrapper::OnRewardedAdLoadedEvent(const std::string&, const AdInfo&)
{
    _retryAttemptReward = 0;
    OnRewardLoaded.Raise();
}

void AdAppLovinMaxWrapper::OnRewardedAdLoadFailedEvent(const std::string&, const AdError& error)
{
    TryLoadRewarded();
    LogErrorLines(error);
}

void AdAppLovinMaxWrapper::OnRewardedAdDisplayedEvent(const std::string&, const AdInfo&)
{}

void AdAppLovinMaxWrapper::OnRewardedAdClickedEvent(const std::string&, const AdInfo&)
{
    _isCleckLastAd = true;
}

void AdAppLovinMaxWrapper::OnRewardedAdReceivedRewardEvent(const std::string&, const platform::AdReward&,
                                                           const AdInfo&)
{
    // Only noted here; the callbacks and OnShowRewardedAd wait until the ad is hidden, so game
    // code does not run while the ad still covers the screen.
    _isWatchReward = true;
}

void AdAppLovinMaxWrapper::OnRewardedAdHiddenEvent(const std::string&, const AdInfo&)
{
    // The request ends here: take its callbacks first, so a callback that asks for the next ad keeps its own.
    const std::string placement = std::move(_curPlacement);
    AdCallback success = std::move(_callbackSuccess);
    AdCallback failure = std::move(_callbackFailure);
    // Cleared explicitly, so the finished request cannot be run again whatever state the move
    // leaves behind.
    _callbackSuccess = nullptr;
    _callbackFailure = nullptr;
    _curPlacement.clear();
    // Listeners are told before the request's own callback, and both get the local placement
    // because the member is already empty.
    OnShowRewardedAd.Raise(_isWatchReward, placement);
    if (_isWatchReward) {
        if (success)
            success(placement);
    } else if (failure) {
        failure(placement);
    }
    LoadRewardedAd();
}

// The other way a rewarded request can end: the success callback is discarded unrun and the
// failure one is called, so the requester still gets exactly one answer.
void AdAppLovinMaxWrapper::OnRewardedOnAdDisplayFailedEvent(const std::string&, const AdError& error,
                                                            const AdInfo&)
{
    const std::string placement = std::move(_curPlacement);
    AdCallback failure = std::move(_callbackFailure);
    _callbackSuccess = nullptr;
    _callbackFailure = nullptr;
    _curPlacement.clear();
    OnShowRewardedAd.Raise(false, placement);
    if (failure)
        failure(placement);
    // Loads again at once, unlike the interstitial handler for the same case, which waits first.
    LoadRewardedAd();
    LogErrorLines(error);
}

// ---- banner handlers

void AdAppLovinMaxWrapper::OnBannerAdClickedEvent(const std::string& adUnitId, const AdInfo&)
{
    OnClickButton.Raise(adUnitId);
}

void AdAppLovinMaxWrapper::OnBannerAdCollapsedEvent(const std::string&, const AdInfo&)
{}

void AdAppLovinMaxWrapper::OnBannerAdExpandedEvent(const std::string&, const AdInfo&)
{}

void AdAppLovinMaxWrapper::OnBannerAdLoadedEvent(const std::string&, const AdInfo&)
{
    // Loading does not show the banner from here; a listener such as AdManager::TryShowBanner has
    // to do that.
    OnBannerLoad.Raise();
}

void AdAppLovinMaxWrapper::OnBannerAdLoadFailedEvent(const std::string&, const AdError& error)
{
    // No retry is queued, unlike the other two kinds; LoadBanner has already asked the SDK to
    // refresh the banner by itself.
    LogErrorLines(error);
}

void AdAppLovinMaxWrapper::OnBannerAdRevenuePaidEvent(const std::string&, const AdInfo&)
{}

} // namespace game
