/*
 * Simulates an ad network in the game process, driven by one per-frame hook. Load and show calls
 * only record state: a unit gets a finish time, a show fills _show and creates the overlay, and a
 * refused show queues a failure. Tick later turns that state into callbacks, in the order loads,
 * display failures, then the ad on screen. A unit goes from loading to ready and is used up by a
 * show, so the game has to load again before the next one. The overlay's buttons feed back through
 * Close and Click, which also leave their work to Tick.
 */
#include "platform/sdk/LocalAdSdk.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/save/Settings.h"
#include "platform/sdk/AdOverlayView.h"
#include "platform/sdk/Reachability.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

constexpr const char* kNetworkName = "Local";

} // namespace

bool IsWellFormedSdkKey(std::string_view key)
{
    // The cast matters: std::isalnum is undefined for negative values, which a plain char can hold
    // for non-ASCII bytes.
    return key.size() == 86 && std::all_of(key.begin(), key.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
           });
}

bool IsWellFormedAdUnitId(std::string_view id)
{
    // Upper-case hex digits are refused, and the "-" placeholder already fails on its length.
    return id.size() == 16 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

LocalAdSdk::LocalAdSdk(Engine& engine, LocalAdNetworkDef def) : _engine(engine), _def(def), _rng(def.seed)
{
    // Room for the usual few entries, not a limit; both lists grow beyond it.
    _units.reserve(4);
    _displayFailures.reserve(4);
    // After Update and the frame's routines, so a load asked for in Update can finish in the same frame
    // when its latency is zero, and before the overlay's own LateUpdate-free drawing.
    _hook = _engine.AddHook(
        Phase::Tweens, [this] { Tick(); }, -500);
}

LocalAdSdk::~LocalAdSdk()
{
    // The hook's lambda captures this, so it must not outlive the object.
    _engine.RemoveHook(_hook);
}

LocalAdSdk* LocalAdSdk::Current()
{
    // The cast gives null both when no SDK is installed and when the installed one is another
    // AdSdk implementation.
    return dynamic_cast<LocalAdSdk*>(Ads::Current());
}

void LocalAdSdk::Configure(const LocalAdNetworkDef& def)
{
    // Reseeding only on a changed seed lets the same numbers be applied again without restarting
    // the fill sequence. A new fill rate also reaches loads in flight, since FinishLoad reads it
    // at the end.
    const bool reseed = def.seed != _def.seed;
    _def = def;
    if (reseed)
        _rng.Seed(def.seed);
}

void LocalAdSdk::SetSdkKey(std::string_view sdkKey)
{
    _sdkKey = std::string(sdkKey);
}

void LocalAdSdk::Initialize()
{
    ++_initializeCalls;
    // Takes effect at once. The flag is tested when a load finishes, so a load requested earlier
    // can still succeed if this runs before its latency is over.
    _initialized = true;
    Log::Info("Local ad network: initialised{}",
              IsWellFormedSdkKey(_sdkKey) ? "" : " without a usable SDK key");
}

void LocalAdSdk::SetUserId(std::string_view userId)
{
    _userId = std::string(userId);
}

LocalAdSdk::Unit* LocalAdSdk::FindUnit(std::string_view id)
{
    // The pointer returned stays valid only until _units grows, so don't hold it across a load of
    // a new unit or a callback.
    for (Unit& u : _units)
        if (u.id == id)
            return &u;
    return nullptr;
}

const LocalAdSdk::Unit* LocalAdSdk::FindUnit(std::string_view id) const
{
    for (const Unit& u : _units)
        if (u.id == id)
            return &u;
    return nullptr;
}

int LocalAdSdk::SettingInt(std::string_view key, int fallback) const
{
    Settings* settings = _engine.GetService<Settings>();
    // HasKey tells a stored 0 from a setting that was never written; without a Settings service
    // the fallback applies.
    return settings && settings->HasKey(key) ? settings->GetInt(key, fallback) : fallback;
}

AdInfo LocalAdSdk::Info(const std::string& unit, const std::string& placement) const
{
    return AdInfo{unit, placement, kNetworkName};
}

void LocalAdSdk::Load(Kind kind, std::string_view adUnitId)
{
    ++_loadCalls;
    Unit* unit = FindUnit(adUnitId);
    if (!unit) {
        // Unknown or malformed ids get an entry too; FinishLoad rejects them, so the caller hears
        // of it through the load-failed event.
        _units.push_back(Unit{std::string(adUnitId), kind});
        unit = &_units.back();
    }
    // One ad per unit: a load while one is loading or waiting to be shown changes nothing.
    if (unit->loading || unit->ready)
        return;
    // Rounds to whole milliseconds, as the setting is an integer: a loadLatency of 1.5 gives
    // 1500.5, cut to 1500. A negative setting counts as no delay.
    const int latencyMs =
        std::max(0, SettingInt(KEY_LOAD_LATENCY_MS, static_cast<int>(_def.loadLatency * 1000.0f + 0.5f)));
    // An idle unit may change kind here; one that is loading or ready has returned above and keeps
    // its own.
    unit->kind = kind;
    unit->loading = true;
    unit->loadDoneAt = _engine.time.unscaledTime + latencyMs / 1000.0;
}

void LocalAdSdk::LoadInterstitial(std::string_view adUnitId)
{
    Load(Kind::Interstitial, adUnitId);
}

void LocalAdSdk::LoadRewardedAd(std::string_view adUnitId)
{
    Load(Kind::Rewarded, adUnitId);
}

bool LocalAdSdk::IsReady(Kind kind, std::string_view adUnitId) const
{
    const Unit* unit = FindUnit(adUnitId);
    // An ad loaded as the other kind doesn't count as ready.
    return unit && unit->kind == kind && unit->ready;
}

bool LocalAdSdk::IsInterstitialReady(std::string_view adUnitId) const
{
    return IsReady(Kind::Interstitial, adUnitId);
}

bool LocalAdSdk::IsRewardedAdReady(std::string_view adUnitId) const
{
    return IsReady(Kind::Rewarded, adUnitId);
}

void LocalAdSdk::FinishLoad(Unit& unit)
{
    // Cleared before any callback, so a load-failed listener can ask for the same unit again
    // straight away; otherwise Load would ignore it.
    unit.loading = false;
    AdError error;
    bool failed = true;
    // A fillRate of 0.9 gives 90, so a roll of 90 or more below means no fill; the clamp keeps
    // stored settings within 0 to 100.
    const int fillPercent =
        std::clamp(SettingInt(KEY_FILL_PERCENT, static_cast<int>(_def.fillRate * 100.0f + 0.5f)), 0, 100);
    // The first failing check decides the error. The dice come last, so loads that fail for
    // another reason don't advance the fill sequence.
    if (!_initialized) {
        error = {AdErrorCode::NotInitialized, "The SDK was not initialised before the load."};
    } else if (!IsWellFormedSdkKey(_sdkKey)) {
        error = {AdErrorCode::InvalidSdkKey, "No usable SDK key was given."};
    } else if (!IsWellFormedAdUnitId(unit.id)) {
        error = {AdErrorCode::InvalidAdUnitId, "The ad unit is not one the network serves."};
    } else if (SettingInt(KEY_FAIL_LOAD, 0) != 0) {
        error = {AdErrorCode::InjectedFailure, "Load failure injected by setting."};
    } else if (Reachability::Current() == NetworkReachability::NotReachable) {
        error = {AdErrorCode::NetworkError, "No network connection."};
    } else if (_rng.Range(0, 100) >= fillPercent) {
        error = {AdErrorCode::NoFill, "No ad to show for this unit right now."};
    } else {
        failed = false;
    }
    // Copy the id: a listener may load another unit, and the list may grow under the reference.
    const std::string id = unit.id;
    const Kind kind = unit.kind;
    if (!failed) {
        // Set before the loaded event, so a listener can show the ad from inside it.
        unit.ready = true;
        const AdInfo info = Info(id, "");
        (kind == Kind::Rewarded ? OnRewardedAdLoaded : OnInterstitialLoaded).Raise(id, info);
    } else {
        (kind == Kind::Rewarded ? OnRewardedAdLoadFailed : OnInterstitialLoadFailed).Raise(id, error);
    }
}

void LocalAdSdk::QueueDisplayFailure(Kind kind, const AdInfo& info, AdErrorCode code, const char* message)
{
    PendingFailure& f = _displayFailures.emplace_back();
    f.kind = kind;
    f.unit = info.adUnitId;
    f.error.code = code;
    f.error.message = message;
    f.info = info;
}

void LocalAdSdk::ShowAd(Kind kind, std::string_view adUnitId, std::string_view placement)
{
    ++_showCalls;
    const std::string unitId(adUnitId);
    const AdInfo info = Info(unitId, std::string(placement));
    Unit* unit = FindUnit(adUnitId);
    // Tested before the unit is touched: an ad refused because another is on screen stays ready
    // for a later show.
    if (_show.active) {
        QueueDisplayFailure(kind, info, AdErrorCode::FullscreenAdShowing,
                            "Another full-screen ad is on screen.");
        return;
    }
    if (!unit || unit->kind != kind || !unit->ready) {
        QueueDisplayFailure(kind, info, AdErrorCode::AdNotReady, "No ad of this unit is loaded.");
        return;
    }
    unit->ready = false; // an ad is shown once
    // Comes after ready is cleared, so an injected failure uses up the ad and the unit needs a new
    // load.
    if (SettingInt(KEY_FAIL_DISPLAY, 0) != 0) {
        QueueDisplayFailure(kind, info, AdErrorCode::InjectedFailure, "Display failure injected by setting.");
        return;
    }
    // The whole record is reset and refilled before the overlay is created, because the overlay is
    // built from what the SDK reports about the current ad.
    _show = Show{};
    _show.active = true;
    _show.kind = kind;
    _show.rewarded = kind == Kind::Rewarded;
    _show.info = info;
    // Rewarded countdowns are whole seconds of at least 1: a def of 8.5 is cut to 8, and a setting
    // of 0 becomes 1. Interstitials take the def's value unchanged and have no setting.
    const float seconds = kind == Kind::Rewarded
                              ? static_cast<float>(std::max(
                                    1, SettingInt(KEY_VIDEO_SECONDS, static_cast<int>(_def.rewardedSeconds))))
                              : _def.interstitialSeconds;
    _show.secondsLeft = _show.secondsTotal = seconds;
    _overlay = AdOverlayView::Create(*this);
}

void LocalAdSdk::ShowInterstitial(std::string_view adUnitId, std::string_view placement)
{
    ShowAd(Kind::Interstitial, adUnitId, placement);
}

void LocalAdSdk::ShowRewardedAd(std::string_view adUnitId, std::string_view placement)
{
    ShowAd(Kind::Rewarded, adUnitId, placement);
}

void LocalAdSdk::Tick()
{
    // Indexed, with the size read on each pass, because listeners may append units. A new unit
    // with no latency can finish in this same loop, while a unit reloaded from its own callback
    // waits for the next tick.
    for (size_t i = 0; i < _units.size(); ++i) {
        if (_units[i].loading && _engine.time.unscaledTime >= _units[i].loadDoneAt)
            FinishLoad(_units[i]);
    }
    if (!_displayFailures.empty()) {
        // Failures queued by a listener during these raises wait for the next tick.
        std::vector<PendingFailure> failures = std::move(_displayFailures);
        // A moved-from vector is only guaranteed to be valid, so this makes sure it is empty
        // before listeners queue into it.
        _displayFailures.clear();
        for (const PendingFailure& f : failures)
            (f.kind == Kind::Rewarded ? OnRewardedAdDisplayFailed : OnInterstitialDisplayFailed)
                .Raise(f.unit, f.error, f.info);
    }
    if (!_show.active)
        return;
    // Listeners of these raises can only ask to close or click (a new show fails while this one is up), so
    // the show's own strings stay put while they run. Nothing here allocates in a frame without news.
    const std::string& unit = _show.info.adUnitId;
    // The displayed event takes a tick of its own and the countdown starts on the next. With 1 s
    // and frames of 0.5 s, the first tick reports displayed, the second leaves 0.5 and the third
    // reaches 0 and grants the reward.
    if (!_show.displayed) {
        _show.displayed = true;
        (_show.rewarded ? OnRewardedAdDisplayed : OnInterstitialDisplayed).Raise(unit, _show.info);
    } else {
        // The video plays in real time, whatever the game's time scale; it starts with its first frame
        // on screen.
        _show.secondsLeft = std::max(0.0f, _show.secondsLeft - _engine.time.unscaledDeltaTime);
        // The time left stays at 0 after the countdown, so the flag is what limits the reward to
        // one. This runs before the close check, so a close requested in the frame where time runs
        // out still pays.
        if (_show.secondsLeft <= 0.0f && _show.rewarded && !_show.rewardGranted) {
            _show.rewardGranted = true;
            OnRewardedAdReceivedReward.Raise(unit, AdReward{"coins", 1}, _show.info);
        }
    }
    // Clicks go out before a close, so hidden comes last. A Close or Click made by a listener here
    // is handled in this same tick.
    while (_show.active && _show.pendingClicks > 0) {
        --_show.pendingClicks;
        (_show.rewarded ? OnRewardedAdClicked : OnInterstitialClicked).Raise(unit, _show.info);
    }
    if (_show.active && _show.closeRequested) {
        const bool rewarded = _show.rewarded;
        // The info is moved out because the reset below wipes it; from here on the unit reference
        // must not be used.
        const AdInfo info = std::move(_show.info);
        _show = Show{};
        if (AdOverlayView* view = _overlay.Get())
            GameObject::Destroy(&view->gameObject());
        // The show and the overlay handle are both cleared before the hidden event. A listener may
        // then start the next ad at once, and clearing afterwards would wipe that ad's state.
        _overlay = nullptr;
        (rewarded ? OnRewardedAdHidden : OnInterstitialHidden).Raise(info.adUnitId, info);
    }
}

void LocalAdSdk::Close()
{
    // Only a flag, so the overlay isn't destroyed while its own button is still handling the tap.
    if (_show.active)
        _show.closeRequested = true;
}

void LocalAdSdk::Click()
{
    // Counted rather than flagged: two taps within a frame give two clicked events.
    if (_show.active)
        ++_show.pendingClicks;
}

int LocalAdSdk::LoadingUnits() const
{
    return static_cast<int>(
        std::count_if(_units.begin(), _units.end(), [](const Unit& u) { return u.loading; }));
}

int LocalAdSdk::ReadyUnits() const
{
    return static_cast<int>(
        std::count_if(_units.begin(), _units.end(), [](const Unit& u) { return u.ready; }));
}

AdOverlayView* LocalAdSdk::Overlay() const
{
    return _overlay.Get();
}

void LocalAdSdk::CreateBanner(std::string_view adUnitId, BannerPosition)
{
    // One banner unit is remembered; creating another replaces it, and calls for the earlier id
    // are then ignored.
    _bannerUnit = std::string(adUnitId);
}

void LocalAdSdk::SetBannerBackgroundColor(std::string_view, AdColor)
{}

void LocalAdSdk::SetBannerExtraParameter(std::string_view, std::string_view, std::string_view)
{}

void LocalAdSdk::StartBannerAutoRefresh(std::string_view adUnitId)
{
    // The local network has no banner creatives: say so rather than pretend one will load.
    if (_bannerUnit == adUnitId)
        Log::Warning("Local ad network: banners are not served; the banner stays empty");
}

void LocalAdSdk::ShowBanner(std::string_view adUnitId)
{
    if (_bannerUnit == adUnitId) {
        _bannerVisible = true;
    }
}

void LocalAdSdk::HideBanner(std::string_view adUnitId)
{
    if (_bannerUnit == adUnitId)
        _bannerVisible = false;
}

LocalAdSdk& InstallAdSdk(Engine& engine, LocalAdNetworkDef def)
{
    auto sdk = std::make_unique<LocalAdSdk>(engine, def);
    // Taken before the move: ownership passes to the engine but the object stays where it is, so
    // the reference holds as long as the engine keeps the service.
    LocalAdSdk& ref = *sdk;
    // Registered under the AdSdk interface, the type Ads::Current looks up.
    engine.AddService<AdSdk>(std::move(sdk));
    return ref;
}

} // namespace platform
