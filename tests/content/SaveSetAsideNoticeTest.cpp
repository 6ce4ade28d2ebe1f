// A save that could not be read is set aside; the player hears of it once, on the menu: that it could not
// be read, the name it is kept under, and that a new game started. The notice takes the menu's taps until
// the player closes it, and a scene built again does not show it a second time.

#include "ui/SaveSetAsideNotice.h"

#include "content/GameData.h"
#include "content/GameScene.h"
#include "flow/GameController.h"
#include "platform/app/EngineServices.h"
#include "platform/core/GameObject.h"
#include "platform/data/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/EngineFixture.h"
#include "ui/CanvasController.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace platform;
namespace fs = std::filesystem;

class SaveSetAsideNoticeScene : public testsupport::EngineFixture {
protected:
    SaveSetAsideNoticeScene()
    {
        std::string pattern = (fs::temp_directory_path() / "fp-notice-XXXXXX").string();
        dir = mkdtemp(pattern.data()) ? pattern : std::string();
        EXPECT_FALSE(dir.empty());
    }
    ~SaveSetAsideNoticeScene() override
    {
        Localization::Clear();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    /// Starts the game over `dir` as a launch does and shows the menu.
    void Launch()
    {
        std::string error;
        ASSERT_TRUE(InstallEngineServices(engine, {dir, false}, error)) << error;
        ASSERT_TRUE(game::LoadGameData(error)) << error;
        game::ApplyPhysicsData(game::Data().physics);
        ASSERT_TRUE(Localization::LoadLanguage("en", error)) << error;
        engine.input.screenWidth = 1080;
        engine.input.screenHeight = 1920;
        UiSystem::Get().UpdateCanvases(1080, 1920);
        engine.RegisterScene(0, [] { game::BuildGameScene(); });
        engine.BuildScene(0);
        Step(40);
    }
    /// The texts of the labels the player can see.
    std::vector<std::string> ShownTexts()
    {
        std::vector<Text*> texts;
        engine.scene.Find("Canvas")->GetComponentsInChildren<Text>(texts, false);
        std::vector<std::string> out;
        for (Text* t : texts)
            out.push_back(t->text());
        return out;
    }
    bool Shows(const std::string& text)
    {
        for (const std::string& t : ShownTexts())
            if (t == text)
                return true;
        return false;
    }
    void Tap(Button* button)
    {
        const Vector3 at = button->transform().position();
        engine.input.PushPointer({1, PointerPhase::Down, {at.x, at.y}});
        engine.input.PushPointer({1, PointerPhase::Up, {at.x, at.y}});
        Step(5);
    }
    std::string SetAsideName() const
    {
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("save.db.corrupt-", 0) == 0 && name.find('-', 16) == std::string::npos)
                return name;
        }
        return {};
    }

    std::string dir;
};

TEST_F(SaveSetAsideNoticeScene, AnUnreadableSaveIsToldOnceOnTheMenuWithTheNameItIsKeptUnder)
{
    std::ofstream(dir + "/save.db", std::ios::binary) << "not a database: the bytes of someone's old save";
    Launch();
    const std::string kept = SetAsideName();
    ASSERT_FALSE(kept.empty());

    game::SaveSetAsideNotice* notice = game::SceneHandles().saveNotice;
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->IsShown());
    EXPECT_EQ(game::GameController::instance->canvasController->CurrentLayout(), game::LayoutType::Menu);
    const std::string body =
        Localization::Format(Localization::Translate(game::SaveSetAsideNotice::kBodyTerm), kept);
    EXPECT_NE(body.find(kept), std::string::npos) << "the body names the kept file";
    for (const std::string& text : {Localization::Translate(game::SaveSetAsideNotice::kTitleTerm), body,
                                    Localization::Translate(game::SaveSetAsideNotice::kOkTerm)})
        EXPECT_TRUE(Shows(text)) << text;

    // It takes the taps meant for the menu beneath until it is closed (once the first launch's start gate
    // is open, so that the gate is not what keeps the level from starting).
    for (int i = 0; i < 600 && !game::GameController::instance->IsCanStart(); ++i)
        Step();
    ASSERT_TRUE(game::GameController::instance->IsCanStart());
    Tap(game::SceneHandles().startButton);
    EXPECT_EQ(game::GameController::instance->CurrentGameState(), game::GameState::Menu);
    EXPECT_TRUE(notice->IsShown());
    Tap(notice->okButton);
    EXPECT_FALSE(notice->IsShown());
    EXPECT_FALSE(Shows(body));
    Tap(game::SceneHandles().startButton);
    EXPECT_EQ(game::GameController::instance->CurrentGameState(), game::GameState::Game) << "the menu works";

    // Once: the scene built again (a restart after a defeat) does not tell the player again.
    SceneManager::LoadScene(0);
    Step(40);
    EXPECT_EQ(game::SceneHandles().saveNotice, nullptr);
    EXPECT_FALSE(Shows(body));
}

TEST_F(SaveSetAsideNoticeScene, AReadableSaveShowsNoNotice)
{
    Launch();
    EXPECT_EQ(game::SceneHandles().saveNotice, nullptr);
    EXPECT_FALSE(Shows(Localization::Translate(game::SaveSetAsideNotice::kTitleTerm)));
}

} // namespace
