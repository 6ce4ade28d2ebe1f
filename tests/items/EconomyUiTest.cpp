/*
 * Tests the economy screens against a real wallet, saved values and progress, with the widgets
 * built in code on the first screen. Upgrade tests press a button and then compare money, save,
 * labels, sounds and analytics. Bar tests queue segments and step through their playing time, and
 * the experience bar builds on the same queue to report levels late. The counter test follows a
 * displayed amount through a change, and the last test checks income rounding without any scene.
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
    // Starts the image empty and of the filled type, so that a fill amount read later comes from
    // the code under test.
    platform::Image* FillImage(const char* name)
    {
        platform::RectTransform* rt = platform::CreateUiObject(name, screens[0]);
        auto* img = rt->gameObject().AddComponent<platform::Image>();
        img->type = platform::ImageType::Filled;
        img->SetFillAmount(0.0f);
        return img;
    }
    Bar* MakeBar(float speed)
    {
        auto* bar = screens[0]->gameObject().AddComponent<Bar>();
        bar->barIndicator = FillImage("Front");
        bar->additionalIndicator = FillImage("Back");
        // Despite its name this is the time in seconds for a whole bar: with 2, a segment covering
        // 0.2 of the bar takes 0.4 s.
        bar->additionalIndicatorSpeed = speed;
        return bar;
    }
    // Counts over the whole request log, which keeps earlier sounds, so a caller compares the
    // counts before and after an action.
    int Plays(std::string_view group) const
    {
        int n = 0;
        for (const auto& r : platform::AudioManager::Get().Requests())
            n += r.name == group;
        return n;
    }
};

TEST_F(EconomyUiTest, UpgradeButtonsSpendSaveReportAndStopAtTheMaximum)
{
    Upgrade damage;
    damage.Type = UpgradeType::Damage;
    damage.Costs = {10, 20, 30, 40, 50};
    damage.Value = {1.0f, 1.1f, 1.2f, 1.3f, 1.4f};
    progress->UpgradeConfig.upgrades = {damage};
    // Level 3 makes Costs[3] = 40 the next price, which the saved 40 coins just cover. Five
    // entries give levels 0 to 4, so this purchase reaches the maximum.
    platform::Saves::SaveInt("Upgrade[Damage]", 3);
    platform::Saves::SaveInt("CurrMoney", 40);
    auto* panel = screens[0]->gameObject().AddComponent<UpgradePanel>();
    UpgradePanelUI ui;
    ui.type = UpgradeType::Damage;
    for (int i = 0; i < 4; ++i)
        ui.indicators.push_back(FillImage("Indicator"));
    ui.costText = platform::CreateUiObject("Cost", screens[0])->gameObject().AddComponent<platform::Text>();
    // The panel gets a copy of the row, but its label and images are pointers, so the local ui
    // still shows what the panel changes.
    panel->_upgradeButtons.push_back(ui);
    const platform::Sprite bought{};
    panel->_upgradedIndicatorSprite = &bought;
    std::vector<std::string> heard;
    // The listener reads the level while the event is being raised, so the text "Damage saved 4"
    // also proves that the new level is stored before listeners hear of it.
    const platform::EventToken token = UpgradePanel::OnUpgradeEvent.Add([&](UpgradeType type) {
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

    // With 100 coins in hand, money cannot be what stops the next press; only the maximum level
    // can.
    wallet->AddCurrency(CurrencyType::Money, 100);
    const int clicks = Plays("ClickButton");
    panel->ButtonUpgrade(static_cast<int>(UpgradeType::Damage)); // at the maximum: only the click
    EXPECT_EQ(Plays("ClickButton"), clicks + 1);
    EXPECT_EQ(wallet->GetCurrency(CurrencyType::Money).currValue, 100);
    EXPECT_EQ(heard.size(), 1u);
    UpgradePanel::OnUpgradeEvent.Remove(token);
}

TEST_F(EconomyUiTest, NotEnoughMoneySaysSoAndBuysNothing)
{
    Upgrade health;
    health.Costs = {25, 50};
    health.Value = {100.0f, 120.0f};
    progress->UpgradeConfig.upgrades = {health};
    // 24 is one coin short of the first price of 25, the closest amount that must still be
    // refused.
    platform::Saves::SaveInt("CurrMoney", 24);
    auto* panel = screens[0]->gameObject().AddComponent<UpgradePanel>();
    UpgradePanelUI ui;
    ui.costText = platform::CreateUiObject("Cost", screens[0])->gameObject().AddComponent<platform::Text>();
    panel->_upgradeButtons.push_back(ui);
    Step(2);
    panel->ButtonUpgrade(0);
    EXPECT_EQ(messages, std::vector<std::string>{"not enough money."});
    EXPECT_EQ(wallet->GetCurrency(CurrencyType::Money).currValue, 24);
    // The default of -1 tells a key that was never written from a saved level 0.
    EXPECT_EQ(platform::Saves::LoadInt("Upgrade[Health]", -1), -1); // never written
    EXPECT_EQ(ui.costText->text(), "25");
}

TEST_F(EconomyUiTest, BarPlaysQueuedSegmentsAndRaisesLevelUpsInOrder)
{
    Bar* bar = MakeBar(2.0f);
    int levelUps = 0;
    bar->OnBarLevelUpEvent.Add([&] { ++levelUps; });
    bar->UpdateBar(80, 80, 100, true);
    Step(40); // the set segment holds the queue for no time at all (length 0)
    // 80 + 50 of 100: to the top, then 30 into the next level.
    bar->UpdateBar(80, 100, 100, false);
    // Two queued segments stand for one gain across a level: 80 to 100 lasts 0.2 x 2 = 0.4 s, then
    // 0 to 30 lasts 0.3 x 2 = 0.6 s. The front layer jumps to the end of the playing segment, and
    // the back layer catches up over time.
    bar->UpdateBar(0, 30, 100, false);
    EXPECT_FLOAT_EQ(bar->barIndicator->fillAmount(), 1.0f);
    EXPECT_EQ(bar->QueuedSegments(), 2);
    Step(12); // 0.2 s: halfway up the first segment (0.4 s)
    EXPECT_NEAR(bar->additionalIndicator->fillAmount(), 0.9f, 0.02f);
    EXPECT_EQ(levelUps, 0);
    // 12 + 13 steps make about 0.417 s, just past the first segment. The level-up is raised at
    // this change of segment, not when the segments were queued.
    Step(13); // past 0.4 s: level up, both layers start over
    EXPECT_EQ(levelUps, 1);
    EXPECT_FLOAT_EQ(bar->barIndicator->fillAmount(), 0.3f);
    EXPECT_LT(bar->additionalIndicator->fillAmount(), 0.1f);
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
    // The experience bar is given the slow back layer, the one whose fill moves with the queue.
    xp->barImage = xp->bar->additionalIndicator;
    int reached = 0;
    xp->OnReachedLevelUp.Add([&] { ++reached; });
    Step(3);
    EXPECT_EQ(xp->levelText->text(), "Lvl 0.");
    // The gain splits into 100 of 100, 150 of 150 and 20 toward the third level. The experience is
    // credited at once, but reached stays 0 until the bar has played the first segment.
    progress->AddExperience(100 + 150 + 20); // two levels and a bit: three segments
    EXPECT_EQ(xp->bar->QueuedSegments(), 3);
    EXPECT_EQ(reached, 0);
    Step(70); // the first segment is a whole bar at 1 s a bar
    EXPECT_EQ(reached, 1);
    // 130 steps are about 2.17 s, past the two whole bars of 1 s each. The remaining 20 points
    // fill only part of a bar and fit in the 30 steps after that.
    Step(60);
    EXPECT_EQ(reached, 2);
    EXPECT_EQ(xp->levelText->text(), "Lvl 2.");
    Step(30);
    EXPECT_EQ(xp->bar->QueuedSegments(), 0);
}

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
    // Only the range is checked, as the exact value halfway depends on the curve of the count.
    const int midway = counter->DisplayedValue();
    EXPECT_GT(midway, 250);
    EXPECT_LT(midway, 350);
    Step(30);
    EXPECT_EQ(text->text(), "350");
    counter->ValueChanged(0, 40, true); // set: shown as is, no count
    Step();
    EXPECT_EQ(text->text(), "40");
}

TEST(CurrencyPickupIncome, IncomeMultipliesACoinToTheNearestWholeCoin)
{
    struct Case {
        int value;
        float income;
        int credited;
    };
    // 5 x 1.5 = 7.5 goes up to 8 and 1 x 1.4 goes down to 1. An income below 1 never lowers a
    // coin: 10 x 0.5 stays 10 and 1 x 0.4 stays 1, while a value of 0 stays 0.
    const Case cases[] = {{5, 1.0f, 5}, {5, 1.2f, 6}, {5, 1.5f, 8}, {1, 1.4f, 1},
                          {1, 0.4f, 1}, {3, 2.0f, 6}, {0, 2.0f, 0}, {10, 0.5f, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(CurrencyPickup::IncomeValue(c.value, c.income), c.credited) << c.value << " x " << c.income;
}

} // namespace
