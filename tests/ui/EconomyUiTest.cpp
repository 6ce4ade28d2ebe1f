/*
 * Checks the money side of the UI: buying upgrades from a panel, showing their prices and effects,
 * playing queued bar segments, counting a balance and scaling a coin by income. The fixture tests
 * share its wallet, progress, saves and first screen. Where a test needs a starting balance or
 * level, it writes the save and the upgrade config first, then adds the component and calls Step,
 * so the component starts from that state. Sixty steps make one second, which is how step counts
 * turn into animation times.
 */
#include "ItemsKit.h"

#include "economy/Pickup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "ui/EconomyHud.h"
#include "ui/UpgradePanel.h"

using namespace game;
using platform::GameObject;

namespace {

class EconomyUiTest : public gametest::EconomyFixture {
protected:
    // The fill starts at zero, so a non-zero amount read later was put there by the code under
    // test.
    platform::Image* FillImage(const char* name)
    {
        platform::RectTransform* rt = platform::CreateUiObject(name, screens[0]);
        auto* img = rt->gameObject().AddComponent<platform::Image>();
        img->type = platform::ImageType::Filled;
        img->SetFillAmount(0.0f);
        return img;
    }
    // The speed is really a duration, in seconds for a whole bar, so a larger value plays slower:
    // at 2.0 a move from 0.8 to 1.0 takes 0.2 x 2.0 = 0.4 s.
    Bar* MakeBar(float speed)
    {
        auto* bar = screens[0]->gameObject().AddComponent<Bar>();
        bar->barIndicator = FillImage("Front");
        bar->additionalIndicator = FillImage("Back");
        bar->additionalIndicatorSpeed = speed;
        return bar;
    }
    // Counts over the whole recorded list, earlier taps included, so a caller has to compare with
    // a count taken just before the action.
    int Plays(std::string_view group) const
    {
        int n = 0;
        for (const auto& r : platform::AudioManager::Get().Requests())
            n += r.name == group;
        return n;
    }
};

// Five table entries mean levels 0 to 4. The save starts at level 3, whose price is Costs[3] = 40,
// so a single purchase reaches the maximum and the second tap has nothing left to buy.
TEST_F(EconomyUiTest, UpgradeButtonsSpendSaveReportAndStopAtTheMaximum)
{
    Upgrade damage;
    damage.Type = UpgradeType::Damage;
    damage.Costs = {10, 20, 30, 40, 50};
    damage.Value = {1.0f, 1.1f, 1.2f, 1.3f, 1.4f};
    progress->UpgradeConfig.upgrades = {damage};
    platform::Saves::SaveInt("Upgrade[Damage]", 3);
    platform::Saves::SaveInt("CurrMoney", 40);
    auto* panel = screens[0]->gameObject().AddComponent<UpgradePanel>();
    UpgradePanelUI ui;
    ui.type = UpgradeType::Damage;
    // One indicator fewer than there are levels, since level 0 lights none: level 3 lights indexes
    // 0 to 2, and level 4 adds index 3.
    for (int i = 0; i < 4; ++i)
        ui.indicators.push_back(FillImage("Indicator"));
    ui.costText = platform::CreateUiObject("Cost", screens[0])->gameObject().AddComponent<platform::Text>();
    // The panel gets a copy of ui, but the pointers in it lead to the same Text and Images, so the
    // checks can go on reading through the local.
    panel->_upgradeButtons.push_back(ui);
    const platform::Sprite bought{};
    panel->_upgradedIndicatorSprite = &bought;
    std::vector<std::string> heard;
    // Reading the level inside the listener pins the order: the new level must already be stored
    // when the event is raised. The local damage is a separate copy from the one in the config, so
    // it sees the purchase through the save.
    const platform::EventToken token = OnUpgradeEvent.Add([&](UpgradeType type) {
        heard.push_back(fmt::format("{} saved {}", UpgradeTypeName(type), damage.CurrLevel()));
    });
    Step(2);
    EXPECT_EQ(ui.costText->text(), "40");
    EXPECT_EQ(ui.indicators[2]->sprite, &bought); // bought in an earlier run
    EXPECT_NE(ui.indicators[3]->sprite, &bought);

    panel->ButtonUpgrade(static_cast<int>(UpgradeType::Damage)); // exactly the price
    EXPECT_EQ(wallet->GetCurrency(CurrencyType::Money).currValue, 0);
    EXPECT_EQ(damage.CurrLevel(), 4);
    EXPECT_EQ(ui.costText->text(), "max. ");
    EXPECT_EQ(ui.indicators[3]->sprite, &bought);
    EXPECT_EQ(heard, std::vector<std::string>{"Damage saved 4"});
    ASSERT_FALSE(sdk->events.empty());
    EXPECT_EQ(sdk->events.back().name, "buy_upgrade");
    EXPECT_EQ(gametest::RecordingAnalyticsSdk::Param(sdk->events.back(), "level"), "4");

    // 100 is more than any price in the table, so the refusal below comes from the maximum level
    // and not from the balance.
    wallet->AddCurrency(CurrencyType::Money, 100);
    const int clicks = Plays("ClickButton");
    panel->ButtonUpgrade(static_cast<int>(UpgradeType::Damage)); // at the maximum: only the click
    EXPECT_EQ(Plays("ClickButton"), clicks + 1);
    EXPECT_EQ(wallet->GetCurrency(CurrencyType::Money).currValue, 100);
    EXPECT_EQ(heard.size(), 1u);
    // The listener refers to locals of this test, so it has to go before they do.
    OnUpgradeEvent.Remove(token);
}

// The balance of 24 is one short of the first price, 25. The type is left at its default, which is
// the Health track with button index 0.
TEST_F(EconomyUiTest, NotEnoughMoneySaysSoAndBuysNothing)
{
    Upgrade health;
    health.Costs = {25, 50};
    health.Value = {100.0f, 120.0f};
    progress->UpgradeConfig.upgrades = {health};
    platform::Saves::SaveInt("CurrMoney", 24);
    auto* panel = screens[0]->gameObject().AddComponent<UpgradePanel>();
    UpgradePanelUI ui;
    ui.costText = platform::CreateUiObject("Cost", screens[0])->gameObject().AddComponent<platform::Text>();
    panel->_upgradeButtons.push_back(ui);
    Step(2);
    panel->ButtonUpgrade(0);
    EXPECT_EQ(messages, std::vector<std::string>{"not enough money."});
    EXPECT_EQ(wallet->GetCurrency(CurrencyType::Money).currValue, 24);
    // The fallback of -1 tells a missing key from a stored level 0.
    EXPECT_EQ(platform::Saves::LoadInt("Upgrade[Health]", -1), -1); // never written
    EXPECT_EQ(ui.costText->text(), "25");
}

TEST_F(EconomyUiTest, UpgradeCardsSayWhatTheNextLevelGivesAndTheLastWhatItHas)
{
    auto track = [](UpgradeType type, std::vector<float> values) {
        Upgrade u;
        u.Type = type;
        u.Value = std::move(values);
        // The number of levels comes from Costs, so it gets as many entries as Value; the price of
        // 10 has no effect on the text.
        u.Costs = std::vector<int>(u.Value.size(), 10);
        return u;
    };
    const Upgrade health = track(UpgradeType::Health, {100, 120, 145, 175, 210, 250});
    const Upgrade damage = track(UpgradeType::Damage, {1.0f, 1.15f, 1.3f, 1.5f, 1.75f, 2.0f});
    const Upgrade income = track(UpgradeType::Income, {1.0f, 1.2f, 1.4f, 1.6f, 1.8f, 2.0f});
    // These values separate rounding halves to even from rounding halves up: 100.5 becomes 100,
    // where rounding up would give 101, and 101.5 becomes 102.
    const Upgrade halves = track(UpgradeType::Health, {100.5f, 101.5f});
    // Four costs make level 3 the last, so level 2 still shows an arrow. Both sides of it read
    // past the two values and fall back to Value[1] = 1.25.
    Upgrade shortValues = track(UpgradeType::Damage, {1.0f, 1.25f});
    shortValues.Costs = {10, 20, 30, 40}; // bad data: fewer values than levels
    const struct {
        const char* name;
        const Upgrade& upgrade;
        int level;
        const char* expected;
    } cases[] = {
        {"health, first level", health, 0, "HP 100 \u2192 120"},
        {"health, the one before the last", health, 4, "HP 210 \u2192 250"},
        {"health, the last level", health, 5, "HP 250"},
        {"health in whole points, halves to even", halves, 0, "HP 100 \u2192 102"},
        {"health's last level rounded too", halves, 1, "HP 102"},
        {"damage keeps one decimal", damage, 0, "\u00d71.0 \u2192 \u00d71.15"},
        {"damage, trailing zero dropped", damage, 2, "\u00d71.3 \u2192 \u00d71.5"},
        {"damage, the last level", damage, 5, "\u00d72.0"},
        {"income", income, 1, "\u00d71.2 \u2192 \u00d71.4"},
        {"income, the last level", income, 5, "\u00d72.0"},
        {"values short of the levels: the last value", shortValues, 2, "\u00d71.25 \u2192 \u00d71.25"},
        {"a stored level past the table reads as its last", health, 9, "HP 250"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UpgradePanel::EffectText(c.upgrade, c.level), c.expected);
    }
}

// Walks one card through its states in order. Each block starts from the balance and level the
// previous one left, so the blocks can't be reordered: 24, then 25, 0 after buying, 50, and 0
// again at the last level.
TEST_F(EconomyUiTest, ACardLooksDisabledExactlyWhileTheBalanceCannotPayIt)
{
    Upgrade health;
    health.Costs = {25, 50, 0};
    health.Value = {100.0f, 120.0f, 145.0f};
    progress->UpgradeConfig.upgrades = {health};
    platform::Saves::SaveInt("CurrMoney", 24);
    auto* panel = screens[0]->gameObject().AddComponent<UpgradePanel>();
    UpgradePanelUI ui;
    auto text = [this](const char* name) {
        return platform::CreateUiObject(name, screens[0])->gameObject().AddComponent<platform::Text>();
    };
    ui.costText = text("Cost");
    ui.effectText = text("Effect");
    ui.back = platform::CreateUiObject("Back", screens[0])->gameObject().AddComponent<platform::Image>();
    ui.backColor = platform::Vector4(1, 0, 0, 1);
    panel->_upgradeButtons.push_back(ui);
    Step(2);
    struct Look {
        bool unaffordable;
        const char* effect;
        const char* cost;
    };
    // Compares the query, both colours and both texts together, so a card whose colours and answer
    // disagree fails. It takes no step itself: a caller that changed the wallet directly must Step
    // first.
    auto expectLook = [&](const Look& look) {
        EXPECT_EQ(panel->LooksUnaffordable(UpgradeType::Health), look.unaffordable);
        EXPECT_EQ(ui.back->color, look.unaffordable ? panel->unaffordableBackColor : ui.backColor);
        EXPECT_EQ(ui.costText->color, look.unaffordable ? panel->unaffordableCostColor : panel->costColor);
        EXPECT_EQ(ui.effectText->text(), look.effect);
        EXPECT_EQ(ui.costText->text(), look.cost);
    };
    {
        SCOPED_TRACE("one short of the price");
        expectLook({true, "HP 100 \u2192 120", "25"});
        panel->ButtonUpgrade(0); // a tap still answers
        EXPECT_EQ(messages, std::vector<std::string>{"not enough money."});
    }
    {
        SCOPED_TRACE("the balance reaches the price");
        wallet->AddCurrency(CurrencyType::Money, 1);
        Step();
        expectLook({false, "HP 100 \u2192 120", "25"});
    }
    {
        SCOPED_TRACE("bought: nothing left for the next price");
        // There is no Step between the purchase and the check, so ButtonUpgrade has to refresh the
        // card itself. Paying 25 leaves 0, which is below the next price of 50.
        panel->ButtonUpgrade(0);
        expectLook({true, "HP 120 \u2192 145", "50"});
    }
    {
        SCOPED_TRACE("bought up to the last level: nothing for sale, so not disabled");
        wallet->AddCurrency(CurrencyType::Money, 50);
        Step();
        expectLook({false, "HP 120 \u2192 145", "50"});
        panel->ButtonUpgrade(0);
        EXPECT_EQ(wallet->GetCurrency(CurrencyType::Money).currValue, 0);
        expectLook({false, "HP 145", "max. "});
    }
}

// The front image jumps to the end of the current segment at once, while the back image travels
// there over time. A level-up is raised when the back image gets to the top, not when the segment
// is queued.
TEST_F(EconomyUiTest, BarPlaysQueuedSegmentsAndRaisesLevelUpsInOrder)
{
    Bar* bar = MakeBar(2.0f);
    int levelUps = 0;
    bar->OnBarLevelUpEvent.Add([&] { ++levelUps; });
    bar->UpdateBar(80, 80, 100, true);
    Step(40); // the set segment holds the queue for no time at all (length 0)
    // 80 + 50 of 100: to the top, then 30 into the next level.
    bar->UpdateBar(80, 100, 100, false);
    bar->UpdateBar(0, 30, 100, false);
    EXPECT_FLOAT_EQ(bar->barIndicator->fillAmount(), 1.0f);
    // The segment being played counts as queued until it ends.
    EXPECT_EQ(bar->QueuedSegments(), 2);
    Step(12); // 0.2 s: halfway up the first segment (0.4 s)
    EXPECT_NEAR(bar->additionalIndicator->fillAmount(), 0.9f, 0.02f);
    EXPECT_EQ(levelUps, 0);
    // 12 + 13 steps are about 0.417 s. The front image now shows the second segment's end, 0.3,
    // and the back image has barely left zero.
    Step(13); // past 0.4 s: level up, both layers start over
    EXPECT_EQ(levelUps, 1);
    EXPECT_FLOAT_EQ(bar->barIndicator->fillAmount(), 0.3f);
    EXPECT_LT(bar->additionalIndicator->fillAmount(), 0.1f);
    // 40 steps are about 0.667 s, enough for 0.3 x 2.0 = 0.6 s. This segment stops short of the
    // top, so the level-up count stays at 1.
    Step(40); // the second segment takes 0.6 s
    EXPECT_EQ(bar->QueuedSegments(), 0);
    EXPECT_NEAR(bar->additionalIndicator->fillAmount(), 0.3f, 1e-4f);
    EXPECT_EQ(levelUps, 1);
}

TEST_F(EconomyUiTest, ExperienceBarReportsEachLevelWhenTheBarReachesIt)
{
    auto* xp = screens[0]->gameObject().AddComponent<ExperienceBar>();
    xp->bar = MakeBar(1.0f);
    xp->levelText =
        platform::CreateUiObject("Level", screens[0])->gameObject().AddComponent<platform::Text>();
    xp->barImage = xp->bar->additionalIndicator;
    int reached = 0;
    xp->OnReachedLevelUp.Add([&] { ++reached; });
    Step(3);
    EXPECT_EQ(xp->levelText->text(), "Lvl 0.");
    // The first level takes 100 and the second 150, which leaves 20: two whole bars and a
    // remainder. The levels are gained at once, but they are reported as the bar arrives.
    progress->AddExperience(100 + 150 + 20); // two levels and a bit: three segments
    EXPECT_EQ(xp->bar->QueuedSegments(), 3);
    EXPECT_EQ(reached, 0);
    Step(70); // the first segment is a whole bar at 1 s a bar
    EXPECT_EQ(reached, 1);
    // 130 steps since the gain are about 2.17 s, past the end of the second whole bar at 2 s.
    Step(60);
    EXPECT_EQ(reached, 2);
    EXPECT_EQ(xp->levelText->text(), "Lvl 2.");
    Step(30);
    EXPECT_EQ(xp->bar->QueuedSegments(), 0);
}

// A change made through the wallet is counted up over several frames, so the test looks at the
// value midway and again after 45 steps, or 0.75 s, when it must have arrived.
TEST_F(EconomyUiTest, CurrencyCounterCountsToEachChange)
{
    platform::Saves::SaveInt("CurrMoney", 250);
    platform::RectTransform* rt = platform::CreateUiObject("Counter", screens[0]);
    auto* counter = rt->gameObject().AddComponent<CurrencyCounter>();
    auto* text = platform::CreateUiObject("Text", rt)->gameObject().AddComponent<platform::Text>();
    Step(3);
    EXPECT_EQ(text->text(), "250");
    wallet->AddCurrency(CurrencyType::Money, 100);
    Step(15); // a quarter of a second: on the way
    const int midway = counter->DisplayedValue();
    EXPECT_GT(midway, 250);
    EXPECT_LT(midway, 350);
    Step(30);
    EXPECT_EQ(text->text(), "350");
    counter->ValueChanged(0, 40, true); // set: shown as is, no count
    Step();
    EXPECT_EQ(text->text(), "40");
}

// Products round to the nearest whole coin: 5 x 1.5 = 7.5 gives 8, and 1 x 1.4 gives 1. An income
// below 1 takes nothing away, so 10 x 0.5 still credits 10 and 1 x 0.4 credits 1, while a value of
// 0 stays 0.
TEST(CurrencyPickupIncome, IncomeMultipliesACoinToTheNearestWholeCoin)
{
    struct Case {
        int value;
        float income;
        int credited;
    };
    const Case cases[] = {{5, 1.0f, 5}, {5, 1.2f, 6}, {5, 1.5f, 8}, {1, 1.4f, 1},
                          {1, 0.4f, 1}, {3, 2.0f, 6}, {0, 2.0f, 0}, {10, 0.5f, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(CurrencyPickup::IncomeValue(c.value, c.income), c.credited) << c.value << " x " << c.income;
}

} // namespace
