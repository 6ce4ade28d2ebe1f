// The bot in the assembled game scene: it plays a whole level through taps alone, steering the stick while
// the auto-aim fights, and the play screen shows what a player would see.

#include "bot/Bot.h"

#include "content/GameData.h"
#include "content/GameScene.h"
#include "flow/GameController.h"
#include "flow/LevelGenerator.h"
#include "platform/app/EngineServices.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "player/PlayerController.h"
#include "support/ContentScene.h"
#include "support/EngineFixture.h"
#include "ui/CanvasController.h"
#include "ui/DamageText.h"
#include "ui/HealthBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace platform;

using testsupport::ContentScene;

TEST_F(ContentScene, TheBotClearsTheFirstLevel)
{
    engine.RegisterScene(0, [] {
        game::BuildGameScene();
        GameObject::Create("Bot")->AddComponent<game::Bot>()->levelsToPlay = 1;
    });
    engine.BuildScene(0);
    auto* bot = engine.scene.FindObjectOfType<game::Bot>();
    ASSERT_NE(bot, nullptr);
    // The stick is part of the play screen: faded out and idle in the menu, steered by the bot in play.
    game::GameSceneHandles& ui = game::SceneHandles();
    ASSERT_TRUE(ui.joystick && ui.playerHpBar);
    game::CanvasController* canvas = game::GameController::instance->canvasController;
    const game::Layout* play = canvas->FindLayout(game::LayoutType::Gameplay);
    ASSERT_TRUE(play && !play->layoutParts.empty());
    CanvasGroup* stickGroup = ui.joystick->GetComponentInParent<CanvasGroup>();
    EXPECT_TRUE(std::any_of(play->layoutParts.begin(), play->layoutParts.end(),
                            [&](const game::LayoutPart& p) { return p.canvasGroup == stickGroup; }));
    EXPECT_EQ(game::GameController::instance->playerController->hpBar, ui.playerHpBar);
    EXPECT_NE(game::GameController::instance->playerController->targetMark, nullptr);
    bool steered = false, barShown = false, numberShown = false;
    for (int i = 0; i < 3000 && !bot->Done(); ++i) {
        Step(1);
        steered |= ui.joystick->IsHeld();
        for (Transform* c : canvas->indicatorCanvas->children()) {
            auto* rt = c->gameObject().GetComponent<RectTransform>();
            if (!c->gameObject().activeInHierarchy() || !rt || rt->IsHidden())
                continue;
            barShown |= c->gameObject().GetComponent<game::HpBar>() != nullptr;
            numberShown |= c->gameObject().GetComponent<game::DamageText>() != nullptr;
        }
    }
    EXPECT_TRUE(steered);
    EXPECT_TRUE(barShown);
    EXPECT_TRUE(numberShown);
    EXPECT_EQ(bot->LevelsFinished(), 1);
    EXPECT_FALSE(bot->Lost());
    ASSERT_NE(game::LevelGenerator::instance, nullptr);
    EXPECT_EQ(game::LevelGenerator::instance->CurLevel(), 1);
}

} // namespace
