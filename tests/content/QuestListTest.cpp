#include "ui/QuestList.h"

#include "session/EventManager.h"

#include "content/QuestPanel.h"
#include "flow/GameTestKit.h"
#include "platform/data/DataReader.h"
#include "platform/data/Localization.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "quests/QuestManager.h"

#include <string>

using namespace game;

namespace {

std::unique_ptr<Quest> OneGoalQuest(std::string name, std::string event, std::string term)
{
    auto q = std::make_unique<Quest>();
    q->Info.Name = std::move(name);
    auto g = std::make_unique<EventsGoal>();
    g->Description = std::move(term);
    g->events.push_back({std::move(event), false});
    q->Goals.push_back(std::move(g));
    return q;
}

// The menu's quest list as the game builds it, under a canvas, following a quest manager.
class QuestListTest : public gametest::GameFixture {
protected:
    QuestListTest()
    {
        platform::DataReader terms = platform::DataReader::FromText(
            R"({"language":"en","terms":{"KILL":"Flush a toilet","WIN":"Reach a finish",)"
            R"("COUNT":"Flush 3 toilets","QUEST_PROGRESS":"{0} {1}/{2}","QUEST_GOALS_JOIN":" + ",)"
            R"("QUEST_COMPLETED":"QUEST COMPLETED"}})",
            "en.json");
        EXPECT_TRUE(platform::Localization::Load(terms)) << terms.Error();
        platform::UiSystem::Get().UpdateCanvases(1080, 1920);
        manager = platform::GameObject::Create("QuestManager")->AddComponent<QuestManager>();
        platform::Canvas* canvas = platform::CreateCanvas("Canvas");
        list = BuildQuestList(canvas->GetComponent<platform::RectTransform>());
    }
    ~QuestListTest() override { platform::Localization::Clear(); }

    void AddChain(std::unique_ptr<Quest> quest, std::unique_ptr<Quest> next = nullptr)
    {
        QuestChain chain;
        chain.quests.push_back(std::move(quest));
        if (next)
            chain.quests.push_back(std::move(next));
        manager->AddQuestChain(chain);
    }
    std::string TextOf(int slot) { return list->slots[static_cast<size_t>(slot)]->GetText()->text(); }
    float YOf(int slot) { return list->slots[static_cast<size_t>(slot)]->GetRect()->anchoredPosition().y; }

