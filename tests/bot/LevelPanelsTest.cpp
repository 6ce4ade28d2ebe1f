// The panels between play and the menu in the assembled game scene, played by the bot and by taps and the
// back key: a won level's results come between the finish and the menu without moving its analytics or
// saves, and the pause stops the level and lets it go on exactly where it stood.

#include "bot/Bot.h"

#include "ai/AICharacter.h"
#include "content/GameData.h"
#include "content/GameScene.h"
#include "economy/CurrencyManager.h"
#include "flow/GameController.h"
#include "flow/LevelGenerator.h"
#include "platform/app/EngineServices.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/save/SaveStore.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/ui/Button.h"
#include "player/PlayerController.h"
#include "support/EngineFixture.h"
#include "ui/CanvasController.h"
#include "ui/LevelCompletePanel.h"
#include "ui/PausePanel.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace platform;
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

class LevelPanels : public testsupport::EngineFixture {
protected:
    LevelPanels()
    {
        std::string pattern = (fs::temp_directory_path() / "fp-panels-XXXXXX").string();
        dir = mkdtemp(pattern.data()) ? pattern : std::string();
        std::string error;
        EXPECT_TRUE(InstallEngineServices(engine, {dir}, error)) << error;
        EXPECT_TRUE(game::LoadGameData(error)) << error;
        game::ApplyPhysicsData(game::Data().physics);
    }
    ~LevelPanels() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    game::Bot* Build(int resultsDelayFrames)
    {
        engine.RegisterScene(0, [resultsDelayFrames] {
            game::BuildGameScene();
            auto* bot = GameObject::Create("Bot")->AddComponent<game::Bot>();
            bot->levelsToPlay = 2;
            bot->resultsDelayFrames = resultsDelayFrames;
        });
        engine.BuildScene(0);
        return engine.scene.FindObjectOfType<game::Bot>();
    }
    /// The names of the analytics events written so far, with "level_finish" carrying its result.
    std::vector<std::string> Events() const
    {
        Analytics::Flush();
        std::vector<std::string> out;
        std::ifstream in(dir + "/analytics.jsonl");
        for (std::string line; std::getline(in, line);) {
            const Json j = Json::parse(line);
            std::string e = j.at("event").get<std::string>();
            if (e == "level_finish")
                e += " " + j.at("params").at("result").get<std::string>();
            out.push_back(e);
        }
        return out;
    }
    void Tap(const Button* button)
    {
        ASSERT_NE(button, nullptr);
        const Vector3 at = button->transform().position();
        engine.input.PushPointer({1, PointerPhase::Down, {at.x, at.y}});
        engine.input.PushPointer({1, PointerPhase::Up, {at.x, at.y}});
    }
    void PressBack()
    {
        engine.input.SetKey(Key::Escape, true);
        Step(1);
        engine.input.SetKey(Key::Escape, false);
        Step(1);
    }
    static game::GameController& Game() { return *game::GameController::instance; }

    std::string dir;
};

TEST_F(LevelPanels, AWonLevelShowsItsResultsUntilTappedAwayAndItsReportsAndSavesComeAtTheFinish)
{
    game::Bot* bot = Build(90);
    ASSERT_NE(bot, nullptr);
    game::GameSceneHandles& ui = game::SceneHandles();
    ASSERT_TRUE(ui.levelCompletePanel);
    game::CanvasController* canvas = Game().canvasController;

    // Play up to the frame the level ends, keeping what the level earned as it goes.
    int moneyAtStart = -1;
    for (int i = 0; i < 4000 && bot->LevelsFinished() == 0; ++i) {
        Step(1);
        if (moneyAtStart < 0 && Game().CurrentGameState() == game::GameState::Game)
            moneyAtStart = Game().currencyManager->GetCurrency(game::CurrencyType::Money).currValue;
    }
    ASSERT_EQ(bot->LevelsFinished(), 1);
    // In the frame of the finish: the win is reported, the level counter saved, and the results are up
    // over the menu.
    std::vector<std::string> atFinish = Events();
    ASSERT_FALSE(atFinish.empty());
    EXPECT_EQ(atFinish.back(), "level_finish win");
    EXPECT_EQ(Saves::LoadInt(game::LevelGenerator::KEY_SAVE_LEVEL, 0), 1);
    EXPECT_TRUE(ui.levelCompletePanel->IsShown());
    EXPECT_EQ(canvas->CurrentLayout(), game::LayoutType::Menu);
    const game::LevelSummary summary = Game().CurrentLevelSummary();
    EXPECT_GT(summary.kills, 0);
    EXPECT_TRUE(Game().EnemyList().empty()) << "every enemy of the level is dead at its end";
    EXPECT_EQ(summary.coins,
              Game().currencyManager->GetCurrency(game::CurrencyType::Money).currValue - moneyAtStart);
    EXPECT_GT(summary.seconds, 1.0f);

    // The bot looks at the results, then taps them away: the menu comes, and the tap reports and saves
    // nothing of the level.
    const int levelSaved = Saves::LoadInt(game::LevelGenerator::KEY_SAVE_LEVEL, 0);
    int shownFrames = 0;
    while (ui.levelCompletePanel->IsShown() && shownFrames < 400) {
        Step(1);
        ++shownFrames;
    }
    EXPECT_GE(shownFrames, 90);
    EXPECT_LT(shownFrames, 400) << "the bot taps the results away";
    EXPECT_EQ(canvas->CurrentLayout(), game::LayoutType::Menu);
    std::vector<std::string> afterTap = Events();
    for (size_t i = atFinish.size(); i < afterTap.size(); ++i)
        EXPECT_EQ(afterTap[i].rfind("level_", 0), std::string::npos) << afterTap[i];
    EXPECT_EQ(Saves::LoadInt(game::LevelGenerator::KEY_SAVE_LEVEL, 0), levelSaved);
    // The summary of the ended level stays as it was while the menu runs.
    EXPECT_EQ(Game().CurrentLevelSummary().seconds, summary.seconds);
}

