/*
 * Checks how balances, upgrade levels and experience change, using the save store both to set up a
 * starting state and to see what was written. Order matters in the setup: a saved balance or
 * experience is stored before its manager starts, by Initialize for the wallet and by a Step for
 * the player's progress, because that is when it is loaded. Upgrade levels differ, as a value
 * saved later shows at the next call. Listeners added after start-up record each change as text,
 * so one comparison covers the number, order and content of the events.
 */
#include "economy/CurrencyManager.h"
#include "economy/PlayerManager.h"
#include "economy/UpgradeConfig.h"
#include "platform/core/Engine.h"
#include "platform/data/DataReader.h"
#include "platform/save/SaveStore.h"
#include "support/GameFixture.h"

#include <climits>

#include <stdexcept>

using namespace game;

namespace {

// Adds nothing of its own; the engine, the sdk record and Step come from the base fixture.
class EconomyTest : public testsupport::GameFixture {};

TEST_F(EconomyTest, BalancesAreSavedBeforeListenersHearTheChange)
{
    platform::Saves::SaveInt("CurrMoney", 5);
    CurrencyManager* manager = platform::GameObject::Create("Wallet")->AddComponent<CurrencyManager>();
    // The first entry keeps its default type, Money; the second is turned into Diamond.
    manager->currencies.resize(2);
    manager->currencies[1].currencyType = CurrencyType::Diamond;
    manager->Initialize();
    EXPECT_TRUE(manager->IsInitialized());
    EXPECT_EQ(platform::Saves::LoadInt("CurrDiamond", -1), 0); // written back at start-up
    // The listener reads the store while it is being told of the change, so "saved=" shows whether
    // the new balance was written before or after the call.
    std::vector<std::string> heard;
    manager->GetCurrency(CurrencyType::Money).OnChangedCurrencyEvent.Add([&](int from, int to, bool set) {
        heard.push_back(
            fmt::format("{}->{} {} saved={}", from, to, set, platform::Saves::LoadInt("CurrMoney", -1)));
    });
    manager->AddCurrency(CurrencyType::Money, 10);
    // Having exactly the price is enough: 15 pays for 15 but not for 16.
    EXPECT_TRUE(manager->IsEnoughCurrency(CurrencyType::Money, 15));
    EXPECT_FALSE(manager->IsEnoughCurrency(CurrencyType::Money, 16));
    manager->SpendCurrency(CurrencyType::Money, 20); // no guard of its own
    EXPECT_EQ(heard, (std::vector<std::string>{"5->15 false saved=15", "15->-5 false saved=-5"}));
    // Removes Diamond, the last entry, so that looking it up has to fail.
    manager->currencies.pop_back();
    try {
        manager->GetCurrency(CurrencyType::Diamond);
        FAIL() << "expected a lookup failure";
    } catch (const std::out_of_range& e) {
        // The message names the missing type, and its exact wording is part of the check.
        EXPECT_STREQ(e.what(), "Currency with type Diamond was not found.");
    }
}

// Applies one gain or spend to a fresh starting balance and compares both the value held and the
// value saved. Gains stop at kMax: starting 50 million below it and adding 100 million ends at
// kMax. Spends may go below zero, as 15 - 20 gives -5, but stop at -kMax.
TEST_F(EconomyTest, EveryChangeOfABalanceStopsAtTheBoundItIsReadWith)
{
    constexpr int kMax = Currency::kMaxBalance;
    struct Case {
        const char* name;
        int start;
        int add;   ///< added, or spent when negative
        int saved; ///< the balance after the change, as saved
    };
    // The largest spend is written as -INT_MAX and not INT_MIN, because the loop negates it and
    // -INT_MIN does not fit an int.
    const Case cases[] = {
        {"a coin worth a hundred million, near the top", kMax - 50000000, 100000000, kMax},
        {"the largest gain from nothing", 0, INT_MAX, kMax},
        {"a gain at the top", kMax, 1, kMax},
        {"an ordinary gain", 1000, 25, 1025},
        {"an unguarded spend past nothing", 15, -20, -5},
        {"the largest spend", 0, -INT_MAX, -kMax},
    };
    // Used without a manager; a default Currency is Money and saves under "CurrMoney".
    Currency money;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        money.SetValue(c.start);
        if (c.add >= 0)
            money.AddCurrency(c.add);
        else
            money.SpendCurrency(-c.add);
        EXPECT_EQ(money.currValue, c.saved);
        EXPECT_EQ(platform::Saves::LoadInt("CurrMoney", 0), c.saved);
    }
}

