// A level that never reaches its finish is reported at the next start-up of the game scene: "game_close"
// when the process ended (a kill included), "lose" after a death and the restart button. Its time must be
// sound whatever the stored times hold.

#include "flow/GameController.h"
#include "flow/GameTestKit.h"
#include "platform/core/GameObject.h"
#include "platform/save/Settings.h"
#include "player/PlayerController.h"

#include <string>

using namespace game;
using gametest::RecordingAnalyticsSdk;

namespace {

class InterruptedLevelTest : public gametest::GameFixture {
protected:
    void MakeController()
    {
        root = platform::GameObject::Create("Game");
        controller = root->AddComponent<GameController>();
        platform::GameObject* playerObj = platform::GameObject::Create("Player", &root->transform());
        controller->playerController = playerObj->AddComponent<PlayerController>();
    }
    /// What a kill leaves: the objects are gone without a focus loss and the wrapper's caches are cold.
    void Kill()
    {
        platform::GameObject::Destroy(root);
        Step();
        AppMetricaWrapper::ResetCachesForTests();
    }
    /// The "level_finish" events so far, as "result/time".
    std::vector<std::string> Finishes() const
    {
        std::vector<std::string> out;
        for (const RecordingAnalyticsSdk::Entry& e : sdk->events)
            if (e.name == "level_finish")
                out.push_back(RecordingAnalyticsSdk::Param(e, "result") + "/" +
                              RecordingAnalyticsSdk::Param(e, "time"));
        return out;
    }

    platform::GameObject* root = nullptr;
    GameController* controller = nullptr;
};

TEST(InterruptedLevelSeconds, IsExitMinusStartAndNeverNegative)
{
    struct Case {
        int start, exit;
        float seconds;
    };
    const Case cases[] = {
        {10, 25, 15.0f}, // a clean exit stored its time
        {10, 10, 0.0f},  // left within its first second
        {40, 12, 0.0f},  // the exit time is a stale one from an earlier run
        {5, -1, 0.0f},   // never lost focus on this install
        {-1, -1, 0.0f},  // nothing stored at all
        {-1, 30, 0.0f},  // an exit time without a start is no duration
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameController::InterruptedLevelSeconds(c.start, c.exit), c.seconds)
            << "start " << c.start << " exit " << c.exit;
}

TEST_F(InterruptedLevelTest, KilledLevelReportsGameCloseWithTheTimeItRan)
{
    // An earlier run exited cleanly at 50 s; its exit time must not be set against this run's start.
    platform::StoredSettings::SetInt("exitTime", 50);
    AppMetricaWrapper::SetLevelCount(1);
    MakeController();
    Step(61); // the menu for a second: the level starts at 1 s
    controller->ButtonStartGame();
    ASSERT_EQ(platform::StoredSettings::GetInt("startTime", -1), 1);
    EXPECT_EQ(platform::StoredSettings::GetInt("exitTime", -1), 1);
    Step(200); // 3.3 s of play
    EXPECT_EQ(platform::StoredSettings::GetInt("exitTime", -1), 4);
    Kill();

    MakeController();
    Step();
    EXPECT_EQ(Finishes(), std::vector<std::string>{"game_close/3"});
    EXPECT_EQ(AppMetricaWrapper::LastLevelStarted(), "");
    // Reported once: the launch after this one finds nothing left unfinished.
    Kill();
    MakeController();
    Step();
    EXPECT_EQ(Finishes().size(), 1u);
}

TEST_F(InterruptedLevelTest, FocusLossInTheMenuDoesNotMoveTheExitTime)
{
    // The heartbeat belongs to play only: in the menu the stored exit time is the focus loss's.
    AppMetricaWrapper::SetLevelCount(1);
    MakeController();
    Step(90);
    engine.SetFocus(false);
    engine.SetFocus(true);
    EXPECT_EQ(platform::StoredSettings::GetInt("exitTime", -1), 1);
    Step(120);
    EXPECT_EQ(platform::StoredSettings::GetInt("exitTime", -1), 1);
}

TEST_F(InterruptedLevelTest, DeathThenRestartReportsLoseWithTheTimeUntilTheRestart)
{
    AppMetricaWrapper::SetLevelCount(1);
    MakeController();
    Step();
    controller->ButtonStartGame();
    Step(150); // 2.5 s of play, then the player dies and the lose panel waits 1 s for the button
    controller->OnDead();
    Step(60);
    controller->OnRestart();
    Step();
    MakeController(); // what the scene's builder does after the load
    Step();
    EXPECT_EQ(Finishes(), std::vector<std::string>{"lose/3"});
}

} // namespace
