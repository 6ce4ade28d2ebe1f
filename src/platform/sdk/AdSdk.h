#pragma once
// The ad-mediation SDK the game shows ads through: interstitial, rewarded and banner ad units, each loaded,
// checked for readiness and shown by unit id, with the outcome delivered later through the callback events
// below (always on the main thread, never from inside the call that caused them). LocalAdSdk.h is the
// local ad network; game code reaches the installed SDK through the front door Ads.
//
//   AdSdk* sdk = Ads::Current();
//   sdk->OnRewardedAdLoaded.Add([](const std::string& unit, const AdInfo&) { ... });
//   sdk->LoadRewardedAd(unitId);
//   if (sdk->IsRewardedAdReady(unitId)) sdk->ShowRewardedAd(unitId, "OpenBox");

#include "platform/core/Engine.h"
#include "platform/core/Event.h"

#include <string>
#include <string_view>

namespace platform {

/// What went wrong with a load or a show. The names are what the SDK reports (AdErrorCodeName).
enum class AdErrorCode {
    NoFill = 204,             ///< the network had no ad for the unit this time
    InvalidAdUnitId = -5603,  ///< the unit is unknown ("-" is no unit at all)
    InvalidSdkKey = -5601,    ///< no usable SDK key was given before the load
    NotInitialized = -5602,   ///< a load before Initialize
    NetworkError = -1009,     ///< loads need a network connection
    InjectedFailure = -5000,  ///< failure injection by setting (tests)
    AdNotReady = -24,         ///< a show while no ad of the unit was loaded
    FullscreenAdShowing = -23 ///< a show while another full-screen ad is on screen
};

/// The SDK's name for `code`: "NoFill", "InvalidAdUnitId", ...
const char* AdErrorCodeName(AdErrorCode code);

/// A failed load or show.
struct AdError {
    AdErrorCode code = AdErrorCode::NoFill;
    const char* message = ""; ///< a sentence for the log (a literal: reporting a failure allocates nothing)
};

/// The ad a callback is about.
struct AdInfo {
    std::string adUnitId;
    std::string placement;   ///< as passed to the show call; empty for loads
    std::string networkName; ///< which network filled it
};

/// What a rewarded ad grants (the game reads neither field).
struct AdReward {
    std::string label;
    int amount = 0;
};

enum class BannerPosition { TopCenter, BottomCenter };

/// An RGBA colour, 0..1 per channel.
struct AdColor {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
};

/// The ad-mediation SDK as the game sees it. Main thread only.
class AdSdk : public EngineService {
public:
    using UnitEvent = Event<const std::string&, const AdInfo&>;
    using ErrorEvent = Event<const std::string&, const AdError&>;

    // ---- start-up
    virtual void SetSdkKey(std::string_view sdkKey) = 0;  ///< before Initialize; never logged
    virtual void Initialize() = 0;                        ///< starts the SDK; nothing waits for it
    virtual void SetUserId(std::string_view userId) = 0;  ///< the install's id
    virtual void SetCreativeDebuggerEnabled(bool on) = 0; ///< the on-ad debug line
    virtual bool IsInitialized() const = 0;

    // ---- interstitials: loaded or load failed later; after a show: displayed, clicked*, hidden, or failed
    virtual void LoadInterstitial(std::string_view adUnitId) = 0;
    virtual bool IsInterstitialReady(std::string_view adUnitId) const = 0;
    virtual void ShowInterstitial(std::string_view adUnitId, std::string_view placement) = 0;

    // ---- rewarded ads: as interstitials, plus reward received before hidden when the video ran to its end
    virtual void LoadRewardedAd(std::string_view adUnitId) = 0;
    virtual bool IsRewardedAdReady(std::string_view adUnitId) const = 0;
    virtual void ShowRewardedAd(std::string_view adUnitId, std::string_view placement) = 0;

    // ---- banners
    virtual void CreateBanner(std::string_view adUnitId, BannerPosition position) = 0;
    virtual void SetBannerBackgroundColor(std::string_view adUnitId, AdColor color) = 0;
    virtual void SetBannerExtraParameter(std::string_view adUnitId, std::string_view key,
                                         std::string_view value) = 0;
    virtual void StartBannerAutoRefresh(std::string_view adUnitId) = 0;
    virtual void ShowBanner(std::string_view adUnitId) = 0;
    virtual void HideBanner(std::string_view adUnitId) = 0;

    // ---- callbacks, each with the ad unit id first
    UnitEvent OnInterstitialLoaded;
    ErrorEvent OnInterstitialLoadFailed;
    UnitEvent OnInterstitialDisplayed;
    UnitEvent OnInterstitialClicked;
    UnitEvent OnInterstitialHidden;
    Event<const std::string&, const AdError&, const AdInfo&> OnInterstitialDisplayFailed;

    UnitEvent OnRewardedAdLoaded;
    ErrorEvent OnRewardedAdLoadFailed;
    UnitEvent OnRewardedAdDisplayed;
    UnitEvent OnRewardedAdClicked;
    UnitEvent OnRewardedAdHidden;
    Event<const std::string&, const AdError&, const AdInfo&> OnRewardedAdDisplayFailed;
    Event<const std::string&, const AdReward&, const AdInfo&> OnRewardedAdReceivedReward;

    UnitEvent OnBannerAdClicked;
    UnitEvent OnBannerAdCollapsed;
    UnitEvent OnBannerAdExpanded;
    UnitEvent OnBannerAdLoaded;
    ErrorEvent OnBannerAdLoadFailed;
    UnitEvent OnBannerAdRevenuePaid;
};

/// Static front door to the running engine's ad SDK.
struct Ads {
    /// The running engine's SDK, or null (the app installs it; a game without it shows no ads).
    static AdSdk* Current();
};

} // namespace platform
