// Saved values the game never writes itself (an edited, damaged or older save) read as the nearest sound
// value, with one warning, and never index past a table.

#include "economy/CurrencyManager.h"
#include "economy/PlayerManager.h"
#include "economy/UpgradeConfig.h"
#include "flow/GameTestKit.h"
#include "platform/save/SaveStore.h"

#include <climits>

using namespace game;

namespace {

// Adds a warning counter to the game fixture; the tests take it before and after a read and
// compare the difference.
class BadSavedValuesTest : public gametest::GameFixture {
protected:
    int Warnings() const { return engine.logger.CountAtLeast(platform::LogLevel::Warning); }
};

TEST_F(BadSavedValuesTest, RangedLoadsClampToTheNearestBoundAndWarn)
{
    struct Case {
        int stored;
        int expected;
        bool warns;
    };
    // The bounds 0 and 10 are themselves valid and stay silent; one step outside either of them
    // warns.
    const Case cases[] = {{5, 5, false},  {0, 0, false},      {10, 10, false},    {-1, 0, true},
                          {11, 10, true}, {INT_MIN, 0, true}, {INT_MAX, 10, true}};
    for (const Case& c : cases) {
        platform::Saves::SaveInt("Probe", c.stored);
        const int before = Warnings();
        EXPECT_EQ(platform::Saves::LoadIntInRange("Probe", 3, 0, 10), c.expected) << c.stored;
        EXPECT_EQ(Warnings() - before, c.warns ? 1 : 0) << c.stored;
        EXPECT_EQ(platform::Saves::LoadInt("Probe", 0), c.stored) << "the stored value is left alone";
    }
    // A missing key gives the fallback 3, which differs from both bounds and so cannot be mistaken
    // for a clamped value.
    EXPECT_EQ(platform::Saves::LoadIntInRange("Absent", 3, 0, 10), 3);
}

TEST_F(BadSavedValuesTest, UpgradeLevelsOutsideTheTableReadAsTheNearestLevelWithOneWarning)
{
    Upgrade health;
    health.Type = UpgradeType::Health;
    // Three costs lead to four values, so levels 0 to 3 are valid: a stored 4 reads as level 3
    // with value 130.
    health.Costs = {10, 20, 30};
    health.Value = {100.0f, 110.0f, 120.0f, 130.0f};
    struct Case {
        int stored;
        int level;
        float value;
    };
    for (const Case& c : {Case{-4, 0, 100.0f}, Case{2, 2, 120.0f}, Case{3, 3, 130.0f}, Case{4, 3, 130.0f},
                          Case{INT_MAX, 3, 130.0f}, Case{INT_MIN, 0, 100.0f}}) {
        platform::Saves::SaveInt("Upgrade[Health]", c.stored);
        const int before = Warnings();
        EXPECT_EQ(health.CurrLevel(), c.level) << c.stored;
        EXPECT_FLOAT_EQ(health.CurrValue(), c.value) << c.stored;
        // A repeated read, there to show that the same stored value does not warn again.
        EXPECT_EQ(health.CurrLevel(), c.level) << c.stored;
        const bool bad = c.stored < 0 || c.stored > 3;
        EXPECT_EQ(Warnings() - before, bad ? 1 : 0) << "once per stored value, not per read: " << c.stored;
    }
}

TEST_F(BadSavedValuesTest, NegativeBalancesReadAsZero)
{
    // Saved before Initialize, which is when the balance is read.
    platform::Saves::SaveInt("CurrMoney", -250);
    CurrencyManager* manager = platform::GameObject::Create("Wallet")->AddComponent<CurrencyManager>();
    // The one default entry is the Money currency looked up below.
    manager->currencies.resize(1);
    const int before = Warnings();
    manager->Initialize();
    EXPECT_EQ(manager->GetCurrency(CurrencyType::Money).currValue, 0);
    EXPECT_EQ(Warnings() - before, 1);
}

} // namespace
