/*
 * Checks the analytics wrapper's events, stored counters and log text against a recording SDK and
 * an in-memory settings store. An event call joins its arguments with the wrapper's static
 * counters and ends up in the fake SDK, where Describe turns the typed parameters into one
 * comparable string. The counters live in the stored settings and are cached for the current
 * engine, so some tests build a second engine or reset the caches. Since the state is static,
 * counters and TimeGame have to be set before the event that reports them.
 */
#include "analytics/AppMetricaWrapper.h"

#include "platform/save/SaveStore.h"
#include "platform/save/Settings.h"
#include "support/EngineFixture.h"

#include <fmt/format.h>

#include <clocale>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using game::AppMetricaWrapper;
using namespace platform;

namespace {

/// Records what reaches the SDK, in order: "report <event>" and "flush".
class FakeAnalyticsSdk final : public AnalyticsSdk {
public:
    struct Event {
        std::string name;
        AnalyticsParams params;
    };
    void ReportEvent(std::string_view eventName, const AnalyticsParams& params) override
    {
        // The name arrives as a view and is copied into a string, so the record stays valid after
        // the caller's buffer is gone.
        events.push_back({std::string(eventName), params});
        calls.push_back("report " + std::string(eventName));
    }
    void Flush() override
    {
        ++flushes;
        calls.push_back("flush");
    }
    // Grows for the whole test, while the call list may be cleared between cases; the newest entry
    // is the one to look at.
    std::vector<Event> events;
    std::vector<std::string> calls;
    int flushes = 0;
};

/// "name=i:3 other=s:text price=f:0.99 gone=-": the parameters with their types, in order.
std::string Describe(const AnalyticsParams& params)
{
    // The type prefix matters: an integer 1 gives i:1 and the text 1 gives s:1, so a parameter
    // sent with the wrong type fails the comparison. A value holding none of the three types is
    // shown as a dash, which differs from an empty string, shown as s: with nothing after it.
    std::string out;
    for (const AnalyticsParam& p : params) {
        if (!out.empty())
            out += ' ';
        out += p.name + '=';
        if (const int32_t* i = std::get_if<int32_t>(&p.value))
            out += "i:" + std::to_string(*i);
        else if (const float* f = std::get_if<float>(&p.value))
            out += fmt::format("f:{}", *f);
        else if (const std::string* s = std::get_if<std::string>(&p.value))
            out += "s:" + *s;
        else
            out += "-";
    }
    return out;
}

/// A fresh engine with in-memory stored settings and a recording SDK.
class AnalyticsTest : public testsupport::EngineFixture {
protected:
    AnalyticsTest()
    {
        // The database is kept as a member so that a test can install it into a second engine and
        // imitate a restart with the same settings.
        database = SaveDatabase::CreateInMemory();
        InstallSaveServices(engine, database);
        // The engine owns the fake; this pointer only borrows it and is valid as long as the
        // engine is.
        sdk = &static_cast<FakeAnalyticsSdk&>(
            engine.AddService<AnalyticsSdk>(std::make_unique<FakeAnalyticsSdk>()));
        engine.logger.SetCapture([this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Info)
                infoLines.emplace_back(line);
        });
    }
    // Needs at least one reported event, since back() on an empty vector is undefined.
    const FakeAnalyticsSdk::Event& Last() const { return sdk->events.back(); }

    std::shared_ptr<SaveDatabase> database;
    FakeAnalyticsSdk* sdk = nullptr;
    std::vector<std::string> infoLines;
};

TEST(AnalyticsFormat, LowerCasesWithTheSameRulesOnEveryDevice)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"Interstitial", "interstitial"},
        {"BetweenRounds", "betweenrounds"},
        {"OpenBox", "openbox"},
        {"WIN", "win"},
        {"LIMIT", "limit"},
        {"already lower 42", "already lower 42"},
        {"\xC3\x84I", "\xC3\x84i"}, // outside ASCII is kept, the I still becomes i
        {"", ""},
    };
    // A Turkish locale, where one is installed, lower-cases I to a dotless i; the rule must not notice.
    const char* locales[] = {"C", "tr_TR.UTF-8", "tr_TR.utf8"};
    // A null result from setlocale means the locale is not installed, and its round is skipped.
    // The C locale is always there, so the cases run at least once.
    for (const char* locale : locales) {
        if (!std::setlocale(LC_ALL, locale))
            continue;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(locale) + ": " + c.in);
            EXPECT_EQ(game::ToLowerInvariant(c.in), c.out);
        }
    }
    // The locale belongs to the whole process, so it is put back before other tests format or
    // parse text.
    std::setlocale(LC_ALL, "C");
}

