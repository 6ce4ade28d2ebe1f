#pragma once
// The local ad network: a real ad SDK that serves its own ads inside the game window. A load finishes
// after a latency and fills at a fill rate; a shown ad is a full-screen overlay (AdOverlayView) with a
// countdown, a close button and a "learn more" area. A rewarded ad grants its reward when the countdown
// runs out; closing it is "hidden", with or without the reward before it; a tap on "learn more" is a
// click. Every callback is delivered from the SDK's own frame hook (Tweens phase), never from inside the
// call that caused it nor from inside the UI's pointer dispatch, so listeners may build UI freely.
//
// Stored settings override the network's numbers and inject failures, read at each load and show:
//   ads_load_latency_ms  int   latency of a load                       (default: the def's)
//   ads_fill_percent     int   0..100 chance that a load fills         (default: the def's)
//   ads_video_seconds    int   countdown of a rewarded ad              (default: the def's)
//   ads_fail_load        int   1: every load fails ("InjectedFailure")
//   ads_fail_display     int   1: every show fails to display ("InjectedFailure")
// The SDK key and ad unit ids it is given are never logged or shown.

#include "platform/core/ObjectHandle.h"
#include "platform/core/Random.h"
#include "platform/sdk/AdSdk.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class AdOverlayView;

/// The network's numbers; every field documents its default.
struct LocalAdNetworkDef {
    float loadLatency = 1.5f;         ///< [Units: s, real time] [Limit: >= 0] from a load call to its outcome
    float fillRate = 0.9f;            ///< [Limit: 0..1] chance that a load fills
    float rewardedSeconds = 8.0f;     ///< [Units: s, real time] [Limit: > 0] countdown before the reward
    float interstitialSeconds = 5.0f; ///< [Units: s, real time] [Limit: > 0] countdown of an interstitial
    uint32_t seed = 1; ///< the network's own dice (fill): the game's random sequence is untouched
};

class LocalAdSdk final : public AdSdk {
public:
    static constexpr std::string_view KEY_LOAD_LATENCY_MS = "ads_load_latency_ms";
    static constexpr std::string_view KEY_FILL_PERCENT = "ads_fill_percent";
    static constexpr std::string_view KEY_VIDEO_SECONDS = "ads_video_seconds";
    static constexpr std::string_view KEY_FAIL_LOAD = "ads_fail_load";
    static constexpr std::string_view KEY_FAIL_DISPLAY = "ads_fail_display";

    LocalAdSdk(Engine& engine, LocalAdNetworkDef def);
    ~LocalAdSdk() override;
    LocalAdSdk(const LocalAdSdk&) = delete;
    LocalAdSdk& operator=(const LocalAdSdk&) = delete;

    /// The running engine's local ad network, or null.
    static LocalAdSdk* Current();
    /// Replaces the network's numbers (the game's data); loads in flight keep their times.
    void Configure(const LocalAdNetworkDef& def);
    const LocalAdNetworkDef& def() const { return _def; }

    // AdSdk
    void SetSdkKey(std::string_view sdkKey) override;
    void Initialize() override;
    void SetUserId(std::string_view userId) override;
    void SetCreativeDebuggerEnabled(bool on) override { _creativeDebugger = on; }
    bool IsInitialized() const override { return _initialized; }
    void LoadInterstitial(std::string_view adUnitId) override;
    bool IsInterstitialReady(std::string_view adUnitId) const override;
    void ShowInterstitial(std::string_view adUnitId, std::string_view placement) override;
    void LoadRewardedAd(std::string_view adUnitId) override;
    bool IsRewardedAdReady(std::string_view adUnitId) const override;
    void ShowRewardedAd(std::string_view adUnitId, std::string_view placement) override;
    void CreateBanner(std::string_view adUnitId, BannerPosition position) override;
    void SetBannerBackgroundColor(std::string_view adUnitId, AdColor color) override;
    void SetBannerExtraParameter(std::string_view adUnitId, std::string_view key,
                                 std::string_view value) override;
    void StartBannerAutoRefresh(std::string_view adUnitId) override;
    void ShowBanner(std::string_view adUnitId) override;
    void HideBanner(std::string_view adUnitId) override;

