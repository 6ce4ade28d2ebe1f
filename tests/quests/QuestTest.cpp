/*
 * Runs quests from authored chain to paid reward, and checks the quest data loader. Raised events
 * count towards a quest's goals; the last goal to finish completes the quest, which pays its
 * reward and lets the chain start the next one. Counts and completion go to the save as they
 * happen, so a new manager given the same chain continues from there. The tests read the results
 * from the manager's announcements, the player's experience and the save.
 */
#include "session/EventManager.h"

#include "economy/PlayerManager.h"
#include "items/ItemWeapon.h"
#include "platform/data/DataReader.h"
#include "quests/QuestLibrary.h"
#include "quests/QuestManager.h"
#include "support/GameFixture.h"

#include <string>
#include <vector>

using namespace game;

namespace {

using Goals = std::vector<std::vector<std::string>>; ///< per goal, its event names

// Each name becomes one event entry, and the number of entries is the goal's required amount. A
// name may therefore be repeated: {"EnemyKilled", "EnemyKilled"} makes a goal that needs two
// raises.
std::unique_ptr<Quest> MakeQuest(std::string name, int xp, const Goals& goals)
{
    auto q = std::make_unique<Quest>();
    q->Info.Name = std::move(name);
    q->reward.Experience = xp;
    for (const auto& names : goals) {
        auto g = std::make_unique<EventsGoal>();
        g->Description = "GOAL";
        for (const std::string& n : names)
            g->events.push_back({n, false});
        q->Goals.push_back(std::move(g));
    }
    return q;
}

// The player manager is made first, since completed quests pay their experience to it. A test that
// builds several quest managers shares one player and one log, so it clears heard between them.
class QuestTest : public testsupport::GameFixture {
protected:
    QuestTest()
    {
        player = platform::GameObject::Create("Progress")->AddComponent<PlayerManager>();
        player->curves.curves = {{"ExpBar", 5, {1000.0f}}};
        Step(); // the player manager loads its counters
    }
    /// A quest manager in the scene, as the scene builder makes one, recording what it announces.
    QuestManager* MakeManager()
    {
        QuestManager* m = platform::GameObject::Create("QuestManager")->AddComponent<QuestManager>();
        // Both callbacks are added before the caller hands over a chain, because AddQuestChain
        // announces the first quest at once and that entry would otherwise be missing from heard.
        m->OnAddQuestEvent.Add([this](Quest* q) { heard.push_back("add " + q->Info.Name); });
        m->OnQuestCompletedEvent.Add([this](Quest* q) { heard.push_back("done " + q->Info.Name); });
        return m;
    }
    void Raise(std::string_view name) { EventManager::Instance()->TriggerEvent(name); }