TEST(AnalyticsFormat, TimeDropsTheFractionTowardsZero)
{
    struct Case {
        float seconds;
        int32_t sent;
    };
    // Truncation shows on the negative values: -0.5 gives 0 and -1.5 gives -1, where rounding down
    // would give -1 and -2. Values beyond the int32 range stick to its ends and NaN gives 0, cases
    // in which a plain C++ cast is undefined.
    const Case cases[] = {
        {59.9f, 59},
        {-0.5f, 0},
        {-1.5f, -1},
        {0.0f, 0},
        {120.0f, 120},
        {1e10f, std::numeric_limits<int32_t>::max()},
        {-1e10f, std::numeric_limits<int32_t>::min()},
        {std::nanf(""), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(game::TruncateSeconds(c.seconds), c.sent);
    }
}

TEST_F(AnalyticsTest, EveryEventSendsItsParametersInOrderAndOnlyLevelEventsFlush)
{
    // These values differ from each other and from the defaults, so a counter sent under the wrong
    // name is noticed: number 2, count 4, loop 3. The time of 59.9 must come out as 59.
    AppMetricaWrapper::SetLevelCount(4);
    AppMetricaWrapper::SetLevelNumber(2);
    AppMetricaWrapper::SetLevelLoop(3);
    AppMetricaWrapper::TimeGame = 59.9f;

    struct Case {
        const char* event;
        std::function<void()> send;
        const char* params;
        bool flushes;
    };
    // Names, placements and results are lower-cased, but the level type and the upgrade type pass
    // through unchanged, as Boss and Health show. Only the two level events expect a flush.
    const Case cases[] = {
        {"level_start", [] { AppMetricaWrapper::LevelStart("Ice", 1, "Boss"); },
         "level_number=i:2 level_name=s:ice level_count=i:4 level_loop=i:3 level_random=i:1 "
         "level_type=s:Boss",
         true},
        {"level_finish", [] { AppMetricaWrapper::LevelFinish("Ice", 0, "normal", "Game_Close"); },
         "level_number=i:2 level_name=s:ice level_count=i:4 level_loop=i:3 level_random=i:0 "
         "level_type=s:normal "
         "result=s:game_close time=i:59",
         true},
        {"video_ads_available",
         [] { AppMetricaWrapper::VideoAdsAvailable("Interstitial", "BetweenRounds", "not_available", 0); },
         "ad_type=s:interstitial placement=s:betweenrounds result=s:not_available connection=i:0", false},
        {"video_ads_started", [] { AppMetricaWrapper::VideoAdsStarted("Rewarded", "OpenBox", "Start", 1); },
         "ad_type=s:rewarded placement=s:openbox result=s:start connection=i:1", false},
        {"video_ads_watch",
         [] {
             // This event takes its level number from the argument, so 7 is sent although the
             // stored number is 2. The count and the loop still come from the stored counters.
             AppMetricaWrapper::VideoAdsWatch("Rewarded", "OpenBox", "Watched", 1, 7, "Level 5", 1, "boss");
         },
         "ad_type=s:rewarded placement=s:openbox result=s:watched connection=i:1 level_number=i:7 "
         "level_name=s:level 5 level_count=i:4 level_random=i:1 level_loop=i:3 level_type=s:boss",
         false},
        {"video_ads_watch",
         [] {
             // Absent texts are sent as empty strings under their usual names, so the event keeps
             // the same ten parameters in the same order.
             AppMetricaWrapper::VideoAdsWatch(std::nullopt, std::nullopt, std::nullopt, 0, 1, std::nullopt, 0,
                                              "normal");
         },
         "ad_type=s: placement=s: result=s: connection=i:0 level_number=i:1 level_name=s: level_count=i:4 "
         "level_random=i:0 level_loop=i:3 level_type=s:normal",
         false},
        {"payment_succeed",
         [] { AppMetricaWrapper::PaymentSucceed("NoAds_Pack", "USD", 0.99f, "NonConsumable"); },
         "inapp_id=s:noads_pack currency=s:usd price=f:0.99 inapp_type=s:nonconsumable", false},
        {"level_up", [] { AppMetricaWrapper::LevelUp(6); }, "level=i:6", false},
        {"buy_upgrade", [] { AppMetricaWrapper::BuyUpgrade("Health", 3); }, "upgrade_type=s:Health level=i:3",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // Cleared for each case so the final comparison covers this event alone. It compares the
        // whole list, so an extra report, a missing flush or a flush before the report fails.
        sdk->calls.clear();
        c.send();
        ASSERT_FALSE(sdk->events.empty());
        EXPECT_EQ(Last().name, c.event);
        EXPECT_EQ(Describe(Last().params), c.params);
        std::vector<std::string> expected = {std::string("report ") + c.event};
        if (c.flushes)
            expected.push_back("flush");
        EXPECT_EQ(sdk->calls, expected);
    }
}

TEST_F(AnalyticsTest, FirstLaunchLevelStartThenFinishKeepsTheCountersInTheStoredSettings)
{
    // The game controller counts the start before reporting it.
    AppMetricaWrapper::SetLevelCount(AppMetricaWrapper::LevelCount() + 1);
    // Nothing else was set, so the level number and the loop show their default of 1, while the
    // count is 0 + 1.
    AppMetricaWrapper::LevelStart("1", 0, "normal");
    EXPECT_EQ(Describe(Last().params), "level_number=i:1 level_name=s:1 level_count=i:1 level_loop=i:1 "
                                       "level_random=i:0 level_type=s:normal");
    // The fallbacks here and below, a question mark and -9, are values the wrapper does not write,
    // so a missing key cannot pass as a stored one.
    EXPECT_EQ(StoredSettings::GetString("lastLevelStarted", "?"), "1");
    EXPECT_EQ(StoredSettings::GetInt("lastLevelIsRandom", -9), 0);
    EXPECT_EQ(StoredSettings::GetInt("level_count", -9), 1);

    AppMetricaWrapper::LevelStart("Mixed Case", 1, "boss");
    EXPECT_EQ(AppMetricaWrapper::LastLevelStarted(), "Mixed Case") << "stored as passed, not lower-cased";

    AppMetricaWrapper::TimeGame = 12.5f;
    // Finishing empties the stored level name but keeps its key, and leaves the random flag at the
    // 1 written by the last start. An empty name thus means that no level was left unfinished.
    AppMetricaWrapper::LevelFinish("Mixed Case", 1, "boss", "win");
    EXPECT_EQ(AppMetricaWrapper::LastLevelStarted(), "") << "a second launch must not report it again";
    EXPECT_TRUE(StoredSettings::HasKey("lastLevelStarted"));
    EXPECT_EQ(StoredSettings::GetInt("lastLevelIsRandom", -9), 1);
}

TEST_F(AnalyticsTest, CountersReadTheirDefaultsAndWriteTheirKeysAtOnce)
{
    // Pairs each settings key with its getter and setter as plain function pointers, so one loop
    // covers all integer counters. The level name is a string and is checked separately.
    struct Case {
        const char* key;
        int32_t (*get)();
        void (*set)(int32_t);
        int32_t defaultValue;
    };
    const Case cases[] = {
        {"level_count", &AppMetricaWrapper::LevelCount, &AppMetricaWrapper::SetLevelCount, 0},
        {"levelNumber", &AppMetricaWrapper::LevelNumber, &AppMetricaWrapper::SetLevelNumber, 1},
        {"lastLevelIsRandom", &AppMetricaWrapper::LastLevelIsRandom, &AppMetricaWrapper::SetLastLevelIsRandom,
         0},
        {"exitTime", &AppMetricaWrapper::LevelExitTime, &AppMetricaWrapper::SetLevelExitTime, -1},
        {"startTime", &AppMetricaWrapper::LevelStartTime, &AppMetricaWrapper::SetLevelStartTime, -1},
        {"levelLoop", &AppMetricaWrapper::LevelLoop, &AppMetricaWrapper::SetLevelLoop, 1},
    };
    EXPECT_EQ(AppMetricaWrapper::LastLevelStarted(), "");
    AppMetricaWrapper::SetLastLevelStarted("7");
    EXPECT_EQ(StoredSettings::GetString("lastLevelStarted", ""), "7");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The default must be read before anything is set: the key check after it proves that
        // reading did not store the default.
        EXPECT_EQ(c.get(), c.defaultValue);
        EXPECT_FALSE(StoredSettings::HasKey(c.key)) << "reading a default writes nothing";
        c.set(42);
        EXPECT_EQ(StoredSettings::GetInt(c.key, -9), 42);
        EXPECT_EQ(c.get(), 42);
    }

    // A restart: the same settings in a new engine, whose wrapper caches start empty.
    {
        // While this engine exists, the static calls work on it and not on the fixture's engine.
        // The values of 42 can therefore only come from the shared database, not from a cache.
        Engine restarted(MakeConfig());
        InstallSaveServices(restarted, database);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key);
            EXPECT_EQ(c.get(), 42);
        }
        EXPECT_EQ(AppMetricaWrapper::LastLevelStarted(), "7");
    }
}