    // ---- the ad on screen (the overlay's buttons call Close and Click)
    bool IsShowing() const { return _show.active; }
    bool IsShowingRewarded() const { return _show.active && _show.rewarded; }
    /// [Units: s] countdown left of the ad on screen; 0 when it has run out or none is shown.
    float SecondsLeft() const { return _show.active ? _show.secondsLeft : 0.0f; }
    /// [Units: s] the whole countdown of the ad on screen.
    float SecondsTotal() const { return _show.active ? _show.secondsTotal : 0.0f; }
    bool IsRewardGranted() const { return _show.active && _show.rewardGranted; }
    bool IsCreativeDebuggerEnabled() const { return _creativeDebugger; }
    const std::string& ShowingPlacement() const { return _show.info.placement; }
    /// The close button: at the SDK's next tick the ad leaves the screen and is reported hidden (after the
    /// reward only if the countdown had run out). Does nothing while no ad is shown.
    void Close();
    /// The "learn more" area: a click, reported at the SDK's next tick (any number of times). Does nothing
    /// while no ad is shown.
    void Click();
    /// The overlay on screen, or null.
    AdOverlayView* Overlay() const;

    // ---- counters for tests and the inspector
    int InitializeCalls() const { return _initializeCalls; }
    int LoadCalls() const { return _loadCalls; }
    int ShowCalls() const { return _showCalls; }
    bool HasSdkKey() const { return !_sdkKey.empty(); }
    bool IsBannerCreated() const { return !_bannerUnit.empty(); }
    int LoadingUnits() const; ///< units with a load in flight
    int ReadyUnits() const;   ///< units with an ad loaded and not yet shown

private:
    enum class Kind { Interstitial, Rewarded };
    struct Unit {
        std::string id;
        Kind kind = Kind::Rewarded;
        bool loading = false;
        bool ready = false;
        double loadDoneAt = 0.0; ///< [Units: s, unscaled engine time]
    };
    struct Show {
        bool active = false;
        bool displayed = false; ///< the displayed callback has gone out
        bool rewarded = false;
        bool rewardGranted = false;
        bool closeRequested = false; ///< hidden goes out at the next tick
        int pendingClicks = 0;       ///< clicked goes out at the next tick, once each
        Kind kind = Kind::Rewarded;
        AdInfo info; ///< unit, placement and network of the ad on screen
        float secondsLeft = 0.0f;
        float secondsTotal = 0.0f;
    };
    struct PendingFailure {
        Kind kind = Kind::Rewarded;
        std::string unit;
        AdError error;
        AdInfo info;
    };

    void Load(Kind kind, std::string_view adUnitId);
    bool IsReady(Kind kind, std::string_view adUnitId) const;
    void ShowAd(Kind kind, std::string_view adUnitId, std::string_view placement);
    void QueueDisplayFailure(Kind kind, const AdInfo& info, AdErrorCode code, const char* message);
    void Tick();
    void FinishLoad(Unit& unit);
    Unit* FindUnit(std::string_view id);
    const Unit* FindUnit(std::string_view id) const;
    int SettingInt(std::string_view key, int fallback) const;
    AdInfo Info(const std::string& unit, const std::string& placement) const;

    Engine& _engine;
    LocalAdNetworkDef _def;
    RandomGenerator _rng;
    std::string _sdkKey; ///< kept in memory only
    std::string _userId;
    bool _initialized = false;
    bool _creativeDebugger = true; ///< on until the game switches it off, as SDKs ship
    std::vector<Unit> _units;
    std::vector<PendingFailure> _displayFailures; ///< delivered at the next tick
    Show _show;
    Ref<AdOverlayView> _overlay;
    std::string _bannerUnit;
    bool _bannerVisible = false;
    int _hook = 0;
    int _initializeCalls = 0;
    int _loadCalls = 0;
    int _showCalls = 0;
};

/// Makes a LocalAdSdk and adds it to `engine` as its AdSdk service.
LocalAdSdk& InstallAdSdk(Engine& engine, LocalAdNetworkDef def = {});

/// An SDK key of the form the network takes: 86 characters of letters, digits, "-" and "_".
bool IsWellFormedSdkKey(std::string_view key);
/// An ad unit id of the form the network serves: 16 lowercase hexadecimal characters.
bool IsWellFormedAdUnitId(std::string_view id);

} // namespace platform
