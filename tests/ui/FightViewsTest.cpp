// The rules of the views over a fight: which damage numbers add up or stack, when the boss bar shows,
// where edge arrows go, and that numbers never land on each other on the canvas.

#include "UiShellFixture.h"

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"
#include "ui/BossBar.h"
#include "ui/DamageNumberStack.h"
#include "ui/DamageText.h"
#include "ui/EdgeArrows.h"

#include <vector>

using namespace platform;
using game::DamageNumberStack;
using game::LiveDamageNumber;

namespace {

const int kEnemyA = 1, kEnemyB = 2; // stand-ins for targets: only their addresses count

// MergeInto returns the index of the live number that takes the hit, or -1 when a new one is
// needed. The window runs from the time stored with the number and includes its end.
TEST(DamageNumberStack, AHitAddsToItsTargetsNumberOnlyWithinTheWindow)
{
    const Rect box{0, 0, 100, 60};
    // All four share one box, so owner and time alone decide. The entry without an owner is there
    // for the last case: at 1.96 it is just 0.01 s old, and comparing owners alone would match
    // null with null.
    const std::vector<LiveDamageNumber> live = {{&kEnemyA, 1.0f, box},  // 0: A's older number
                                                {&kEnemyA, 1.5f, box},  // 1: A's younger number
                                                {&kEnemyB, 1.9f, box},  // 2: B's
                                                {nullptr, 1.95f, box}}; // 3: nobody's
    struct Case {
        const char* name;
        const void* owner;
        float now;
        int expected;
    };
    const Case cases[] = {
        {"the youngest of the target's numbers takes it", &kEnemyA, 1.6f, 1},
        {"just inside the window", &kEnemyA, 1.5f + DamageNumberStack::kMergeWindow, 1},
        {"past the window: a number of its own", &kEnemyA, 1.5f + DamageNumberStack::kMergeWindow + 0.01f,
         -1},
        {"another target's number never takes it", &kEnemyB, 1.95f, 2},
        {"a target without a number", &kEnemyB + 1, 1.95f, -1},
        {"a hit for no one is never merged", nullptr, 1.96f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DamageNumberStack::MergeInto(live, c.owner, c.now), c.expected);
    }
}

// Rise answers in whole rows of the given height, here 60. Boxes that merely touch don't overlap,
// which is why a gap exactly one row high is usable.
TEST(DamageNumberStack, ANewNumberRisesClearOfEveryLiveOne)
{
    const Rect box{100, 100, 100, 60};
    struct Case {
        const char* name;
        std::vector<Rect> live;
        float expected;
    };
    // In the half-row case the live box spans y 130 to 190. The new one fails at 100 to 160 and
    // again at 160 to 220, and fits at 220, so it rises by 120 rather than by the 90 that would
    // just clear it.
    const Case cases[] = {
        {"nothing in the way", {}, 0.0f},
        {"beside, touching: stays", {{200, 100, 100, 60}}, 0.0f},
        {"on the same spot: one row up", {{100, 100, 100, 60}}, 60.0f},
        {"a column of two: over both", {{110, 100, 100, 60}, {90, 160, 100, 60}}, 120.0f},
        {"a gap a row high between two: into it", {{100, 100, 100, 60}, {100, 220, 100, 60}}, 60.0f},
        {"half a row up: clears it at the next row", {{100, 130, 100, 60}}, 120.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LiveDamageNumber> live;
        for (const Rect& r : c.live)
            live.push_back({nullptr, 0.0f, r});
        const float rise = DamageNumberStack::Rise(live, box, 60.0f);
        EXPECT_FLOAT_EQ(rise, c.expected);
        // Checks the outcome apart from the expected figures: once moved, the box must be clear of
        // all live ones.
        Rect moved = box;
        moved.y += rise;
        for (const LiveDamageNumber& n : live)
            EXPECT_FALSE(DamageNumberStack::Overlap(moved, n.box));
    }
}

// One rule object goes through all the frames and remembers whether the boss has been seen, so
// each row depends on those before it. Being seen lasts while the boss is off screen, but ends
// with a change of boss or when the level is over.
TEST(BossBarRule, ShowsFromTheBossFirstOnScreenUntilItDies)
{
    // The values are equal on purpose: bosses are told apart by address.
    const int boss = 0, nextBoss = 0;
    struct Frame {
        const char* name;
        const void* boss;
        bool onScreen, inLevel, covered;
        bool showing;
    };
    const Frame frames[] = {
        {"a level without a boss yet", nullptr, false, true, false, false},
        {"spawned far down the track", &boss, false, true, false, false},
        {"first on screen", &boss, true, true, false, true},
        {"gone off screen again: stays", &boss, false, true, false, true},
        {"dead (no living boss)", nullptr, false, true, false, false},
        {"another boss, not seen yet", &nextBoss, false, true, false, false},
        {"seen", &nextBoss, true, true, false, true},
        {"the lose panel covers play", &nextBoss, true, true, true, false},
        {"the level is over", &nextBoss, true, false, false, false},
        {"back in a level, the same boss has to be seen again", &nextBoss, false, true, false, false},
    };
    game::BossBarRule rule;
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(rule.Update(f.boss, f.onScreen, f.inLevel, f.covered), f.showing);
        EXPECT_EQ(rule.IsShowing(), f.showing);
    }
}

// The arrow sits where the line from the screen's middle meets a frame inset by the margin, here x
// 50 to 950 and y 50 to 1950. Angles are in degrees, with 0 to the right and 90 up.
TEST(EdgeArrow, PointsFromTheMiddleTowardAPointOutOfViewAndNoneInside)
{
    const Vector2 size{1000, 2000};
    const float margin = 50;
    struct Case {
        const char* name;
        Vector3 screen;
        bool arrow;
        Vector2 position;
        float angle;
    };
    // On the diagonal, (1500, 2000) lies (1000, 1000) from the middle (500, 1000). The side is
    // reached first, at 450 across, so the arrow lands at (950, 1450). A negative depth flips the
    // direction: (900, 1400) is (400, 400) from the middle, becomes (-400, -400) and lands at (50,
    // 550). With no direction at all, the arrow points down.
    const Case cases[] = {
        {"inside", {500, 1000, 10}, false, {}, 0},
        {"on the edge still counts as inside", {1000, 2000, 10}, false, {}, 0},
        {"off to the right", {1500, 1000, 10}, true, {950, 1000}, 0},
        {"off to the left", {-300, 1000, 10}, true, {50, 1000}, 180},
        {"below", {500, -700, 10}, true, {500, 50}, -90},
        {"above and right, along the diagonal", {1500, 2000, 10}, true, {950, 1450}, 45},
        {"behind the camera, mirrored: seen up-right means down-left",
         {900, 1400, -5},
         true,
         {50, 550},
         -135},
        {"behind, right in the middle of the mirror", {500, 1000, -5}, true, {500, 50}, -90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<game::EdgeArrowPlacement> p = game::PlaceEdgeArrow(c.screen, size, margin);
        ASSERT_EQ(p.has_value(), c.arrow);
        if (!p)
            continue;
        EXPECT_NEAR(p->position.x, c.position.x, 1e-3f);
        EXPECT_NEAR(p->position.y, c.position.y, 1e-3f);
        EXPECT_NEAR(p->angle, c.angle, 1e-3f);
    }
}

// The size and font size give the numbers a real extent, without which checking them for overlap
// would mean little.
void BuildNumber(GameObject& root)
{
    auto* rt = root.AddComponent<RectTransform>();
    rt->SetSizeDelta({240, 90});
    root.AddComponent<CanvasGroup>();
    Text* t = CreateUiObject("Value", rt)->gameObject().AddComponent<Text>();
    t->fontSize = 60;
    root.AddComponent<game::DamageText>();
}

// Sets up a controller that can show damage numbers. The camera gives world points a place on the
// screen, and the canvas and template are assigned before Initialize runs.
class DamageNumbersOnCanvas : public uitest::UiShellFixture {
protected:
    DamageNumbersOnCanvas()
    {
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 2, -6});
        cam->AddComponent<Camera>();
        controller->indicatorCanvas = &CreateUiObject("Indicators", root)->transform();
        controller->damageTextTemplate = &numberTemplate;
        controller->Initialize();
    }
    // Searches afresh on each call, because numbers leave the canvas as time passes. Older numbers
    // come first, which the test relies on when it takes index 0 for A's total.
    std::vector<game::DamageText*> Live()
    {
        std::vector<game::DamageText*> out;
        controller->indicatorCanvas->gameObject().GetComponentsInChildren<game::DamageText>(out);
        return out;
    }
    static std::string Shown(game::DamageText* n) { return n->GetComponentInChildren<Text>()->text(); }