TEST_F(AnalyticsTest, CachedCountersAreReadOnceAndDoNotLeakIntoTheNextEngine)
{
    // Writes past the wrapper, straight into the settings, to tell a cached value from one read
    // again. The first getter call fixes 5 in the cache, so the later 9 stays unseen.
    StoredSettings::SetInt("levelNumber", 5);
    EXPECT_EQ(AppMetricaWrapper::LevelNumber(), 5);
    EXPECT_EQ(AppMetricaWrapper::LevelLoop(), 1);
    StoredSettings::SetInt("levelNumber", 9);
    StoredSettings::SetInt("levelLoop", 4);
    EXPECT_EQ(AppMetricaWrapper::LevelNumber(), 5) << "later reads come from the cache";
    EXPECT_EQ(AppMetricaWrapper::LevelLoop(), 1);

    {
        Engine other(MakeConfig());
        // A separate empty database, so the level number falls back to its default of 1 and the
        // loop of 8 set below is stored only here.
        InstallSaveServices(other, SaveDatabase::CreateInMemory());
        EXPECT_EQ(AppMetricaWrapper::LevelNumber(), 1) << "a new engine reads its own settings";
        AppMetricaWrapper::SetLevelLoop(8);
        EXPECT_EQ(AppMetricaWrapper::LevelLoop(), 8);
    }
    EXPECT_EQ(AppMetricaWrapper::LevelNumber(), 9) << "back in this engine, the cache is read again";
    // The 4 written earlier to this engine's settings appears now. Neither the old cached 1 nor
    // the other engine's 8 may show up.
    EXPECT_EQ(AppMetricaWrapper::LevelLoop(), 4);

    StoredSettings::SetInt("levelNumber", 11);
    // Dropping the caches makes the next getter go to the settings, so 11 is found without a new
    // engine.
    AppMetricaWrapper::ResetCachesForTests();
    EXPECT_EQ(AppMetricaWrapper::LevelNumber(), 11);
}