    QuestManager* manager = nullptr;
    QuestList* list = nullptr;
};

TEST_F(QuestListTest, QuestsFillTheSlotsInOrderAndStackFromTheTop)
{
    ASSERT_EQ(list->slots.size(), static_cast<size_t>(kQuestSlots));
    ASSERT_EQ(kQuestSlots, 3);
    EXPECT_FALSE(list->slots[0]->gameObject().activeSelf()); // free slots are hidden
    AddChain(OneGoalQuest("Hunt", "EnemyKilled", "KILL"));
    AddChain(OneGoalQuest("Road", "LevelWon", "WIN"));
    Step(); // the stacking waits for the end of the frame
    EXPECT_EQ(TextOf(0), "<size=13>Hunt<br><size=11>Flush a toilet");
    EXPECT_EQ(TextOf(1), "<size=13>Road<br><size=11>Reach a finish");
    const float height = list->slots[0]->GetRect()->rect().height;
    EXPECT_GT(height, 0.0f);
    EXPECT_FLOAT_EQ(YOf(0), 0.0f);
    EXPECT_FLOAT_EQ(YOf(1), -(height + QuestList::kSlotSpacing));
    EXPECT_FALSE(list->slots[2]->gameObject().activeSelf());
    // A shown slot fades in and slides back into its place.
    Step(30);
    EXPECT_FLOAT_EQ(list->slots[1]->GetComponent<platform::CanvasGroup>()->alpha, 1.0f);
    EXPECT_FLOAT_EQ(list->slots[1]->GetRect()->anchoredPosition().x, 0.0f);

    // More quests than slots: the extra one is not shown; a term with no translation shows as itself.
    AddChain(OneGoalQuest("Third", "X", "NO_SUCH_TERM"));
    AddChain(OneGoalQuest("Fourth", "Y", "KILL"));
    Step();
    EXPECT_EQ(TextOf(2), "<size=13>Third<br><size=11>NO_SUCH_TERM");
    for (QuestListSlot* slot : list->slots)
        EXPECT_NE(slot->Quest()->Info.Name, "Fourth");
    EXPECT_FLOAT_EQ(YOf(2), -2.0f * (height + QuestList::kSlotSpacing));
}

TEST_F(QuestListTest, ACompletedQuestKeepsItsSlotAndReadsQuestCompleted)
{
    AddChain(OneGoalQuest("Hunt", "EnemyKilled", "KILL"), OneGoalQuest("Hunt Again", "EnemyKilled", "KILL"));
    Step(30);
    QuestListSlot* slot = list->slots[0];
    EventManager::Instance()->TriggerEvent(GameEvents::ENEMY_KILLED);
    EXPECT_FALSE(slot->questMark->gameObject().activeSelf());
    Step(70); // the mark (0.35 s), then the shine (0.5 s) with the text (0.4 s)
    EXPECT_EQ(slot->Quest()->Info.Name, "Hunt");
    EXPECT_EQ(TextOf(0), "<size=13>Hunt<br><color=#FFC35A><size=11>QUEST COMPLETED");
    EXPECT_TRUE(slot->completeMark->gameObject().activeSelf());
    EXPECT_NEAR(slot->completeMark->localScale().x, 1.0f, 1e-4f);
    // The next quest of the chain takes the next slot, below the completed one.
    EXPECT_EQ(list->slots[1]->Quest()->Info.Name, "Hunt Again");
    EXPECT_LT(YOf(1), YOf(0));

    // With every slot taken, a new quest takes the slot of a completed one.
    AddChain(OneGoalQuest("Road", "LevelWon", "WIN"));
    AddChain(OneGoalQuest("Extra", "Z", "WIN"));
    Step();
    EXPECT_EQ(list->slots[0]->Quest()->Info.Name, "Extra");
    EXPECT_EQ(TextOf(0), "<size=13>Extra<br><size=11>Reach a finish");
    EXPECT_TRUE(slot->questMark->gameObject().activeSelf()); // an open quest's marks again
    EXPECT_FALSE(slot->completeMark->gameObject().activeSelf());
}

TEST_F(QuestListTest, ACountingGoalShowsItsProgressAsItCounts)
{
    // Three kills, then a finish; the first kill was counted in an earlier run.
    auto quest = OneGoalQuest("Hunt", "EnemyKilled", "COUNT");
    auto& kills = static_cast<EventsGoal&>(*quest->Goals[0]);
    kills.events.resize(3, kills.events[0]);
    auto finish = std::make_unique<EventsGoal>();
    finish->Description = "WIN";
    finish->events.push_back({"LevelWon", false});
    quest->Goals.push_back(std::move(finish));
    platform::Saves::SaveInt(Quest::GoalKey("Hunt", 0), 1);
    AddChain(std::move(quest));
    Step();
    const struct {
        const char* raise;
        const char* goals;
    } steps[] = {
        {"", "Flush 3 toilets 1/3 + Reach a finish"}, // the stored count at once; one raise shows no count
        {"EnemyKilled", "Flush 3 toilets 2/3 + Reach a finish"},
        {"Unrelated", "Flush 3 toilets 2/3 + Reach a finish"},
        {"EnemyKilled", "Flush 3 toilets 3/3 + Reach a finish"},
        {"EnemyKilled", "Flush 3 toilets 3/3 + Reach a finish"}, // a completed goal counts on, unshown
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.raise);
        if (step.raise[0] != '\0')
            EventManager::Instance()->TriggerEvent(step.raise);
        Step();
        EXPECT_EQ(TextOf(0), std::string("<size=13>Hunt<br><size=11>") + step.goals);
    }
    EventManager::Instance()->TriggerEvent(GameEvents::LEVEL_WON);
    Step(70);
    EXPECT_EQ(TextOf(0), "<size=13>Hunt<br><color=#FFC35A><size=11>QUEST COMPLETED")
        << "the completion's line is not overwritten by the counts";
}

