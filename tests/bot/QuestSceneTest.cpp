// The quests in the assembled game: the shipped starter chain starts with the scene, the bot's first level
// completes its first quest and counts toward the second, and a reload resumes from the save.

#include "bot/Bot.h"

#include "content/GameData.h"
#include "content/GameScene.h"
#include "economy/PlayerManager.h"
#include "platform/app/EngineServices.h"
#include "platform/app/Inspector.h"
#include "platform/core/Scene.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "quests/QuestManager.h"
#include "support/EngineFixture.h"
#include "ui/QuestList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace platform;

class QuestScene : public testsupport::EngineFixture {
protected:
    QuestScene()
    {
        std::string error;
        EXPECT_TRUE(InstallEngineServices(engine, {}, error)) << error;
        EXPECT_TRUE(game::LoadGameData(error)) << error;
        engine.RegisterScene(0, [] {
            game::BuildGameScene();
            GameObject::Create("Bot")->AddComponent<game::Bot>()->levelsToPlay = 1;
        });
        engine.BuildScene(0);
    }
    game::QuestList* List() { return engine.scene.FindObjectOfType<game::QuestList>(); }
    std::string SlotText(int i) { return List()->slots[static_cast<size_t>(i)]->GetText()->text(); }
};

TEST_F(QuestScene, TheStarterChainRunsAndResumesAfterAReload)
{
    ASSERT_NE(game::SceneHandles().questListSlot, nullptr);
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(List()->transform().parent(), &game::SceneHandles().questListSlot->transform());
    Step(2); // the manager starts the chains in its Start
    EXPECT_EQ(SlotText(0), "<size=13>First Steps<br><size=11>Drag the stick to walk");
    EXPECT_EQ(SlotText(1), "<size=13>Gear Up<br><size=11>Buy an upgrade");

    auto* bot = engine.scene.FindObjectOfType<game::Bot>();
    for (int i = 0; i < 3000 && !bot->Done(); ++i)
        Step();
    ASSERT_EQ(bot->LevelsFinished(), 1);
    EXPECT_EQ(Saves::LoadInt("Q:First Steps Done", 0), 1);
    const int kills = Saves::LoadInt("Q:Flush Them Out G:0", 0);
    EXPECT_GE(kills, 3); // every enemy of the first part, all after the first drag
    Step(60);
    EXPECT_EQ(SlotText(0), "<size=13>First Steps<br><color=#FFC35A><size=11>QUEST COMPLETED");
    const std::string counting =
        "<size=13>Flush Them Out<br><size=11>Flush 6 toilets " + std::to_string(kills) + "/6";
    EXPECT_EQ(SlotText(2), counting) << "the pill counts the kills";
    // The reward arrived on top of the pickups: at least the quest's 10 xp.
    ASSERT_NE(game::PlayerManager::instance, nullptr);
    const int level = game::PlayerManager::instance->CurrLevel();
    const int xp = game::PlayerManager::instance->CurrExperience();
    EXPECT_TRUE(level > 0 || xp >= 10) << level << " " << xp;

    // A reload (as after a death): the completed quest stays done, the second resumes at its count.
    SceneManager::LoadScene(0);
    Step(3);
    EXPECT_EQ(SlotText(0), counting) << "the resumed count shows at once";
    ASSERT_NE(game::QuestManager::instance, nullptr);
    game::Quest* active = game::QuestManager::instance->currQuestChains.at(0)->ActiveQuest();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->Info.Name, "Flush Them Out");
    EXPECT_EQ(active->Goals[0]->CurrentAmount(), kills);
}

} // namespace

namespace {

TEST_F(QuestScene, TheQuestPanelsJoinTheInspectorOnce)
{
    auto& inspector = engine.AddService(std::make_unique<Inspector>());
    const int before = inspector.PanelCount();
    SceneManager::LoadScene(0);
    Step();
    EXPECT_EQ(inspector.PanelCount(), before + 2);
    SceneManager::LoadScene(0);
    Step();
    EXPECT_EQ(inspector.PanelCount(), before + 2);
}

} // namespace
