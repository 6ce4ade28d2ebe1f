/*
 * Checks the game's central controller: which enemy it picks as the nearest visible one, when a
 * level may be started, and what is reported to analytics as the state changes. A test puts stored
 * values in place first, then builds the controller and steps once, because the start-up in that
 * step reads them. Enemies and walls are added after it, with another step before the query. The
 * last test compares the controller's pick with a plain version of the same rule over many random
 * scenes.
 */
#include "flow/GameController.h"

#include "ads/UUID.h"
#include "flow/GameTestKit.h"
#include "flow/LevelGenerator.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/save/Settings.h"
#include "player/PlayerController.h"

#include <limits>

using namespace game;
using gametest::MakeEnemy;
using gametest::RecordingAnalyticsSdk;
using platform::Vector3;

namespace {

class GameControllerTest : public gametest::GameFixture {
protected:
    /// A controller with a player at the origin (no generator: flow without a track).
    GameController* MakeController()
    {
        platform::GameObject* root = platform::GameObject::Create("Game");
        controller = root->AddComponent<GameController>();
        platform::GameObject* playerObj = platform::GameObject::Create("Player");
        player = playerObj->AddComponent<PlayerController>();
        // Linked before the first Step, and needed by the enemy query, which measures and casts
        // from the player's position.
        controller->playerController = player;
        return controller;
    }
    /// A solid wall 0.5 m thick across x at `z`, 4 m tall and wide: blocks sight, carries no targetable.
    void MakeWall(float z)
    {
        platform::GameObject* wall = platform::GameObject::Create("Wall");
        wall->transform().SetPosition(Vector3(0.0f, 2.0f, z));
        wall->AddComponent<platform::BoxCollider>()->SetSize(Vector3(4.0f, 4.0f, 0.5f));
    }

