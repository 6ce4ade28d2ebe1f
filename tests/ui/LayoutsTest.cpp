/*
 * Exercises how the canvas controller switches screens and how layout animations behave when they
 * are finished, interrupted, replayed or shared. The controller tests fill its layouts before
 * calling Initialize, which force-hides the other screens and shows the default one. ShowLayout
 * and ShowPreviousLayout then start the fades, and Step moves time on in frames of 1/60 s. A
 * tween's first step moves it by 0, so n steps cover (n - 1)/60 s; several step counts below are
 * picked to land just before or after an end.
 */
#include "UiShellFixture.h"

#include "platform/core/GameObject.h"
#include "ui/LayoutAnimation.h"

using namespace platform;
using game::Layout;
using game::LayoutType;

namespace {

class LayoutsTest : public uitest::UiShellFixture {
protected:
    /// Menu (default), BoxOpen and Inventory fading screens, with their start events counted.
    void ThreeScreens()
    {
        for (LayoutType t : {LayoutType::Menu, LayoutType::BoxOpen, LayoutType::Inventory})
            AddFadingScreen(t);
        controller->defaultLayout = LayoutType::Menu;
        // The handlers capture the type's number by value, not a reference to the layout, and are
        // added before Initialize so that its forced hides and first show are counted too.
        for (Layout& l : controller->layouts) {
            const int i = static_cast<int>(l.layoutType);
            l.OnStartShowing.Add([this, i] { ++shows[i]; });
            l.OnStartHiding.Add([this, i] { ++hides[i]; });
        }
    }
    int Shows(LayoutType t) const { return shows[static_cast<int>(t)]; }
    int Hides(LayoutType t) const { return hides[static_cast<int>(t)]; }

