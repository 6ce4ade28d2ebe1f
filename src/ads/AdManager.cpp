/*
 * Decides when ads may be shown, reports each request to analytics and leaves the SDK work to an
 * AdAppLovinMaxWrapper on the same object. Awake keeps a single instance, starts the SDK,
 * subscribes to the wrapper and only then calls InitAds. Interstitials and banners follow the
 * stored IsAdOn setting, while rewarded ads ignore it. A rewarded request travels in a shared
 * RewardRequest until the wrapper reports success or failure, when it is reported to analytics and
 * the caller's callback runs.
 */
#include "ads/AdManager.h"

#include "ads/AdAppLovinMaxWrapper.h"
#include "ads/ApplovineMaxConfig.h"
#include "ads/UUID.h"
#include "analytics/AppMetricaWrapper.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/save/Settings.h"
#include "platform/sdk/AdSdk.h"
#include "platform/sdk/Reachability.h"

namespace game {

AdManager* AdManager::Instance = nullptr;

/// One rewarded request's context, alive until its success or failure handler has run.
struct AdManager::RewardRequest {
    std::string placement;
    int32_t levelNumber = 0;
    std::string levelName;
    int32_t levelRandom = 0;
    std::string levelType;
    // Runs after a granted reward; may be empty.
    AdCallback onFinish;
    // Runs when no ad is ready, the ad closes without a reward or it fails to display; may be
    // empty.
    AdCallback onFall;
};

void AdManager::Awake()
{
    // The first manager lives on across scene loads; the copy in a reloaded scene leaves before it has
    // touched the SDK.
    if (Instance && Instance->IsAlive() && Instance != this) {
        platform::GameObject::Destroy(&gameObject());
        return;
    }
    Instance = this;
    if (!gameObject().transform().parent())
        gameObject().DontDestroyOnLoad();
    platform::AdSdk* sdk = platform::Ads::Current();
    // The key has to be in place before Initialize below.
    if (sdk)
        sdk->SetSdkKey(ApplovineMaxConfig::SdkKey());
    platform::Log::Warning("Start Init Applovin Max Sdk");
    if (sdk) {
        sdk->Initialize();
        sdk->SetUserId(UUID::Get());
    }
    _adWrapper = gameObject().AddComponent<AdAppLovinMaxWrapper>();
    // Subscribed before InitAds, which starts the first loads, so their events find a listener.
    _adWrapper->OnRewardLoaded.Add(this, &AdManager::OnRewardLoaded);
    _adWrapper->OnShowInterstitial.Add(this, &AdManager::OnShowInterstitial);
    if (IsAdOn()) {
        _adWrapper->OnBannerLoad.Add(this, &AdManager::TryShowBanner);
    }
    _isShowInterstitial = true;
    _adWrapper->InitAds();
    _interstitialTime = platform::Time::time();
}

void AdManager::OnDestroy()
{
    if (_adWrapper && _adWrapper->IsAlive()) {
        _adWrapper->OnRewardLoaded.Remove(this, &AdManager::OnRewardLoaded);
        _adWrapper->OnShowInterstitial.Remove(this, &AdManager::OnShowInterstitial);
        _adWrapper->OnBannerLoad.Remove(this, &AdManager::TryShowBanner);
    }
    // A duplicate destroyed by Awake also gets here and must not clear the pointer to the
    // surviving manager.
    if (Instance == this)
        Instance = nullptr;
}

bool AdManager::IsAdOn()
{
    // Ads are on until something is stored; any stored value other than 1 counts as off.
    return platform::StoredSettings::GetInt("IsAdOn", 1) == 1;
}

void AdManager::SetIsAdOn(bool value)
{
    platform::StoredSettings::SetInt("IsAdOn", value ? 1 : 0);
    if (value) {
        if (_adWrapper)
            _adWrapper->TryShowBanner();
    } else {
        TryHideBanner();
    }
}

// Does nothing when ads are already off, which spares a second write and banner removal.
void AdManager::SetAdOff()
{
    if (IsAdOn())
        SetIsAdOn(false);
}

void AdManager::TryShowBanner()
{
    if (_adWrapper)
        _adWrapper->TryShowBanner();
}

void AdManager::TryHideBanner()
{
    if (!_adWrapper)
        return;
    _adWrapper->TryHideBanner();
    // Without this, the next banner load would put the hidden banner back on screen.
    _adWrapper->OnBannerLoad.Remove(this, &AdManager::TryShowBanner);
}

bool AdManager::IsInterstitialReady() const
{
    if (!IsAdOn())
        return false;
    return platform::Time::time() >= _interstitialTime && _isShowInterstitial && _adWrapper &&
           _adWrapper->IsReadyInterstitial();
}

// Does not ask IsAdOn: rewarded ads stay available after ads have been turned off.
bool AdManager::IsRewardReady() const
{
    return _adWrapper && _adWrapper->IsRewardedAdReady();
}

bool AdManager::IsInterstitialActive() const
{
    return _adWrapper && _adWrapper->IsInterstitialActive();
}

int32_t AdManager::CheckConnetion()
{
    return platform::Reachability::Current() != platform::NetworkReachability::NotReachable ? 1 : 0;
}

void AdManager::TryShowInterstitial(const std::string& placement, int32_t levelNumber,
                                    const std::string& levelName, int32_t levelCount, int32_t levelRandom,
                                    const std::string& levelType, Callback onShow)
{
    // While this gate is closed nothing is reported and onShow is not run, so a caller must not
    // rely on onShow to continue.
    if (!_isShowInterstitial || platform::Time::time() < _interstitialTime)
        return;
    if (IsAdOn())
        AppMetricaWrapper::VideoAdsAvailable("Interstitial", "BetweenRounds",
                                             IsInterstitialReady() ? "success" : "not_available",
                                             CheckConnetion());
    // When an ad is ready the level details and onShow are kept for after it is shown. Otherwise,
    // ads turned off included, onShow runs right away so the caller can go on.
    if (IsInterstitialReady()) {
        _interstitialPlacement = placement;
        _interstitialLevelNumber = levelNumber;
        _interstitialLevelName = levelName;
        _interstitialLevelType = levelType;
        _onInterstitialShow = std::move(onShow);
        _interstitialLevelCount = levelCount;
        _interstitialLevelRandom = levelRandom;
        AppMetricaWrapper::VideoAdsStarted("Interstitial", "BetweenRounds", "start", CheckConnetion());
        // The SDK gets this fixed placement; the caller's own is kept in _interstitialPlacement.
        _adWrapper->TryShowInterstitial("BetweenRounds");
    } else if (onShow) {
        onShow();
    }
}

void AdManager::TryShowReward(const std::string& placement, int32_t levelNumber, const std::string& levelName,
                              int32_t levelRandom, std::string_view levelType, AdCallback onFinish,
                              AdCallback onFall)
{
    // Shared because two callbacks need it and only one will run. Each captures just this and the
    // pointer, typically 24 bytes on a 64-bit build, which fits the wrapper's 48-byte callback
    // storage where the strings would not.
    auto request = std::make_shared<RewardRequest>();
    request->placement = placement;
    request->levelNumber = levelNumber;
    request->levelName = levelName;
    request->levelRandom = levelRandom;
    // Copied because the view may not outlive this call, while the request lasts until the ad
    // closes.
    request->levelType = std::string(levelType);
    request->onFinish = std::move(onFinish);
    request->onFall = std::move(onFall);

    const bool ready = IsRewardReady();
    AppMetricaWrapper::VideoAdsAvailable("Rewarded", placement, ready ? "success" : "not_available",
                                         CheckConnetion());
    // Checked here because the wrapper ignores a request without a ready ad; onFall then runs
    // before TryShowReward returns.
    if (!ready) {
        if (request->onFall)
            request->onFall(placement);
        return;
    }
    AppMetricaWrapper::VideoAdsStarted("Rewarded", placement, "start", CheckConnetion());
    _adWrapper->TryShowRewardedAd(
        placement, [this, request](const std::string& p) { OnRewardSuccess(request, p); },
        [this, request](const std::string& p) { OnRewardFailure(request, p); });
}

void AdManager::OnRewardSuccess(const std::shared_ptr<RewardRequest>& request, const std::string& placement)
{
    // Reported before onFinish runs: if that callback shows another ad, the click flag is cleared
    // and this ad's click would be lost.
    AppMetricaWrapper::VideoAdsWatch(
        "Rewarded", request->placement, _adWrapper && _adWrapper->IsCleckLastAd() ? "clicked" : "watched",
        CheckConnetion(), request->levelNumber, request->levelName, request->levelRandom, request->levelType);
    if (request->onFinish)
        request->onFinish(placement);
}

void AdManager::OnRewardFailure(const std::shared_ptr<RewardRequest>& request, const std::string& placement)
{
    // A closed ad without a reward and an ad that failed to display both arrive here and are
    // reported alike as canceled.
    AppMetricaWrapper::VideoAdsWatch("Rewarded", request->placement, "canceled", CheckConnetion(),
                                     request->levelNumber, request->levelName, request->levelRandom,
                                     request->levelType);
    if (request->onFall)
        request->onFall(placement);
}

} // namespace game