    GameController* controller = nullptr;
    PlayerController* player = nullptr;
};

TEST_F(GameControllerTest, NearestVisibleEnemyWinsAndWallsHide)
{
    MakeController();
    Step();
    gametest::TestEnemy* far = MakeEnemy(Vector3(0.0f, 0.0f, 8.0f));
    gametest::TestEnemy* nearOne = MakeEnemy(Vector3(0.0f, 0.0f, 6.0f));
    controller->AddEnemy(far);
    controller->AddEnemy(nearOne);
    Step();
    EXPECT_EQ(controller->GetNearestEnemy(10.0f), nearOne);

    // Move the near one behind a wall off to the side; the far one stays in the open.
    nearOne->transform().SetPosition(Vector3(6.0f, 0.0f, 0.0f));
    // The wall covers x from 2.75 to 3.25, between the player and the enemy now at x = 6. That
    // enemy is still nearer than the one at 8, so it can lose only by being hidden.
    platform::GameObject* wall = platform::GameObject::Create("Wall");
    wall->transform().SetPosition(Vector3(3.0f, 2.0f, 0.0f));
    wall->AddComponent<platform::BoxCollider>()->SetSize(Vector3(0.5f, 4.0f, 4.0f));
    Step();
    EXPECT_EQ(controller->GetNearestEnemy(10.0f), far);

    // Dead enemies are skipped before any cast; nobody left alive → none.
    far->SetCurrHp(0.0f);
    // The near enemy still has its hp but stays behind the wall, so with the far one dead no
    // candidate is left.
    EXPECT_EQ(controller->GetNearestEnemy(10.0f), nullptr);
}

TEST_F(GameControllerTest, EqualDistancesGoToTheLaterEnemy)
{
    MakeController();
    Step();
    // Both enemies are exactly 5 m away: 3 to the side and 4 ahead.
    gametest::TestEnemy* left = MakeEnemy(Vector3(-3.0f, 0.0f, 4.0f));
    gametest::TestEnemy* right = MakeEnemy(Vector3(3.0f, 0.0f, 4.0f));
    controller->AddEnemy(left);
    controller->AddEnemy(right);
    Step();
    EXPECT_EQ(controller->GetNearestEnemy(10.0f), right);
    // Taking an enemy out and adding it again puts it at the end of the list. After the four calls
    // the order is right, left, and the tie goes to the left one.
    controller->RemoveEnemy(right);
    controller->AddEnemy(right);
    controller->RemoveEnemy(left);
    controller->AddEnemy(left);
    EXPECT_EQ(controller->GetNearestEnemy(10.0f), left);
}

TEST_F(GameControllerTest, RangeLimitsTheCastNotTheCandidates)
{
    MakeController();
    Step();
    // Out of range and small: its cast (as long as the range) never reaches it.
    gametest::TestEnemy* small = MakeEnemy(Vector3(0.0f, 0.0f, 12.0f));
    controller->AddEnemy(small);
    Step();
    EXPECT_EQ(controller->GetNearestEnemy(10.0f), nullptr);
    // A big body whose front reaches into range is struck by the cast and chosen.
    platform::GameObject::Destroy(&small->gameObject());
    // The list holds bare pointers, so the enemy has to leave it before the next Step finishes the
    // destruction.
    controller->RemoveEnemy(small);
    gametest::TestEnemy* big = MakeEnemy(Vector3(0.0f, 0.0f, 10.5f), 3.0f);
    // The box reaches 1.5 m towards the player, to z = 9, which a cast of 10 m can strike although
    // the enemy's own position is 10.5 m away.
    big->GetComponent<platform::BoxCollider>()->SetSize(Vector3(3.0f, 3.0f, 3.0f));
    controller->AddEnemy(big);
    Step();
    EXPECT_EQ(controller->GetNearestEnemy(10.0f), big);
}

TEST_F(GameControllerTest, StartGateWaitsTwoRealSecondsOnAFreshInstall)
{
    MakeController();
    Step();
    EXPECT_FALSE(controller->IsCanStart());
    // With the gate closed the button is ignored, not remembered: the test has to press it again
    // once the gate is open.
    controller->ButtonStartGame();
    EXPECT_EQ(controller->CurrentGameState(), GameState::Menu);
    // Real time counts, not game time: a paused game still opens the gate.
    platform::Time::SetTimeScale(0.0f);
    // About 1.8 s of real time; the 12 steps that follow take it just past two seconds.
    Step(110);
    EXPECT_FALSE(controller->IsCanStart());
    Step(12);
    EXPECT_TRUE(controller->IsCanStart());
    platform::Time::SetTimeScale(1.0f);
    controller->ButtonStartGame();
    EXPECT_EQ(controller->CurrentGameState(), GameState::Game);
}

TEST_F(GameControllerTest, StartGateIsOpenAtOnceOnceALevelWasStarted)
{
    AppMetricaWrapper::SetLevelCount(1);
    MakeController();
    Step();
    EXPECT_TRUE(controller->IsCanStart());
}

TEST_F(GameControllerTest, StateChangesReportBeforeListenersAndRepeatsAreIgnored)
{
    AppMetricaWrapper::SetLevelCount(3);
    MakeController();
    std::vector<std::string> seen;
    // Subscribed before the controller's start-up: sees Menu, then Game with the report already sent.
    controller->OnChangedGameState.Add([&](GameState s) {
        // Records the number of events and the stored level at the moment the listener runs, so
        // the strings show whether the report went out before or after the call.
        seen.push_back(std::string(GameStateName(s)) + " events=" + std::to_string(sdk->events.size()) +
                       " last=" + AppMetricaWrapper::LastLevelStarted());
    });
    Step();
    controller->ButtonStartGame();
    controller->ButtonStartGame(); // already in Game: nothing
    ASSERT_EQ(seen.size(), 2u);
    // The Menu state of the start-up reaches listeners but sends no event, as no level was under
    // way.
    EXPECT_EQ(seen[0], "Menu events=0 last=");
    EXPECT_EQ(seen[1], "Game events=1 last=1");
    EXPECT_EQ(sdk->events.back().name, "level_start");
    // The count of started levels goes from 3 to 4 although the level started is number 1: the two
    // are kept apart.
    EXPECT_EQ(AppMetricaWrapper::LevelCount(), 4);

    Step(30);
    controller->EndLevel();
    ASSERT_EQ(seen.size(), 3u);
    // The finish is sent and the stored level cleared before the listeners hear of Menu.
    EXPECT_EQ(seen[2], "Menu events=2 last=");
    const RecordingAnalyticsSdk::Entry& finish = sdk->events.back();
    EXPECT_EQ(finish.name, "level_finish");
    EXPECT_EQ(RecordingAnalyticsSdk::Param(finish, "result"), "win");
    EXPECT_EQ(RecordingAnalyticsSdk::Param(finish, "time"), "0"); // half a second, truncated
    // The level counter starts at zero and the reported number is one higher, so after one win
    // they are 1 and 2.
    EXPECT_EQ(controller->Level(), 1);
    EXPECT_EQ(AppMetricaWrapper::LevelNumber(), 2);
}

TEST_F(GameControllerTest, UnfinishedLevelIsReportedAtTheNextLaunch)
{
    // These values stand for an earlier session that was closed during level 3. They must be
    // stored before the controller starts up, and the reported time is 25 - 10 = 15 seconds.
    platform::StoredSettings::SetString("lastLevelStarted", "3");
    platform::StoredSettings::SetInt("startTime", 10);
    platform::StoredSettings::SetInt("exitTime", 25);
    MakeController();
    Step();
    ASSERT_EQ(sdk->events.size(), 1u);
    EXPECT_EQ(sdk->events[0].name, "level_finish");
    EXPECT_EQ(RecordingAnalyticsSdk::Param(sdk->events[0], "result"), "game_close");
    EXPECT_EQ(RecordingAnalyticsSdk::Param(sdk->events[0], "time"), "15");
    // Cleared after the report, or the following launch would send the same finish again.
    EXPECT_EQ(AppMetricaWrapper::LastLevelStarted(), "");
}

TEST_F(GameControllerTest, DeathIsReportedAsLoseAfterTheRestart)
{
    AppMetricaWrapper::SetLevelCount(1);
    MakeController();
    Step();
    controller->ButtonStartGame();
    controller->OnDead();
    controller->OnDead(); // idempotent
    EXPECT_TRUE(GameController::IsDeadFlag());
    controller->OnRestart(); // the scene is emptied at the end of this frame
    Step();
    // The reload destroyed the controller and the player, so the fixture's pointers are stale
    // until MakeController sets them again.
    EXPECT_EQ(GameController::instance, nullptr);
    MakeController(); // what the scene's builder does after the load
    Step();
    // Searches the whole list, since the level's start and other events can stand before or after
    // the one wanted.
    bool lose = false;
    for (const RecordingAnalyticsSdk::Entry& e : sdk->events)
        lose |= e.name == "level_finish" && RecordingAnalyticsSdk::Param(e, "result") == "lose";
    EXPECT_TRUE(lose);
}

TEST(GameFlowRules, EveryFifthLevelIsABossLevel)
{
    // The counter is zero-based, so 4 is the fifth level and gets the boss label while 5 is
    // ordinary again.
    const std::pair<int, const char*> cases[] = {{0, "normal"}, {3, "normal"}, {4, "boss"},
                                                 {5, "normal"}, {9, "boss"},   {14, "boss"}};
    for (const auto& [counter, label] : cases)
        EXPECT_STREQ(GameController::LevelTypeLabel(counter), label) << counter;
}

TEST_F(GameControllerTest, UuidIsMadeOnceAndKept)
{
    const std::string first = UUID::Get();
    ASSERT_EQ(first.size(), 36u);
    for (size_t i : {8u, 13u, 18u, 23u})
        EXPECT_EQ(first[i], '-');
    // Index 14 is the first character of the third group, which holds the version: 4 marks a
    // random UUID.
    EXPECT_EQ(first[14], '4');
    EXPECT_EQ(UUID::Get(), first);
    // The value is also in the stored settings, which is what lets a later launch find the same
    // one.
    EXPECT_EQ(platform::StoredSettings::GetString("uuid", ""), first);
}

} // namespace

