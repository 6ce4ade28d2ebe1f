/*
 * Feeds health changes to a bar made of a fill, a trailing image and a text, and checks that the
 * fill jumps at once while the trail drains after it, one hit at a time. The fixture wires the
 * parts into the bar; tests then pass UpdateBar the maximum, the old and the new health, and call
 * Step to let the drains run.
 */
#include "ui/HealthBar.h"

#include "ai/AiTestSupport.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace aitest;

class HealthBarTest : public AiFixture {
protected:
    HealthBarTest()
    {
        platform::RectTransform* root = platform::CreateUiObject("Bar");
        fill = platform::CreateUiObject("Fill", root)->gameObject().AddComponent<platform::Image>();
        trail = platform::CreateUiObject("Trail", root)->gameObject().AddComponent<platform::Image>();
        text = platform::CreateUiObject("Text", root)->gameObject().AddComponent<platform::Text>();
        bar = root->gameObject().AddComponent<game::HpBar>();
        bar->hpBarValue = fill;
        bar->damageIndicator = trail;
        bar->hpText = text;
    }
    game::HpBar* bar = nullptr;
    platform::Image* fill = nullptr;
    platform::Image* trail = nullptr;
    platform::Text* text = nullptr;
};

TEST_F(HealthBarTest, QuickHitsDrainOneAfterAnotherAndEndLevelWithTheBar)
{
    // Equal old and new health leaves no drain behind, so the count of three below comes from the
    // three hits alone.
    bar->UpdateBar(100.0f, 100.0f, 100.0f);
    bar->UpdateBar(100.0f, 100.0f, 90.0f);
    bar->UpdateBar(100.0f, 90.0f, 80.0f);
    bar->UpdateBar(100.0f, 80.0f, 70.0f);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.7f);
    EXPECT_EQ(bar->QueuedDrains(), 3);
    Step(6); // 0.1 s: halfway through the first 0.2 s drain, nothing of the others yet
    // Each hit is worth 0.1 of the bar, so half of the first drain leaves the trail at 1.0 - 0.05
    // = 0.95.
    EXPECT_NEAR(trail->fillAmount(), 0.95f, 0.02f);
    Step(12); // 0.3 s: the second drain is halfway
    EXPECT_EQ(bar->QueuedDrains(), 2);
    EXPECT_NEAR(trail->fillAmount(), 0.85f, 0.02f);
    // 48 frames in all, 0.8 s, is past the 0.6 s that three drains take.
    Step(30);
    EXPECT_EQ(bar->QueuedDrains(), 0);
    EXPECT_FLOAT_EQ(trail->fillAmount(), 0.7f);
}

TEST_F(HealthBarTest, AHealSnapsTheIndicatorAndTheTextRoundsHalfToEven)
{
    bar->UpdateBar(100.0f, 100.0f, 50.0f);
    Step(3);
    // The heal arrives with the drain towards 0.5 still running and has to cancel it.
    bar->UpdateBar(100.0f, 50.0f, 60.0f);
    EXPECT_EQ(bar->QueuedDrains(), 0);
    EXPECT_FLOAT_EQ(trail->fillAmount(), 0.6f);
    // A second later the trail must still be at 0.6; a drain left alive would have moved it.
    Step(60);
    EXPECT_FLOAT_EQ(trail->fillAmount(), 0.6f);

    struct Case {
        float hp;
        const char* shown;
    };
    const Case cases[] = {{12.5f, "12"}, {13.5f, "14"}, {0.0f, "0"}};
    for (const Case& c : cases) {
        bar->UpdateBar(100.0f, c.hp, c.hp);
        EXPECT_EQ(text->text(), c.shown);
    }
}

TEST_F(HealthBarTest, ABarWithoutATargetStaysPut)
{
    bar->transform().SetPosition({0.0f, 0.0f, -100.0f});
    Step(5);
    EXPECT_FLOAT_EQ(bar->transform().position().z, -100.0f);
}