TEST_F(EconomyTest, UpgradeValuesFollowTheStoredLevel)
{
    UpgradeConfig config;
    platform::DataReader reader = platform::DataReader::FromText(
        R"({"upgrades":[{"type":"Damage","costs":[1,2,3,4,5],"values":[1,1.5,2,2.5,3]}]})", "upgrades.json");
    // Five costs with five values load, giving a value for levels 0 to 4.
    ASSERT_TRUE(config.Load(reader)) << reader.Error();
    const Upgrade& damage = config.GetUpgrade(UpgradeType::Damage);
    EXPECT_FLOAT_EQ(damage.CurrValue(), 1.0f);
    // Saved after the config was loaded, yet the next call sees it: level 2 picks the third value,
    // 2.0.
    platform::Saves::SaveInt("Upgrade[Damage]", 2);
    EXPECT_EQ(damage.CurrLevel(), 2);
    EXPECT_FLOAT_EQ(damage.CurrValue(), 2.0f);
    // Income is not in the JSON above, so asking for it throws.
    EXPECT_THROW(config.GetUpgrade(UpgradeType::Income), std::out_of_range);

    UpgradeConfig bad;
    platform::DataReader short_ = platform::DataReader::FromText(
        R"({"upgrades":[{"type":"Health","costs":[1,2,3],"values":[100,120]}]})", "upgrades.json");
    // Three costs with two values are refused, since the later levels would have no value. The
    // error has to point at the entry by its path.
    EXPECT_FALSE(bad.Load(short_));
    EXPECT_NE(short_.Error().find("/upgrades/0"), std::string::npos) << short_.Error();
}

TEST_F(EconomyTest, ExperienceThatCompletesALevelEarnsABoxAndCarriesOver)
{
    PlayerManager* manager = platform::GameObject::Create("Progress")->AddComponent<PlayerManager>();
    manager->curves.curves = {{"ExpBar", 5, {100.0f, 150.0f, 200.0f}}};
    // The level is not saved here, so the player starts at level 0 with 90 of the 100 points
    // needed.
    platform::Saves::SaveInt("CurrExperience", 90);
    Step(); // start-up loads the counters
    std::vector<std::string> bar;
    manager->OnChangedExperienceEvent.Add([&](float from, float to, float max, bool set) {
        bar.push_back(fmt::format("{} {} {} {}", from, to, max, set));
    });
    manager->AddExperience(20);
    // The gain of 20 is reported in two parts: 90 to 100 fills the old bar, then the 10 left over
    // fill a new one that needs 150.
    EXPECT_EQ(bar, (std::vector<std::string>{"90 100 100 false", "0 10 150 false"}));
    EXPECT_EQ(manager->CurrLevel(), 1);
    EXPECT_EQ(manager->CountOfSimpleBox(), 1);
    EXPECT_EQ(platform::Saves::LoadInt("CurrExperience", -1), 10);
    EXPECT_EQ(sdk->events.back().name, "level_up");
    // One large gain passes two levels; the second (level 2 -> 3) earns an ad box.
    manager->AddExperience(140 + 200);
    // The 10 held plus 140 complete the 150 of level 1, and the remaining 200 complete level 2
    // exactly, so nothing is carried over.
    EXPECT_EQ(manager->CurrLevel(), 3);
    EXPECT_EQ(manager->CountOfAdBox(), 1);
    EXPECT_EQ(manager->CurrExperience(), 0);
}

TEST_F(EconomyTest, AGainWorthThousandsOfLevelsIsCappedWithAWarning)
{
    PlayerManager* manager = platform::GameObject::Create("Progress")->AddComponent<PlayerManager>();
    // With a single entry in the curve, each level needs 10 points.
    manager->curves.curves = {{"ExpBar", 0, {10.0f}}};
    platform::Saves::SaveInt("CurrExperience", 5);
    Step();
    struct Case {
        const char* name;
        int gain;
    };
    // Each level is saved and reported, so an uncapped gain of two billion would run for minutes; the
    // largest one would also overflow the experience held.
    const Case cases[] = {{"ten thousand levels", 100000}, {"the largest gain", INT_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Level and warnings are measured as differences because the manager is kept: the second
        // case starts at the level and the 9 points left by the first.
        const int level = manager->CurrLevel();
        const int warnings = engine.logger.CountAtLeast(platform::LogLevel::Warning);
        manager->AddExperience(c.gain);
        // A gain of 100000 would pay for ten thousand levels; it stops at the limit, the rest is
        // dropped, and 9 of 10 points remain.
        EXPECT_EQ(manager->CurrLevel() - level, PlayerManager::kMaxLevelUpsPerGain);
        EXPECT_EQ(manager->CurrExperience(), 9) << "one short of the next level";
        EXPECT_EQ(platform::Saves::LoadInt("CurrExperience", -1), 9);
        EXPECT_EQ(engine.logger.CountAtLeast(platform::LogLevel::Warning) - warnings, 1);
    }
    manager->AddExperience(1); // the next gain completes the level as usual
    EXPECT_EQ(manager->CurrExperience(), 0);
}

// The stop is requested before the gain, so no level is completed although 500 points would pay
// for fifty. The experience is held at 9 of 10 and saved.
TEST_F(EconomyTest, LevellingUpStopsWhenTheGameIsAskedToStop)
{
    PlayerManager* manager = platform::GameObject::Create("Progress")->AddComponent<PlayerManager>();
    manager->curves.curves = {{"ExpBar", 0, {10.0f}}};
    Step();
    platform::App::RequestStop(); // a SIGTERM while the gain is paid
    manager->AddExperience(500);
    // The request is static state, cleared at once so that it does not reach later tests.
    platform::App::ClearStopRequest();
    EXPECT_EQ(manager->CurrLevel(), 0);
    EXPECT_EQ(platform::Saves::LoadInt("CurrExperience", -1), 9) << "saved one short of the level";
}

} // namespace