namespace {

// The query's rule written out plainly, one cast per candidate in list order: the fast query must agree.
AICharacter* ReferenceNearest(GameController& c, float range)
{
    const Vector3 up(0.0f, 1.0f, 0.0f);
    const Vector3 p = c.playerController->transform().position();
    // With infinity as the start, the first living candidate is not skipped for its distance.
    float best = std::numeric_limits<float>::infinity();
    AICharacter* result = nullptr;
    for (AICharacter* e : c.EnemyList()) {
        if (e->CurrHp() <= 0.0f)
            continue;
        const float d = platform::Distance(p, e->transform().position());
        // A candidate is skipped only if it is within range and farther than the best so far. With
        // range 10 and a best of 6, an enemy at 8 is skipped, but one at 10.5 is still cast at
        // and, if struck, becomes the result with 10.5 as the new best. An equal distance isn't
        // skipped either, so the later enemy wins a tie. The outcome thus depends on list order,
        // and a faster query has to respect that.
        if (d < range && d > best)
            continue;
        // The direction runs from 1 m above the player's position to half the enemy's height,
        // while the sphere starts at 1.35 m. The cast is therefore parallel to that line and 0.35
        // m above it: for an enemy 1.6 m tall on level ground it arrives at 1.15 m, not 0.8 m.
        const Vector3 dir = e->transform().position() + up * (e->Height() * 0.5f) - (p + up);
        platform::RaycastHit hit;
        if (platform::Physics::SphereCast(p + up * 1.35f, 0.2f, platform::Normalized(dir), hit, range,
                                          c.enemyCastMask, platform::QueryTriggerInteraction::Ignore) &&
            hit.collider && hit.collider->gameObject().GetComponentInParent<ITargetable>()) {
            // The struck collider may belong to another targetable standing in front; the
            // candidate still counts as visible then, as the hit isn't compared with it.
            result = e;
            best = d;
        }
    }
    return result;
}

TEST_F(GameControllerTest, AgreesWithThePlainRuleInCrowdedScenes)
{
    MakeController();
    Step();
    for (int scene = 0; scene < 40; ++scene) {
        SCOPED_TRACE(scene);
        std::vector<platform::GameObject*> made;
        for (int w = 0; w < 4; ++w) {
            platform::GameObject* wall = platform::GameObject::Create("Wall");
            wall->transform().SetPosition(
                Vector3(platform::Random::Range(-4.0f, 4.0f), 1.0f, platform::Random::Range(2.0f, 20.0f)));
            wall->AddComponent<platform::BoxCollider>()->SetSize(Vector3(1.5f, 2.0f, 0.5f));
            made.push_back(wall);
        }
        const int n = platform::Random::Range(1, 31);
        // The check on i makes sure that the last object made is an enemy, so a twin doesn't copy
        // the position of a wall.
        for (int i = 0; i < n; ++i) {
            // Some share a spot (equal distances), some are dead, some are big, many are beyond the range.
            const bool twin = i > 0 && platform::Random::value() < 0.15f;
            const Vector3 pos = twin ? made.back()->transform().position()
                                     : Vector3(platform::Random::Range(-5.0f, 5.0f), 0.0f,
                                               platform::Random::Range(1.0f, 25.0f));
            const float height = platform::Random::value() < 0.2f ? 3.0f : 1.6f;
            gametest::TestEnemy* e = MakeEnemy(pos, height);
            if (platform::Random::value() < 0.15f)
                e->SetCurrHp(0.0f);
            // Dead enemies go into the list as well, so the query itself has to pass over them.
            controller->AddEnemy(e);
            made.push_back(&e->gameObject());
        }
        Step();
        // One scene is asked with three ranges, as enemies stand up to 25 m ahead and the range
        // changes which of them can be skipped and how far the casts go.
        for (float range : {6.0f, 10.0f, 15.0f})
            EXPECT_EQ(controller->GetNearestEnemy(range), ReferenceNearest(*controller, range)) << range;
        for (platform::GameObject* go : made) {
            // The vector holds walls too, for which GetComponent gives null; enemies leave the
            // controller's list before their objects are destroyed.
            if (auto* e = go->GetComponent<gametest::TestEnemy>())
                controller->RemoveEnemy(e);
            platform::GameObject::Destroy(go);
        }
        // Finishes the destruction, so that no collider of this scene blocks a cast in the next.
        Step();
    }
}

} // namespace