TEST_F(QuestListTest, TheOldestCompletedQuestGivesItsSlotUp)
{
    // Slot 0 completes last, in the very frame its chain's next quest arrives with every slot taken: the
    // next quest takes the slot of the earlier completion, and the new completion shows in full.
    AddChain(OneGoalQuest("Hunt", "EnemyKilled", "KILL"), OneGoalQuest("Hunt Again", "Never", "KILL"));
    AddChain(OneGoalQuest("Road", "LevelWon", "WIN"), OneGoalQuest("Road Again", "Never", "WIN"));
    Step(30);
    EventManager::Instance()->TriggerEvent(GameEvents::LEVEL_WON);
    Step(70);
    ASSERT_EQ(list->slots[2]->Quest()->Info.Name, "Road Again"); // every slot taken
    EventManager::Instance()->TriggerEvent(GameEvents::ENEMY_KILLED);
    Step(70);
    EXPECT_EQ(list->slots[0]->Quest()->Info.Name, "Hunt");
    EXPECT_EQ(TextOf(0), "<size=13>Hunt<br><color=#FFC35A><size=11>QUEST COMPLETED");
    EXPECT_TRUE(list->slots[0]->completeMark->gameObject().activeSelf());
    EXPECT_EQ(list->slots[1]->Quest()->Info.Name, "Hunt Again");
    EXPECT_EQ(TextOf(1), "<size=13>Hunt Again<br><size=11>Flush a toilet");

    // The next quest to arrive takes the slot of the oldest completion left: slot 0's.
    AddChain(OneGoalQuest("Extra", "Z", "WIN"));
    Step();
    EXPECT_EQ(list->slots[0]->Quest()->Info.Name, "Extra");
}

TEST_F(QuestListTest, AQuestWaitsForTheOnlyCompletionToShowBeforeTakingItsSlot)
{
    AddChain(OneGoalQuest("Hunt", "EnemyKilled", "KILL"), OneGoalQuest("Hunt Again", "Never", "KILL"));
    AddChain(OneGoalQuest("Road", "LevelWon", "WIN"), OneGoalQuest("Road Again", "Never", "WIN"));
    AddChain(OneGoalQuest("Third", "Z", "WIN"));
    Step(30);
    EventManager::Instance()->TriggerEvent(GameEvents::ENEMY_KILLED);
    Step(30); // 0.5 s: the completion is still showing
    EXPECT_EQ(list->slots[0]->Quest()->Info.Name, "Hunt");
    EXPECT_FALSE(list->slots[0]->questMark->gameObject().activeSelf());
    Step(40); // shown (0.35 s + 0.5 s): the chain's next quest moves in
    EXPECT_EQ(list->slots[0]->Quest()->Info.Name, "Hunt Again");
    EXPECT_EQ(TextOf(0), "<size=13>Hunt Again<br><size=11>Flush a toilet");
    EXPECT_TRUE(list->slots[0]->questMark->gameObject().activeSelf());
    EXPECT_FALSE(list->slots[0]->completeMark->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(YOf(0), 0.0f);

    // A next quest that completes while it waits (its progress was saved in full) shows its completion
    // once it has the slot.
    platform::Saves::SaveInt("Q:Road Again G:0", 1);
    EventManager::Instance()->TriggerEvent(GameEvents::LEVEL_WON);
    Step(30);
    EXPECT_EQ(list->slots[1]->Quest()->Info.Name, "Road");
    Step(40);
    EXPECT_EQ(list->slots[1]->Quest()->Info.Name, "Road Again");
    EXPECT_TRUE(list->slots[1]->IsPlayingComplete());
    Step(70);
    EXPECT_EQ(TextOf(1), "<size=13>Road Again<br><color=#FFC35A><size=11>QUEST COMPLETED");
    EXPECT_TRUE(list->slots[1]->completeMark->gameObject().activeSelf());
}

} // namespace