    Template numberTemplate{"Number", BuildNumber};
};

// Follows one total from its first hit until after it has gone. The hits on A come 6 steps apart,
// close enough to merge, so five hits of 10 read 50.
TEST_F(DamageNumbersOnCanvas, QuickHitsOnOneTargetRiseAsOneTotalAndOtherNumbersNeverOverlap)
{
    const Vector3 point{0, 1, 0};
    // A stream of hits on A, every 0.1 s: one number, its total climbing.
    for (int i = 0; i < 5; ++i) {
        controller->ShowDamageDeal(game::DamageTextType::Damage, point, 10.0f, &kEnemyA);
        Step(6);
    }
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_EQ(Shown(Live()[0]), "50");
    // B stands at the same point: its own number, clear of A's; so are numbers for no one.
    controller->ShowDamageDeal(game::DamageTextType::Damage, point, 7.0f, &kEnemyB);
    // No target is passed for these two, so they may not merge with each other or with anything
    // else, and they bring the count to four.
    controller->ShowDamageDeal(game::DamageTextType::Damage, point, 1010.0f);
    controller->ShowDamageDeal(game::DamageTextType::Damage, point, 110.0f);
    Step(1); // the anchors place them
    std::vector<game::DamageText*> live = Live();
    ASSERT_EQ(live.size(), 4u);
    EXPECT_EQ(Shown(live[0]), "50");
    for (size_t i = 0; i < live.size(); ++i)
        for (size_t j = i + 1; j < live.size(); ++j)
            EXPECT_FALSE(DamageNumberStack::Overlap(live[i]->RestingBox(), live[j]->RestingBox()))
                << Shown(live[i]) << " over " << Shown(live[j]);
    // The total outlives the stream by its full 1.6 s, then A's next hit starts a new number.
    Step(90);
    // A's last hit was 6 + 1 + 90 = 97 steps ago, about 1.617 s, so its number has just left. The
    // other three are 91 steps old, about 1.517 s, and need the next 10 steps to pass 1.6 s.
    live = Live();
    ASSERT_EQ(live.size(), 3u);
    EXPECT_NE(Shown(live[0]), "50");
    Step(10);
    EXPECT_TRUE(Live().empty());
    // The new number reads 3 and not 53: a total that has left the canvas isn't picked up again.
    controller->ShowDamageDeal(game::DamageTextType::Damage, point, 3.0f, &kEnemyA);
    ASSERT_EQ(Live().size(), 1u);
    EXPECT_EQ(Shown(Live()[0]), "3");
}

} // namespace
