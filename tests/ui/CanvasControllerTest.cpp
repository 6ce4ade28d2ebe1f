#include "ui/CanvasController.h"

#include "platform/app/EngineServices.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

// A menu screen with a button and a play screen holding the joystick, both under fading groups, as the
// game builds them.
class CanvasControllerTest : public testsupport::EngineFixture {
protected:
    CanvasControllerTest()
    {
        std::string err;
        EXPECT_TRUE(InstallEngineServices(engine, {}, err)) << err;
        engine.input.screenWidth = 1080;
        engine.input.screenHeight = 1920;
        UiSystem::Get().UpdateCanvases(1080, 1920);
        Canvas* canvas = CreateCanvas("Canvas");
        RectTransform* root = canvas->GetComponent<RectTransform>();
        controller = canvas->gameObject().AddComponent<game::CanvasController>();

        RectTransform* play = Screen(root, "Gameplay");
        stick = CreateJoystick(play, 0.6f, 320.0f);
        RectTransform* menu = Screen(root, "Menu");
        RectTransform* button = CreateUiObject("Start", menu);
        button->SetSizeDelta({400, 150});
        button->SetAnchoredPosition({0, 600}); // above the stick's touch area
        button->gameObject().AddComponent<Image>();
        button->gameObject().AddComponent<Button>()->onClick.Add([this] { ++clicks; });

        game::Layout menuLayout;
        menuLayout.layoutType = game::LayoutType::Menu;
        menuLayout.layoutParts.push_back(
            game::LayoutPart::Fading(menu->GetComponent<CanvasGroup>(), 0.3f, 0.3f));
        game::Layout playLayout;
        playLayout.layoutType = game::LayoutType::Gameplay;
        playLayout.layoutParts.push_back(
            game::LayoutPart::Fading(play->GetComponent<CanvasGroup>(), 0.3f, 0.2f, true));
        controller->layouts.push_back(std::move(menuLayout));
        controller->layouts.push_back(std::move(playLayout));
        controller->joystick = stick;
        controller->Initialize();
    }

    static RectTransform* Screen(RectTransform* root, const char* name)
    {
        RectTransform* rt = CreateUiObject(name, root);
        rt->Stretch();
        rt->gameObject().AddComponent<CanvasGroup>();
        return rt;
    }
    void Pointer(PointerPhase phase, Vector2 px)
    {
        engine.input.PushPointer({0, phase, px});
        Step();
    }

    static constexpr Vector2 kStick{540, 400};   ///< [Units: px] inside the stick's touch area
    static constexpr Vector2 kButton{540, 1560}; ///< [Units: px] the menu button's centre
    game::CanvasController* controller = nullptr;
    Joystick* stick = nullptr;
    int clicks = 0;
};

TEST_F(CanvasControllerTest, StickUnderThePlayScreenTakesAThumbFromTheFirstFrameOfTheFadeIn)
{
    Step();
    // In the menu the play screen is faded out and lets the pointer through: the stick stays idle.
    Pointer(PointerPhase::Down, kStick);
    Pointer(PointerPhase::Move, kStick + Vector2(80, 0));
    EXPECT_FALSE(stick->IsHeld());
    Pointer(PointerPhase::Up, kStick + Vector2(80, 0));

    // The thumb lands in the very frame the play screen starts fading in, and stays down.
    controller->ShowLayout(game::LayoutType::Gameplay);
    Pointer(PointerPhase::Down, kStick);
    Pointer(PointerPhase::Move, kStick + Vector2(80, 0));
    EXPECT_TRUE(stick->IsHeld());
    EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-3f);
    Pointer(PointerPhase::Up, kStick + Vector2(80, 0));

    // Hiding lets go at once: a thumb during the fade-out no longer reaches the stick.
    controller->ShowLayout(game::LayoutType::Menu);
    Pointer(PointerPhase::Down, kStick);
    EXPECT_FALSE(stick->IsHeld());
    Pointer(PointerPhase::Up, kStick);
}

TEST_F(CanvasControllerTest, ButtonsOfAScreenStillFadingInIgnoreTaps)
{
    controller->ShowLayout(game::LayoutType::Gameplay);
    Step(30);
    controller->ShowLayout(game::LayoutType::Menu);
    Pointer(PointerPhase::Down, kButton);
    Pointer(PointerPhase::Up, kButton);
    EXPECT_EQ(clicks, 0);
    Step(30); // past the 0.3 s fade
    Pointer(PointerPhase::Down, kButton);
    Pointer(PointerPhase::Up, kButton);
    EXPECT_EQ(clicks, 1);
}

TEST_F(CanvasControllerTest, JoystickSetActiveHidesAndReleasesTheStick)
{
    controller->ShowLayout(game::LayoutType::Gameplay);
    Pointer(PointerPhase::Down, kStick);
    Pointer(PointerPhase::Move, kStick + Vector2(0, 80));
    ASSERT_TRUE(stick->IsHeld());
    controller->JoystickSetActive(false);
    EXPECT_FALSE(stick->IsHeld());
    EXPECT_FALSE(stick->gameObject().activeSelf());
    controller->JoystickSetActive(true);
    Pointer(PointerPhase::Move, kStick + Vector2(0, 120)); // the same touch stays ignored
    EXPECT_FLOAT_EQ(stick->Vertical(), 0.0f);
    Pointer(PointerPhase::Up, kStick);
}

} // namespace
