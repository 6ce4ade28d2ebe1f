/*
 * Builds parameter lists for game events, logs them as text and passes them to the analytics
 * service, and keeps the level counters in stored settings. Each event method fills its list in a
 * fixed order and ends in ReportEvent. Counters are read while the list is built, so they and
 * TimeGame must be up to date before an event is reported. The level number and loop are also
 * cached in statics, which BindCachesToEngine ties to the current engine; the other counters go to
 * the settings on each call.
 */
#include "analytics/AppMetricaWrapper.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/save/Settings.h"

#include <fmt/format.h>

#include <cmath>
#include <memory>

namespace game {

using platform::AnalyticsParams;
using platform::StoredSettings;

// Seconds, read by LevelFinish. Unlike the counters it has no stored setting behind it.
float AppMetricaWrapper::TimeGame = 0.0f;
// -1 marks a cache that is not filled yet. A counter really set to -1 still reads correctly, but
// goes to the settings on each read.
int32_t AppMetricaWrapper::_cacheLevelLoop = -1;
int32_t AppMetricaWrapper::_cacheLevelNumber = -1;

namespace {

// Keys of the stored settings. Their spelling is mixed and must stay as it is: under a changed
// key, values already saved would no longer be found.
constexpr const char* KEY_LEVEL_COUNT = "level_count";
constexpr const char* KEY_LEVEL_NUMBER = "levelNumber";
constexpr const char* KEY_LAST_LEVEL_STARTED = "lastLevelStarted";
constexpr const char* KEY_LAST_LEVEL_IS_RANDOM = "lastLevelIsRandom";
constexpr const char* KEY_EXIT_TIME = "exitTime";
constexpr const char* KEY_START_TIME = "startTime";
constexpr const char* KEY_LEVEL_LOOP = "levelLoop";

// The engine whose stored settings filled the caches. The binding service lives in that engine, so its
// destruction empties the caches; a new engine (even at a reused address) has no binding yet.
const platform::Engine* s_cacheEngine = nullptr;

struct CacheBinding final : platform::EngineService {
    explicit CacheBinding(const platform::Engine* e) : engine(e) {}
    ~CacheBinding() override
    {
        // Only the engine that the caches now belong to may empty them; an earlier engine
        // destroyed after a switch must not wipe its successor's values.
        if (s_cacheEngine == engine)
            AppMetricaWrapper::ResetCachesForTests();
    }
    // Used for its address only, since the engine is being torn down when the destructor reads it.
    const platform::Engine* engine;
};

// Absent text becomes an empty value, so the parameter still appears in the event.
std::string LowerOrEmpty(std::optional<std::string_view> text)
{
    return text ? ToLowerInvariant(*text) : std::string();
}

// Parameters 1-6 of both level events.
void AddLevelParams(AnalyticsParams& p, std::string_view nameLevel, int32_t level_random,
                    std::string_view level_type)
{
    p.Add("level_number", AppMetricaWrapper::LevelNumber());
    p.Add("level_name", ToLowerInvariant(nameLevel));
    p.Add("level_count", AppMetricaWrapper::LevelCount());
    p.Add("level_loop", AppMetricaWrapper::LevelLoop());
    p.Add("level_random", level_random);
    // Sent in the case given, unlike level_name.
    p.Add("level_type", level_type);
}

// The whole parameter list of the "available" and "started" events. VideoAdsWatch builds its own
// because its texts may be absent.
void AddVideoAdsParams(AnalyticsParams& p, std::string_view adType, std::string_view placement,
                       std::string_view result, int32_t connection)
{
    p.Add("ad_type", ToLowerInvariant(adType));
    p.Add("placement", ToLowerInvariant(placement));
    p.Add("result", ToLowerInvariant(result));
    p.Add("connection", connection);
}

} // namespace

// Changes ASCII A to Z only, whatever the locale. Other bytes pass through, so UTF-8 text stays
// intact but its accented capitals are not lowered.
std::string ToLowerInvariant(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Drops the fraction toward zero: 59.9 gives 59 and -1.5 gives -1. Values outside the int32 range,
// infinities included, stop at its ends.
int32_t TruncateSeconds(float seconds)
{
    // NaN has to be caught first: both range comparisons below would be false for it, and it would
    // reach the cast.
    if (std::isnan(seconds))
        return 0;
    // Clamp in double: float cannot hold INT32_MAX exactly, and converting an out-of-range float is
    // undefined.
    const double t = std::trunc(static_cast<double>(seconds));
    if (t >= 2147483647.0)
        return INT32_MAX;
    if (t <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(t);
}

// ---- events ----------------------------------------------------------------------------------------

void AppMetricaWrapper::LevelStart(std::string_view nameLevel, int32_t level_random,
                                   std::string_view level_type)
{
    // The setting keeps the name in its original case, while the event carries a lower-case copy.
    SetLastLevelStarted(nameLevel);
    SetLastLevelIsRandom(level_random);
    AnalyticsParams p;
    p.Reserve(6);
    AddLevelParams(p, nameLevel, level_random, level_type);
    ReportEvent("level_start", p, true);
}

void AppMetricaWrapper::LevelFinish(std::string_view nameLevel, int32_t level_random,
                                    std::string_view level_type, std::string_view result)
{
    // Replaces the name that LevelStart stored; the random flag is written again and stays after
    // the finish.
    SetLastLevelStarted("");
    SetLastLevelIsRandom(level_random);
    AnalyticsParams p;
    // The six shared level parameters plus result and time.
    p.Reserve(8);
    AddLevelParams(p, nameLevel, level_random, level_type);
    p.Add("result", ToLowerInvariant(result));
    // Whole seconds: a TimeGame of 83.7 is sent as 83.
    p.Add("time", TruncateSeconds(TimeGame));
    ReportEvent("level_finish", p, true);
}

void AppMetricaWrapper::VideoAdsAvailable(std::string_view adType, std::string_view placement,
                                          std::string_view result, int32_t connection)
{
    AnalyticsParams p;
    p.Reserve(4);
    AddVideoAdsParams(p, adType, placement, result, connection);
    ReportEvent("video_ads_available", p, false);
}

void AppMetricaWrapper::VideoAdsStarted(std::string_view adType, std::string_view placement,
                                        std::string_view result, int32_t connection)
{
    AnalyticsParams p;
    p.Reserve(4);
    AddVideoAdsParams(p, adType, placement, result, connection);
    ReportEvent("video_ads_started", p, false);
}

void AppMetricaWrapper::VideoAdsWatch(std::optional<std::string_view> adType,
                                      std::optional<std::string_view> placement,
                                      std::optional<std::string_view> result, int32_t connection,
                                      int32_t levelNumber, std::optional<std::string_view> levelName,
                                      int32_t level_random, std::string_view level_type)
{
    // The order is what the service receives: here level_random comes before level_loop, unlike the level
    // events.
    AnalyticsParams p;
    // The level number and name come from the caller, but the count and loop come from the stored
    // counters, so the caller must pass values that belong with those.
    p.Reserve(10);
    p.Add("ad_type", LowerOrEmpty(adType));
    p.Add("placement", LowerOrEmpty(placement));
    p.Add("result", LowerOrEmpty(result));
    p.Add("connection", connection);
    p.Add("level_number", levelNumber);
    p.Add("level_name", LowerOrEmpty(levelName));
    p.Add("level_count", LevelCount());
    p.Add("level_random", level_random);
    p.Add("level_loop", LevelLoop());
    p.Add("level_type", level_type);
    ReportEvent("video_ads_watch", p, false);
}

void AppMetricaWrapper::PaymentSucceed(std::string_view id, std::string_view currency, float price,
                                       std::string_view type)
{
    AnalyticsParams p;
    p.Reserve(4);
    p.Add("inapp_id", ToLowerInvariant(id));
    p.Add("currency", ToLowerInvariant(currency));
    // Sent as a float, so a price such as 4.99 keeps its fraction.
    p.Add("price", price);
    p.Add("inapp_type", ToLowerInvariant(type));
    ReportEvent("payment_succeed", p, false);
}

void AppMetricaWrapper::LevelUp(int32_t level)
{
    AnalyticsParams p;
    p.Add("level", level);
    ReportEvent("level_up", p, false);
}

void AppMetricaWrapper::BuyUpgrade(std::string_view idUpgrade, int32_t level)
{
    AnalyticsParams p;
    p.Reserve(2);
    // Sent in the case given, unlike the ids of a payment.
    p.Add("upgrade_type", idUpgrade);
    p.Add("level", level);
    ReportEvent("buy_upgrade", p, false);
}

// The single way out for events: log, hand over, then flush if urgent. The flush has to come last
// so that it covers the event just handed over. Level starts and finishes are urgent; the other
// events are left to the service's own sending.
void AppMetricaWrapper::ReportEvent(std::string_view message, const AnalyticsParams& parameters,
                                    bool urgently)
{
    std::string text = DebugLogParams(message, parameters);
    // The log ends each line itself; the text's last line break would print as an empty line.
    std::string_view logged = text;
    if (!logged.empty() && logged.back() == '\n')
        logged.remove_suffix(1);
    platform::Log::Info("{}", logged);
    platform::Analytics::ReportEvent(message, parameters);
    if (urgently)
        platform::Analytics::Flush();
}

// Puts the event name on the first line, then one "name: value" line per parameter in sending
// order. LevelUp(5) gives "level_up" followed by "level: 5", each ended by a line break.
std::string AppMetricaWrapper::DebugLogParams(std::string_view message, const AnalyticsParams& parameters)
{
    std::string out(message);
    out += '\n';
    for (const platform::AnalyticsParam& p : parameters) {
        out += p.name;
        out += ": ";
        // The value is tried against each type in turn; one of another type would leave nothing
        // after the colon.
        if (const int32_t* i = std::get_if<int32_t>(&p.value))
            fmt::format_to(std::back_inserter(out), "{}", *i);
        else if (const float* f = std::get_if<float>(&p.value))
            fmt::format_to(std::back_inserter(out), "{}", *f); // shortest round-trip text, '.' as separator
        else if (const std::string* s = std::get_if<std::string>(&p.value))
            out += *s;
        out += '\n';
    }
    return out;
}

// ---- counters --------------------------------------------------------------------------------------

void AppMetricaWrapper::BindCachesToEngine()
{
    platform::Engine* e = platform::Engine::Current();
    // A matching address is not enough: if the binding service is missing, this is a new engine
    // and the caches are stale. With no engine at all, two null pointers match and the caches stay
    // in use.
    if (e == s_cacheEngine && (e == nullptr || e->GetService<CacheBinding>() != nullptr))
        return;
    // Only the cached counters belong to an engine; TimeGame is written by the caller just before it
    // reports, which may be the wrapper's first use in this engine.
    _cacheLevelLoop = -1;
    _cacheLevelNumber = -1;
    s_cacheEngine = e;
    // An engine that becomes current again after a switch still has its binding, so no second one
    // is added.
    if (e && !e->GetService<CacheBinding>())
        e->AddService(std::make_unique<CacheBinding>(e));
}

// Besides tests, the destructor of CacheBinding calls this when its engine goes away. It also
// clears TimeGame, which BindCachesToEngine leaves alone. The stored settings are not touched.
void AppMetricaWrapper::ResetCachesForTests()
{
    _cacheLevelLoop = -1;
    _cacheLevelNumber = -1;
    TimeGame = 0.0f;
    s_cacheEngine = nullptr;
}

// Read from the settings on each call, without a cache; 0 until a value is stored.
int32_t AppMetricaWrapper::LevelCount()
{
    return StoredSettings::GetInt(KEY_LEVEL_COUNT, 0);
}
void AppMetricaWrapper::SetLevelCount(int32_t value)
{
    StoredSettings::SetInt(KEY_LEVEL_COUNT, value);
}

int32_t AppMetricaWrapper::LevelNumber()
{
    // Must come before the cache is tested, since a change of engine sets it back to -1 here.
    BindCachesToEngine();
    if (_cacheLevelNumber == -1)
        _cacheLevelNumber = StoredSettings::GetInt(KEY_LEVEL_NUMBER, 1);
    return _cacheLevelNumber;
}

void AppMetricaWrapper::SetLevelNumber(int32_t value)
{
    // Binds first, so that the value assigned next counts as the current engine's. Otherwise the
    // next read would drop it and load the setting again.
    BindCachesToEngine();
    _cacheLevelNumber = value;
    StoredSettings::SetInt(KEY_LEVEL_NUMBER, value);
}

std::string AppMetricaWrapper::LastLevelStarted()
{
    return StoredSettings::GetString(KEY_LAST_LEVEL_STARTED, "");
}
void AppMetricaWrapper::SetLastLevelStarted(std::string_view value)
{
    StoredSettings::SetString(KEY_LAST_LEVEL_STARTED, value);
}

int32_t AppMetricaWrapper::LastLevelIsRandom()
{
    return StoredSettings::GetInt(KEY_LAST_LEVEL_IS_RANDOM, 0);
}
void AppMetricaWrapper::SetLastLevelIsRandom(int32_t value)
{
    StoredSettings::SetInt(KEY_LAST_LEVEL_IS_RANDOM, value);
}

// -1 means that no time is stored, which keeps it apart from a stored 0.
int32_t AppMetricaWrapper::LevelExitTime()
{
    return StoredSettings::GetInt(KEY_EXIT_TIME, -1);
}
void AppMetricaWrapper::SetLevelExitTime(int32_t value)
{
    StoredSettings::SetInt(KEY_EXIT_TIME, value);
}

int32_t AppMetricaWrapper::LevelStartTime()
{
    return StoredSettings::GetInt(KEY_START_TIME, -1);
}
void AppMetricaWrapper::SetLevelStartTime(int32_t value)
{
    StoredSettings::SetInt(KEY_START_TIME, value);
}

int32_t AppMetricaWrapper::LevelLoop()
{
    BindCachesToEngine();
    // The default of 1 is cached but not written back; the setting appears only once SetLevelLoop
    // is called.
    if (_cacheLevelLoop == -1)
        _cacheLevelLoop = StoredSettings::GetInt(KEY_LEVEL_LOOP, 1);
    return _cacheLevelLoop;
}

void AppMetricaWrapper::SetLevelLoop(int32_t value)
{
    BindCachesToEngine();
    // Cache and setting are written together. A change made directly to the stored key would go
    // unnoticed while the cache is filled, so changes should go through this method.
    _cacheLevelLoop = value;
    StoredSettings::SetInt(KEY_LEVEL_LOOP, value);
}

} // namespace game
