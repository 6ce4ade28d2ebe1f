/*
 * Checks that the canvas shows the screen that fits the game state, and that a click on restart
 * reloads the scene after a short delay. The fixture wires a game controller to a canvas with
 * three fading layouts and a lose panel before the first Step, in which the start-up runs. The
 * tests then press buttons or call the canvas directly, step frames of a sixtieth of a second, and
 * read the current layout, the alphas and the panel's active flag.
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
        // A level count above zero opens the start gate at once; with a fresh count,
        // ButtonStartGame would be ignored for the first two seconds and the state would stay
        // Menu.
        AppMetricaWrapper::SetLevelCount(1);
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
    // Dereferences the result of FindLayout unchecked, so the type must be one of the layouts
    // added to the current canvas, with a canvas group in its first part.
    float Alpha(LayoutType type) { return canvas->FindLayout(type)->layoutParts[0].canvasGroup->alpha; }

    GameController* controller = nullptr;
    CanvasController* canvas = nullptr;
    platform::CanvasGroup* losePanel = nullptr;
};

TEST_F(CanvasFlowTest, ScreensFollowTheGameState)
{
    int menuShows = 0;
    // Subscribed before the first Step, or the show made during start-up would be missed and the
    // count would stay 0.
    canvas->FindLayout(LayoutType::Menu)->OnStartShowing.Add([&] { ++menuShows; });
    Step();
    EXPECT_EQ(canvas->CurrentLayout(), LayoutType::Menu);
    EXPECT_EQ(menuShows, 1); // the start-up's Menu state is the screen already shown
    EXPECT_FALSE(losePanel->gameObject().activeSelf());
    controller->ButtonStartGame();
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
    // If this repeat went through, the previous layout would become BoxOpen too and the way back
    // to Menu would be lost.
    canvas->ShowLayout(static_cast<int>(LayoutType::BoxOpen)); // current already: nothing
    EXPECT_EQ(canvas->PreviousLayout(), LayoutType::Menu);
    canvas->ShowPreviousLayout();
    EXPECT_EQ(canvas->CurrentLayout(), LayoutType::Menu);
    canvas->ShowPreviousLayout();
    EXPECT_EQ(canvas->CurrentLayout(), LayoutType::BoxOpen);
}

TEST_F(CanvasFlowTest, TheRestartReloadsTheSceneThreeTenthsOfASecondOfRealTimeAfterTheClick)
{
    for (float timeScale : {1.0f, 0.0f}) {
        SCOPED_TRACE(timeScale);
        int builds = 0;
        // The callback holds a reference to this pass's counter, so it has to be registered again
        // in each pass.
        engine.RegisterScene(0, [&] { ++builds; });
        platform::AudioManager::Get()->ClearRequests();
        Step();
        controller->ButtonStartGame();
        Step();
        controller->OnDead();
        Step(20);
        ASSERT_TRUE(losePanel->gameObject().activeSelf());
        platform::Time::SetTimeScale(timeScale); // a frozen game still restarts
        canvas->OnRestart();
        const auto& requests = platform::AudioManager::Get()->Requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().name, "ClickButton");
        // Seventeen steps stop just short of 0.3 s and three more go past it, which pins the delay
        // to within a few frames.
        Step(17); // 0.27 s of real time
        EXPECT_EQ(builds, 0);
        EXPECT_NE(GameController::instance, nullptr);
        Step(3); // past 0.3 s: the scene is reloaded at the end of that frame
        EXPECT_EQ(builds, 1);
        EXPECT_EQ(GameController::instance, nullptr); // this scene's controller went with it
        platform::Time::SetTimeScale(1.0f);

        // A fresh scene for the next case, as the reload would build it.
        controller = platform::GameObject::Create("Game")->AddComponent<GameController>();
        // The reload destroyed the old objects, so the fixture's pointers must be replaced before
        // the next pass uses them.
        canvas = platform::GameObject::Create("Canvas")->AddComponent<CanvasController>();
        controller->canvasController = canvas;
        Layout layout;
        layout.layoutType = LayoutType::Menu;
        layout.layoutParts.push_back(LayoutPart::Fading(
            platform::CreateUiObject("Panel")->gameObject().AddComponent<platform::CanvasGroup>(), 0.3f,
            0.3f));
        canvas->layouts.push_back(std::move(layout));
        losePanel = platform::CreateUiObject("Lose")->gameObject().AddComponent<platform::CanvasGroup>();
        canvas->losePanel = losePanel;
    }
}

} // namespace