    PlayerManager* player = nullptr;
    std::vector<std::string> heard;
};

TEST_F(QuestTest, AGoalWithTwoEventsCompletesOnAnyTwoRaises)
{
    QuestChain chain;
    chain.name = "Talk";
    chain.quests.push_back(MakeQuest("Chat", 5, {{"StartDialogue", "EndDialogue"}}));
    QuestManager* m = MakeManager();
    m->AddQuestChain(chain);
    Quest* q = m->Quests().at(0);
    EXPECT_EQ(q->Goals[0]->RequiredAmount, 2);
    // The goal lists two different names, yet raising the same one twice completes it: raises are
    // counted against the total, not ticked off name by name.
    Raise("StartDialogue");
    EXPECT_FALSE(q->Completed());
    EXPECT_EQ(platform::Saves::LoadInt("Q:Chat G:0", -1), 1); // stored at every count
    Raise("StartDialogue");
    EXPECT_TRUE(q->Completed());
    EXPECT_EQ(heard, (std::vector<std::string>{"add Chat", "done Chat"}));
    EXPECT_EQ(player->CurrExperience(), 5);
    // The authored chain is untouched: the manager runs a copy.
    EXPECT_FALSE(chain.quests[0]->Completed());
    EXPECT_EQ(chain.quests[0]->Goals[0]->CurrentAmount(), 0);
}

TEST_F(QuestTest, ATwoGoalQuestCompletesWithItsLastGoalAndPaysOnce)
{
    QuestChain chain;
    chain.name = "Hunt";
    chain.quests.push_back(MakeQuest("Clean Up", 30, {{"EnemyKilled", "EnemyKilled"}, {"LevelWon"}}));
    QuestManager* m = MakeManager();
    m->AddQuestChain(chain);
    Quest* q = m->Quests().at(0);
    Raise("EnemyKilled");
    Raise("EnemyKilled");
    Raise("EnemyKilled"); // the first goal is complete: more kills change nothing
    EXPECT_TRUE(q->Goals[0]->Completed());
    EXPECT_EQ(q->Goals[0]->CurrentAmount(), 2);
    EXPECT_FALSE(q->Completed());
    EXPECT_EQ(player->CurrExperience(), 0);
    Raise("LevelWon");
    // The quest finished with the LevelWon before, so neither this raise nor the kill after it may
    // pay again: experience stays 30, not 60, and "done" is announced once.
    Raise("LevelWon");
    Raise("EnemyKilled");
    EXPECT_TRUE(q->Completed());
    EXPECT_EQ(player->CurrExperience(), 30);
    EXPECT_EQ(heard, (std::vector<std::string>{"add Clean Up", "done Clean Up"}));
    EXPECT_EQ(platform::Saves::LoadInt("Q:Clean Up Done", 0), 1);
    ASSERT_FALSE(sdk->events.empty());
    EXPECT_EQ(sdk->events.back().name, "quest_completed");
    EXPECT_EQ(testsupport::RecordingAnalyticsSdk::Param(sdk->events.back(), "experience"), "30");
}

TEST_F(QuestTest, StoredProgressLoadsIntoTheGoal)
{
    // A goal's count is stored under the quest's name and the goal's index from 0, so renaming a
    // quest or reordering its goals would detach the progress already saved.
    platform::Saves::SaveInt("Q:Hunt G:0", 1);
    platform::Saves::SaveInt("Q:Hunt G:1", 2); // another goal's count is its own
    QuestChain chain;
    chain.quests.push_back(
        MakeQuest("Hunt", 10, {{"EnemyKilled", "EnemyKilled", "EnemyKilled"}, {"LevelWon"}}));
    QuestManager* m = MakeManager();
    m->AddQuestChain(chain);
    Quest* q = m->Quests().at(0);
    EXPECT_EQ(q->Goals[0]->CurrentAmount(), 1);
    EXPECT_FALSE(q->Goals[0]->Completed());
    EXPECT_TRUE(q->Goals[1]->Completed()); // already at its amount
    // The stored count of 1 plus this raise makes 2 of 3. The next raise reaches 3 and ends the
    // quest without a LevelWon, because the second goal counted as complete on loading.
    Raise("EnemyKilled");
    EXPECT_FALSE(q->Completed());
    Raise("EnemyKilled");
    EXPECT_TRUE(q->Completed());
    EXPECT_EQ(player->CurrExperience(), 10);
}

// Plays one chain of three quests through three managers in turn. Only the save, the player and
// the bus link them, so each new manager must find its place from the stored progress.
TEST_F(QuestTest, AChainStartsItsNextQuestAndARestartKeepsProgressWithoutPayingTwice)
{
    QuestChain chain;
    chain.name = "Starter";
    chain.quests.push_back(MakeQuest("One", 10, {{"Tutorial_Joy"}}));
    chain.quests.push_back(MakeQuest("Two", 20, {{"EnemyKilled", "EnemyKilled", "EnemyKilled"}}));
    chain.quests.push_back(MakeQuest("Three", 40, {{"LevelWon"}}));
    QuestManager* m = MakeManager();
    m->AddQuestChain(chain);
    Raise("Tutorial_Joy");
    // The raise that completed "One" is not counted by "Two", which starts during it.
    EXPECT_EQ(heard, (std::vector<std::string>{"add One", "done One", "add Two"}));
    // Leaves "Two" at 1 of 3 before the restart, so the new manager has partial progress to pick
    // up as well as a finished quest to skip.
    Raise("EnemyKilled");
    Raise("Tutorial_Joy"); // "One" is done and no longer listens
    EXPECT_EQ(m->currQuestChains[0]->_activeQuestIndex, 1);
    EXPECT_EQ(player->CurrExperience(), 10);

    // A restart: the scene and its manager go, a new one starts the same chain from the save.
    platform::GameObject::Destroy(&m->gameObject());
    // Lets the destruction take effect before a new manager starts. If the old goals were still on
    // the bus, a kill would reach both the old and the new copy of "Two".
    Step();
    EXPECT_EQ(EventManager::Instance()->ListenerCount("EnemyKilled"), 0); // the old goals left the bus
    heard.clear();
    QuestManager* again = MakeManager();
    again->AddQuestChain(chain);
    // "One" is stored as done, so it is passed over without an announcement and its 10 experience
    // is not paid again.
    EXPECT_EQ(heard, (std::vector<std::string>{"add Two"}));
    Quest* two = again->currQuestChains[0]->ActiveQuest();
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->Goals[0]->CurrentAmount(), 1);
    Raise("EnemyKilled");
    Raise("EnemyKilled");
    EXPECT_EQ(heard, (std::vector<std::string>{"add Two", "done Two", "add Three"}));
    Raise("LevelWon");
    // 10 + 20 + 40 over the whole chain, each paid once although the restart fell in the middle of
    // the second quest.
    EXPECT_EQ(player->CurrExperience(), 70);
    EXPECT_EQ(again->currQuestChains[0]->ActiveQuest(), nullptr);

    // Everything done: a third run announces nothing and pays nothing.
    platform::GameObject::Destroy(&again->gameObject());
    Step();
    heard.clear();
    MakeManager()->AddQuestChain(chain);
    Raise("Tutorial_Joy");
    Raise("LevelWon");
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(player->CurrExperience(), 70);
}