TEST_F(LevelPanels, TheResultsTakeTheTapMeantForPlayAndTheBackKeyClosesThemToo)
{
    game::Bot* bot = Build(100000); // the bot would look at them for ever
    game::GameSceneHandles& ui = game::SceneHandles();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "a tap on PLAY" : "the back key");
        for (int i = 0; i < 4000 && !ui.levelCompletePanel->IsShown(); ++i)
            Step(1);
        ASSERT_TRUE(ui.levelCompletePanel->IsShown());
        Step(60); // the menu has settled under the results
        bot->SetEnabled(false);
        if (round == 0) {
            Tap(ui.startButton);
            Step(2);
        } else {
            PressBack();
        }
        EXPECT_FALSE(ui.levelCompletePanel->IsShown());
        EXPECT_EQ(Game().CurrentGameState(), game::GameState::Menu) << "the tap only closed the results";
        EXPECT_FALSE(Game().IsPaused()) << "the back key in the menu pauses nothing";
        bot->SetEnabled(true);
    }
}

TEST_F(LevelPanels, PauseStopsTheLevelThroughFocusChangesAndResumeGoesOnWhereItStood)
{
    game::Bot* bot = Build(0);
    game::GameSceneHandles& ui = game::SceneHandles();
    // Not in the menu: there is nothing to stop.
    Step(5);
    Game().Pause();
    EXPECT_FALSE(Game().IsPaused());
    for (int i = 0; i < 600 && Game().CurrentGameState() != game::GameState::Game; ++i)
        Step(1);
    ASSERT_EQ(Game().CurrentGameState(), game::GameState::Game);
    Step(90); // the fight has begun

    bot->SetEnabled(false); // the thumb is off the screen: only the taps below
    Tap(ui.pauseButton);
    Step(1);
    ASSERT_TRUE(Game().IsPaused());
    EXPECT_TRUE(ui.pausePanel->IsShown());
    EXPECT_EQ(Time::timeScale(), 0.0f);

    // Nothing moves: the clock, the character, the enemies; and the stick under the panel steers nothing.
    auto snapshot = [] {
        std::vector<Vector3> at{game::GameController::instance->playerController->transform().position()};
        for (game::AICharacter* e : game::GameController::instance->EnemyList())
            at.push_back(e->transform().position());
        return at;
    };
    const float clock = Time::time();
    const std::vector<Vector3> before = snapshot();
    const float hp = Game().playerController->CurrHp();
    const float screenW = static_cast<float>(engine.input.screenWidth);
    const float screenH = static_cast<float>(engine.input.screenHeight);
    engine.input.PushPointer({0, PointerPhase::Down, {screenW * 0.5f, screenH * 0.2f}});
    Step(1);
    engine.input.PushPointer({0, PointerPhase::Move, {screenW * 0.5f, screenH * 0.35f}});
    Step(60);
    engine.input.PushPointer({0, PointerPhase::Up, {screenW * 0.5f, screenH * 0.35f}});
    // The app goes away and comes back: the social SDK sets full speed again, the pause holds.
    engine.SetFocus(false);
    Step(3);
    engine.SetFocus(true);
    Step(3);
    EXPECT_TRUE(Game().IsPaused());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_EQ(Time::time(), clock);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(Game().playerController->CurrHp(), hp);

    // Resume: the clock and the fight go on, at the speed from before the pause.
    Tap(ui.resumeButton);
    Step(1);
    EXPECT_FALSE(Game().IsPaused());
    EXPECT_FALSE(ui.pausePanel->IsShown());
    EXPECT_EQ(Time::timeScale(), 1.0f);
    Step(30);
    EXPECT_GT(Time::time(), clock + 0.4f);

    // The back key stops and goes on the same way; a focus loss in play pauses as well.
    PressBack();
    EXPECT_TRUE(Game().IsPaused());
    PressBack();
    EXPECT_FALSE(Game().IsPaused());
    engine.SetFocus(false);
    Step(1);
    EXPECT_TRUE(Game().IsPaused());
    engine.SetFocus(true);
    Step(2);
    EXPECT_TRUE(Game().IsPaused()) << "the level waits for the player's return";
    EXPECT_TRUE(ui.pausePanel->IsShown());
}

TEST(LevelCompletePanel, ShowsTheTimeAsMinutesAndWholeSeconds)
{
    struct Case {
        float seconds;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, "0:00"}, {9.99f, "0:09"}, {75.9f, "1:15"}, {600.0f, "10:00"}, {-3.0f, "0:00"}};
    for (const Case& c : cases) {
        char out[24];
        game::LevelCompletePanel::FormatTime(c.seconds, out, static_cast<int>(sizeof out));
        EXPECT_STREQ(out, c.text) << c.seconds;
    }
}

} // namespace
