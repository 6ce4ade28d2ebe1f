/*
 * Drives a real game controller and canvas controller together through the engine's frame steps
 * and checks what the player would see: which screen is up, how opaque it is, and when the scene
 * reloads. State changes enter through the controller (start, death) and are read back from the
 * canvas, its layouts and the lose panel. The fixture's three pointers always refer to the latest
 * scene built, because a reload runs the same building code again. Waits are counted in frames of
 * 1/60 s, so each step count must outlast, or stop short of, the delay it tests.
 */
#include "flow/GameController.h"
#include "flow/GameTestKit.h"
#include "platform/audio/AudioManager.h"
#include "platform/core/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "ui/CanvasController.h"

using namespace game;

namespace {

class CanvasFlowTest : public gametest::GameFixture {
protected:
    CanvasFlowTest()
    {
        AppMetricaWrapper::SetLevelCount(1);
        BuildScene();
    }
    /// The scene: a game controller with a canvas of three fading screens and a lose panel.
    void BuildScene()
    {
        // Runs from the constructor and again from the registered scene, so it must reassign all
        // three members; otherwise the tests would go on using objects of the scene that was torn
        // down.
        controller = platform::GameObject::Create("Game")->AddComponent<GameController>();
        canvas = platform::GameObject::Create("Canvas")->AddComponent<CanvasController>();
        controller->canvasController = canvas;
        for (LayoutType type : {LayoutType::BoxOpen, LayoutType::Gameplay, LayoutType::Menu}) {
            Layout layout;
            layout.layoutType = type;
            platform::GameObject& panel = platform::CreateUiObject("Panel")->gameObject();
            layout.layoutParts.push_back(
                LayoutPart::Fading(panel.AddComponent<platform::CanvasGroup>(), 0.3f, 0.3f));
            canvas->layouts.push_back(std::move(layout));
        }
        losePanel = platform::CreateUiObject("Lose")->gameObject().AddComponent<platform::CanvasGroup>();
        canvas->losePanel = losePanel;
        canvas->defaultLayout = LayoutType::Menu;
    }
    // Works only for the three types given a layout above, since the lookup is used unchecked, and
    // reads the one fading part each has.
    float Alpha(LayoutType type) { return canvas->FindLayout(type)->layoutParts[0].canvasGroup->alpha; }

    GameController* controller = nullptr;
    CanvasController* canvas = nullptr;
    platform::CanvasGroup* losePanel = nullptr;
};

TEST_F(CanvasFlowTest, ScreensFollowTheGameState)
{
    int menuShows = 0;
    // Subscribed before the first Step, so a showing during start-up is counted too.
    canvas->FindLayout(LayoutType::Menu)->OnStartShowing.Add([&] { ++menuShows; });
    Step();
    EXPECT_EQ(canvas->CurrentLayout(), LayoutType::Menu);
    EXPECT_EQ(menuShows, 1); // the start-up's Menu state is the screen already shown
    EXPECT_FALSE(losePanel->gameObject().activeSelf());
    controller->ButtonStartGame();
    // 30 frames are 0.5 s, longer than the 0.3 s fades, so the alphas below are final values.
    Step(30);
    EXPECT_EQ(canvas->CurrentLayout(), LayoutType::Gameplay);
    EXPECT_NEAR(Alpha(LayoutType::Gameplay), 1.0f, 1e-4f);
    EXPECT_NEAR(Alpha(LayoutType::Menu), 0.0f, 1e-4f);
    EXPECT_FALSE(canvas->FindLayout(LayoutType::Gameplay)->IsAnimating());
    controller->OnDead();
    Step(30);
    EXPECT_TRUE(losePanel->gameObject().activeSelf());
    EXPECT_NEAR(losePanel->alpha, 1.0f, 1e-4f);
}

TEST_F(CanvasFlowTest, PreviousLayoutAlternatesAndRepeatsDoNothing)
{
    Step();
    canvas->ShowLayout(LayoutType::BoxOpen);
    EXPECT_EQ(canvas->PreviousLayout(), LayoutType::Menu);
    canvas->ShowLayout(static_cast<int>(LayoutType::BoxOpen)); // current already: nothing
    EXPECT_EQ(canvas->PreviousLayout(), LayoutType::Menu);
    canvas->ShowPreviousLayout();
    EXPECT_EQ(canvas->CurrentLayout(), LayoutType::Menu);
    // The first return made BoxOpen the previous screen, so a second call goes back to it instead
    // of further into the past.
    canvas->ShowPreviousLayout();
    EXPECT_EQ(canvas->CurrentLayout(), LayoutType::BoxOpen);
}

TEST_F(CanvasFlowTest, TheRestartReloadsTheSceneThreeTenthsOfASecondOfRealTimeAfterTheClick)
{
    int builds = 0;
    engine.RegisterScene(0, [&] {
        ++builds;
        BuildScene();
    });
    for (float timeScale : {1.0f, 0.0f}) {
        SCOPED_TRACE(timeScale);
        builds = 0;
        // Drops the clicks of the earlier pass, so the count below covers this pass alone.
        platform::AudioManager::Get().ClearRequests();
        Step();
        controller->ButtonStartGame();
        Step();
        controller->OnDead();
        Step(20);
        ASSERT_TRUE(losePanel->gameObject().activeSelf());
        platform::Time::SetTimeScale(timeScale); // a frozen game still restarts
        // Taken as a handle because the reload destroys the object and replaces the controller
        // pointer; the handle can still be asked afterwards.
        const platform::ObjectHandle before = controller->gameObject().handle();
        canvas->OnRestart();
        Step(6);
        // Comes 6 frames (0.1 s) in. Had it restarted the wait, the reload would fall at 0.4 s,
        // after the check at 20 frames (0.33 s); a second queued reload would show up in the 60
        // frames that follow.
        canvas->OnRestart(); // a second tap while the first waits changes nothing
        int clicks = 0;
        for (const platform::AudioRequest& r : platform::AudioManager::Get().Requests())
            clicks += r.name == "ClickButton" ? 1 : 0;
        EXPECT_EQ(clicks, 1);
        Step(11); // 0.28 s of real time since the first tap
        EXPECT_EQ(builds, 0);
        EXPECT_TRUE(platform::IsAlive(before));
        Step(3); // past 0.3 s: the scene is reloaded at the end of that frame
        EXPECT_EQ(builds, 1);
        EXPECT_FALSE(platform::IsAlive(before)); // the old scene went; BuildScene made a new one
        Step(60);
        EXPECT_EQ(builds, 1);                               // and only once
        EXPECT_FALSE(losePanel->gameObject().activeSelf()); // the fresh scene's panel is hidden
        platform::Time::SetTimeScale(1.0f);
    }
}

} // namespace