TEST_F(QuestTest, ItemRewardsArePaidAsCardsUpToTheCost)
{
    ItemWeapon pistol;
    pistol.itemName = "Pistol";
    pistol.itemCost = 10;
    ItemWeapon rifle; // nearly unlocked: the reward tops it up and no further
    rifle.itemName = "Rifle";
    rifle.itemCost = 5;
    QuestChain chain;
    chain.quests.push_back(MakeQuest("Armed", 0, {{"LevelWon"}}));
    // Each reward is 2 to 3 cards. The pistol goes from 4 to 6 or 7, below its cost of 10, so the
    // checks accept both. The rifle would reach at least 6 from 4, but stops at its cost of 5.
    chain.quests[0]->reward.Items.push_back({&pistol, 2, 3});
    chain.quests[0]->reward.Items.push_back({&rifle, 2, 3});
    platform::Saves::SaveInt("Card_W:Pistol", 4);
    platform::Saves::SaveInt("Card_W:Rifle", 4);
    MakeManager()->AddQuestChain(chain);
    Raise("LevelWon");
    const int cards = platform::Saves::LoadInt("Card_W:Pistol", 0);
    EXPECT_GE(cards, 6);
    EXPECT_LE(cards, 7);
    EXPECT_EQ(platform::Saves::LoadInt("Card_W:Rifle", 0), 5);
    EXPECT_EQ(player->CurrExperience(), 0);
}

// Each bad document differs from the good form in one place, and the expected text names that
// place by its path in the JSON. Where two quests share a name, the later one is reported.
TEST_F(QuestTest, QuestDataIsValidated)
{
    ItemWeapon pistol;
    pistol.itemName = "Pistol";
    // Resolves "Pistol" and nothing else; the null returned for another name is what makes the
    // loader report an unknown item.
    auto find = [&pistol](std::string_view n) -> const Item* { return n == "Pistol" ? &pistol : nullptr; };
    // One chain of one quest (its reward given) and, optionally, a second quest named `second`.
    auto doc = [](const std::string& reward, const std::string& second = "") {
        // Name and reward are pasted in unescaped, so the caller has to pass text that is already
        // valid inside JSON.
        auto quest = [](const std::string& name, const std::string& r) {
            return R"({"Info":{"Name":")" + name + R"("},"reward":)" + r +
                   R"(,"Goals":[{"type":"EventsGoal","Description":"T","events":[{"EventName":"X","repeat":3}]}]})";
        };
        std::string out = R"({"chains":[{"name":"C","quests":[)" + quest("Q", reward);
        // The second quest gets a fixed, valid reward, which leaves its name as the only thing
        // that can be refused.
        if (!second.empty())
            out += "," + quest(second, R"({"Experience":1})");
        return out + "]}]}";
    };
    struct Case {
        const char* name;
        std::string json;
        const char* error; ///< part of the message; "" when the data is good
    };
    const Case cases[] = {
        {"good", doc(R"({"Experience":5,"Items":[{"item":"Pistol","count":[1,2]}]})"), ""},
        {"an unknown item", doc(R"({"Experience":5,"Items":[{"item":"Bazooka","count":[1,2]}]})"),
         "/chains/0/quests/0/reward/Items/0/item"},
        {"a count that is not a pair", doc(R"({"Experience":5,"Items":[{"item":"Pistol","count":[1]}]})"),
         "expected [min, max]"},
        {"a negative reward", doc(R"({"Experience":-1})"), "/chains/0/quests/0/reward/Experience"},
        {"a reward of two billion experience", doc(R"({"Experience":2000000000})"),
         "/chains/0/quests/0/reward/Experience: expected an integer in 0..10000"},
        {"a card count past the most a reward gives",
         doc(R"({"Experience":5,"Items":[{"item":"Pistol","count":[1,2147483647]}]})"),
         "/chains/0/quests/0/reward/Items/0/count/1: expected an integer in 1..1000"},
        {"two quests of one name", doc(R"({"Experience":5})", "Q"), "/chains/0/quests/1/Info/Name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new library for each case, so nothing left by one load can affect the next.
        QuestLibrary lib;
        platform::DataReader r = platform::DataReader::FromText(c.json, "assets/data/quests.json");
        const bool ok = lib.Load(r, find);
        if (*c.error == '\0') {
            ASSERT_TRUE(ok) << r.Error();
            ASSERT_EQ(lib.chains.size(), 1u);
            const Quest& q = *lib.chains[0].quests[0];
            EXPECT_EQ(q.Goals[0]->RequiredAmount, 3); // "repeat": 3 stands for three entries
            EXPECT_EQ(q.reward.Items[0].item, &pistol);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_NE(r.Error().find(c.error), std::string::npos) << r.Error();
        }
    }
}

TEST_F(QuestTest, TheShippedQuestsLoad)
{
    // Answers every name with the same item, so this test checks the form of the shipped data and
    // not whether its items exist. The item is static because the loaded quests may keep the
    // pointer after the call.
    auto any = [](std::string_view) -> const Item* {
        static ItemWeapon w;
        return &w;
    };
    QuestLibrary lib;
    std::string error;
    ASSERT_TRUE(lib.LoadFile(any, error)) << error;
    ASSERT_FALSE(lib.chains.empty());
    EXPECT_GE(lib.chains[0].quests.size(), 3u); // the starter chain
}

} // namespace