TEST_F(AnalyticsTest, EachEventIsLoggedWithItsParametersOnePerLine)
{
    // The third level's start.
    AppMetricaWrapper::SetLevelNumber(3);
    AppMetricaWrapper::SetLevelCount(3);
    // Discards whatever was logged during setup, so the count of one below refers to the level
    // start alone.
    infoLines.clear();
    AppMetricaWrapper::LevelStart("3", 0, "normal");
    const std::string expected =
        "level_start\nlevel_number: 3\nlevel_name: 3\nlevel_count: 3\nlevel_loop: 1\n"
        "level_random: 0\nlevel_type: normal\n";
    EXPECT_EQ(AppMetricaWrapper::DebugLogParams("level_start", Last().params), expected);
    // The whole event is a single log entry with line breaks inside it, not one entry per
    // parameter.
    ASSERT_EQ(infoLines.size(), 1u);
    EXPECT_EQ(infoLines[0] + "\n", expected) << "the log adds the last line break itself";

    AnalyticsParams other;
    // Covers what the level event lacks: a float, a missing value, which prints nothing after its
    // colon, and a negative number.
    other.Add("price", 0.99f).AddMissing("gone").Add("level", -2);
    EXPECT_EQ(AppMetricaWrapper::DebugLogParams("payment_succeed", other),
              "payment_succeed\nprice: 0.99\ngone: \nlevel: -2\n");
}

} // namespace

namespace {

// The interrupted level of the previous launch is the wrapper's very first use in a new engine: the time
// the game controller sets just before reporting must survive the wrapper binding its caches.
TEST_F(AnalyticsTest, TimeSetBeforeTheFirstUseInAnEngineIsReported)
{
    // Puts the wrapper back into its unbound state, so the finish event below is what binds it to
    // the engine. If binding also reset TimeGame, the event would report 0 instead of 42.
    AppMetricaWrapper::ResetCachesForTests();
    AppMetricaWrapper::TimeGame = 42.7f;
    AppMetricaWrapper::LevelFinish("3", 0, "normal", "game_close");
    EXPECT_NE(Describe(Last().params).find("time=i:42"), std::string::npos) << Describe(Last().params);
}

} // namespace