    // Indexed by the numeric value of LayoutType, so each type counted here needs a value from 0
    // to 3.
    int shows[4] = {};
    int hides[4] = {};
};

TEST_F(LayoutsTest, InitialisationForceHidesEveryOtherScreenOnceAndShowsTheDefault)
{
    ThreeScreens();
    // Panels start visible, as a designer leaves them in the scene.
    controller->Initialize();
    EXPECT_EQ(controller->CurrentLayout(), LayoutType::Menu);
    EXPECT_EQ(controller->PreviousLayout(), LayoutType::None);
    EXPECT_EQ(Shows(LayoutType::Menu), 1);
    EXPECT_EQ(Hides(LayoutType::Menu), 0);
    for (LayoutType t : {LayoutType::BoxOpen, LayoutType::Inventory}) {
        SCOPED_TRACE(static_cast<int>(t));
        EXPECT_EQ(Hides(t), 1);
        EXPECT_EQ(Shows(t), 0);
        // No Step has run yet, so the forced hide must have set alpha and raycast blocking at once
        // instead of through a fade.
        const CanvasGroup* g = controller->FindLayout(t)->layoutParts[0].canvasGroup;
        EXPECT_EQ(g->alpha, 0.0f);
        EXPECT_FALSE(g->blocksRaycasts);
        EXPECT_TRUE(g->gameObject().activeSelf()); // a forced hide leaves the active flag alone
        EXPECT_FALSE(controller->FindLayout(t)->IsAnimating());
    }
    // 30 steps cover 29/60 s, about 0.48 s, which outlasts the fixture's default fade of 0.3 s.
    Step(30);
    EXPECT_NEAR(Alpha(LayoutType::Menu), 1.0f, 1e-5f);
    EXPECT_TRUE(controller->FindLayout(LayoutType::Menu)->layoutParts[0].canvasGroup->blocksRaycasts);
}

TEST_F(LayoutsTest, SwitchingToTheCurrentScreenDoesNothing)
{
    ThreeScreens();
    controller->Initialize();
    controller->ShowLayout(LayoutType::BoxOpen);
    Step(30);
    // Taken after the fades have settled, so a repeated request that started anything would show
    // up as a changed counter or tween count. The request is then made through both overloads, by
    // enum and by number.
    const int menuHides = Hides(LayoutType::Menu), boxShows = Shows(LayoutType::BoxOpen);
    const int tweens = Tweens::Get().ActiveCount();
    controller->ShowLayout(LayoutType::BoxOpen);
    controller->ShowLayout(static_cast<int>(LayoutType::BoxOpen));
    EXPECT_EQ(Shows(LayoutType::BoxOpen), boxShows);
    // This one hide is the forced one from Initialize.
    EXPECT_EQ(Hides(LayoutType::BoxOpen), 1);
    EXPECT_EQ(Hides(LayoutType::Menu), menuHides);
    EXPECT_EQ(Tweens::Get().ActiveCount(), tweens);
    EXPECT_FALSE(controller->FindLayout(LayoutType::BoxOpen)->IsAnimating());
    EXPECT_EQ(controller->PreviousLayout(), LayoutType::Menu);
}

TEST_F(LayoutsTest, ThePreviousScreenAlternatesWithTheCurrentOne)
{
    ThreeScreens();
    controller->Initialize();
    controller->ShowLayout(LayoutType::BoxOpen);
    const LayoutType expected[] = {LayoutType::Menu, LayoutType::BoxOpen, LayoutType::Menu,
                                   LayoutType::BoxOpen};
    // Each call swaps the current and previous types. Two frames are far shorter than the 0.3 s
    // fade, so each switch arrives while the fades of the one before are still running.
    for (LayoutType e : expected) {
        controller->ShowPreviousLayout();
        EXPECT_EQ(controller->CurrentLayout(), e);
        Step(2);
    }
    EXPECT_EQ(Shows(LayoutType::Menu), 3); // initial show + two switches back
    // One show from the explicit ShowLayout, plus the second and fourth switches of the loop.
    EXPECT_EQ(Shows(LayoutType::BoxOpen), 3);
    EXPECT_EQ(Shows(LayoutType::Inventory), 0);
    Step(30);
    EXPECT_NEAR(Alpha(LayoutType::BoxOpen), 1.0f, 1e-5f);
    EXPECT_NEAR(Alpha(LayoutType::Menu), 0.0f, 1e-5f);
}

TEST_F(LayoutsTest, ASwitchToAScreenWithoutALayoutHidesTheOldOneAndShowsNothing)
{
    ThreeScreens();
    controller->Initialize();
    controller->ShowLayout(LayoutType::Gameplay); // no layout of that type
    Step(30);
    EXPECT_EQ(controller->CurrentLayout(), LayoutType::Gameplay);
    EXPECT_NEAR(Alpha(LayoutType::Menu), 0.0f, 1e-5f);
    // Gameplay became the current type even without a layout, so Menu was recorded as the previous
    // one and can be brought back.
    controller->ShowPreviousLayout();
    Step(30);
    EXPECT_NEAR(Alpha(LayoutType::Menu), 1.0f, 1e-5f);
}

// Interrupts a fade-out halfway and shows the same screen again, once for each endThanKill value.
// Without the flag the stop leaves alpha where it stood and the hide's completion event does not
// fire; with it the hide is first taken to its end, which fires the event and leaves alpha at 0.
TEST_F(LayoutsTest, ShowingWhileHidingStopsThePartsFirst)
{
    struct Case {
        bool endThanKill;
        float alphaRightAfterShow; ///< before the fade-in's first step
    };
    const Case cases[] = {
        {false, 0.25f}, // the fade-in starts from where the fade-out stood (OutQuad at half time)
        {true, 0.0f},   // the stop first ran the fade-out to its end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endThanKill);
        controller->layouts.clear();
        auto show = std::make_shared<game::LayoutAnimationDefaultShow>();
        show->duration = 0.6f;
        show->endThanKill = c.endThanKill;
        auto hide = std::make_shared<game::LayoutAnimationDefaultHide>();
        hide->duration = 0.6f;
        hide->endThanKill = c.endThanKill;
        Layout layout;
        layout.layoutType = LayoutType::Menu;
        game::LayoutPart part;
        part.canvasGroup = Panel("Panel");
        part.showAnimation = show;
        part.hideAnimation = hide;
        layout.layoutParts.push_back(std::move(part));
        controller->layouts.push_back(std::move(layout));
        AddFadingScreen(LayoutType::BoxOpen);
        controller->defaultLayout = LayoutType::Menu;
        controller->Initialize();
        // Bound only after both screens are in the list, so that no later push_back can invalidate
        // the reference.
        Layout& menu = *controller->FindLayout(LayoutType::Menu);
        int hideEnds = 0;
        // The handler goes on the part's own copy, because that is the object that plays; the
        // shared asset is not played.
        menu.layoutParts[0].HideCopy()->OnCompleteEvent.Add([&] { ++hideEnds; });
        Step(40); // shown
        ASSERT_FALSE(menu.IsAnimating());

        controller->ShowLayout(LayoutType::BoxOpen);
        Step(19); // 0.3 s of the 0.6 s fade-out (the first step of a tween moves it by 0)
        ASSERT_TRUE(menu.IsAnimating());
        // Half of the duration gives an OutQuad progress of 1 - 0.5 * 0.5 = 0.75, so alpha has
        // fallen from 1 to 0.25.
        ASSERT_NEAR(Alpha(LayoutType::Menu), 0.25f, 0.01f);
        controller->ShowPreviousLayout();
        EXPECT_EQ(hideEnds, c.endThanKill ? 1 : 0);
        EXPECT_NEAR(Alpha(LayoutType::Menu), c.alphaRightAfterShow, 0.01f);
        EXPECT_TRUE(menu.IsAnimating());
        EXPECT_FALSE(menu.layoutParts[0].canvasGroup->blocksRaycasts);
        // The hide that was stopped counts for nothing: the show alone ends the animation, after its whole
        // 0.6 s wherever it started from.
        Step(36);
        // 36 steps cover 35/60 s, about 0.583 s and still short of 0.6 s; two more reach 37/60 s,
        // about 0.617 s, and the show is over.
        EXPECT_TRUE(menu.IsAnimating());
        Step(2);
        EXPECT_FALSE(menu.IsAnimating());
        EXPECT_NEAR(Alpha(LayoutType::Menu), 1.0f, 1e-5f);
        EXPECT_TRUE(menu.layoutParts[0].canvasGroup->blocksRaycasts);
        GameObject::Destroy(&menu.layoutParts[0].canvasGroup->gameObject());
        Step();
    }
}

// Play starts the panel at its current position plus the offset and slides it back to that
// position. Stopped at -100 without endThanKill, the replay therefore runs from -500 to -100 and
// settles there. With endThanKill the stop first moves the panel to 0, so the replay again runs
// from -400 to 0.
TEST_F(LayoutsTest, ASlideReplayedMidwayShiftsItsRestingPlaceOnlyWithoutEndThanKill)
{
    struct Case {
        bool endThanKill;
        float restingY; ///< [Units: canvas units] where the panel settles after the replay
    };
    // The slide starts 400 below; stopped at half time (OutQuad: 75 % of the way), 100 are left to travel.
    const Case cases[] = {{false, -100.0f}, {true, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endThanKill);
        CanvasGroup* group = Panel("Sliding");
        game::LayoutAnimationMoveShow asset;
        asset.duration = 0.4f;
        asset.offset = {0.0f, -400.0f, 0.0f};
        asset.endThanKill = c.endThanKill;
        std::unique_ptr<game::LayoutAnimation> slide = asset.Clone();
        slide->Initialize(group);
        int ends = 0;
        slide->OnCompleteEvent.Add([&] { ++ends; });
        // Cleared beforehand so that the check after Play proves the slide makes the panel opaque
        // at once, with no fade.
        group->alpha = 0.0f;
        slide->Play();
        EXPECT_EQ(group->alpha, 1.0f);
        EXPECT_FALSE(group->blocksRaycasts);
        EXPECT_NEAR(group->transform().localPosition().y, -400.0f, 1e-3f);
        Step(13); // 0.2 s
        EXPECT_LT(group->transform().localPosition().y, -1.0f);
        slide->Stop();
        slide->Play();
        Step(40);
        EXPECT_NEAR(group->transform().localPosition().y, c.restingY, 0.5f);
        EXPECT_TRUE(group->blocksRaycasts);
        // With endThanKill the stop completes the first run and the replay completes the second;
        // without it only the replay reports an end.
        EXPECT_EQ(ends, c.endThanKill ? 2 : 1);
        GameObject::Destroy(&group->gameObject());
        Step();
    }
}

// A layout's animation ends when its parts have reported completion. With no parts nothing ever
// reports, so the flag set by showing is still set a second later, and hiding the layout does not
// clear it either.
TEST_F(LayoutsTest, ALayoutWithoutPartsBecomesAnimatingAndStaysSo)
{
    Layout empty;
    empty.layoutType = LayoutType::Inventory;
    controller->layouts.push_back(std::move(empty));
    AddFadingScreen(LayoutType::Menu);
    controller->Initialize();
    controller->ShowLayout(LayoutType::Inventory);
    Step(60);
    EXPECT_TRUE(controller->FindLayout(LayoutType::Inventory)->IsAnimating());
    controller->ShowLayout(LayoutType::Menu);
    Step(60);
    EXPECT_TRUE(controller->FindLayout(LayoutType::Inventory)->IsAnimating());
}

// Two parts share one show asset and one hide asset. Binding has to happen on a copy for each
// part, since an animation holds a single canvasGroup and the second part would otherwise replace
// the first.
TEST_F(LayoutsTest, EachPartPlaysItsOwnCopyOfASharedAsset)
{
    auto fade = std::make_shared<game::LayoutAnimationDefaultShow>();
    fade->duration = 0.3f;
    auto out = std::make_shared<game::LayoutAnimationDefaultHide>();
    out->duration = 0.3f;
    Layout layout;
    layout.layoutType = LayoutType::Menu;
    for (const char* name : {"A", "B"}) {
        game::LayoutPart p;
        p.canvasGroup = Panel(name);
        p.showAnimation = fade;
        p.hideAnimation = out;
        layout.layoutParts.push_back(std::move(p));
    }
    controller->layouts.push_back(std::move(layout));
    controller->Initialize();
    Layout& menu = *controller->FindLayout(LayoutType::Menu);
    EXPECT_EQ(fade->canvasGroup, nullptr); // the asset itself is never bound or played
    EXPECT_EQ(menu.layoutParts[0].ShowCopy()->canvasGroup, menu.layoutParts[0].canvasGroup);
    EXPECT_EQ(menu.layoutParts[1].ShowCopy()->canvasGroup, menu.layoutParts[1].canvasGroup);
    Step(15);
    // 15 steps cover 14/60 s, about 0.23 s of the 0.3 s fade; ten more bring it to 0.4 s, past the
    // end.
    EXPECT_TRUE(menu.IsAnimating());
    Step(10);
    EXPECT_FALSE(menu.IsAnimating()); // both parts counted once each
    EXPECT_NEAR(menu.layoutParts[1].canvasGroup->alpha, 1.0f, 1e-5f);
}

} // namespace
