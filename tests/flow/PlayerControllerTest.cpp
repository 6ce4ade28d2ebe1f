/*
 * Checks the player's health, hits and death, and the walk through the finish that ends a level.
 * The fixture's constructor builds a track of three parts, a health upgrade with two levels, and a
 * player whose mover sits on the same object, then runs one frame with everything wired. The tests
 * call the controller and the player directly and read back health, sounds, game state and saved
 * progress.
 */
#include "player/PlayerController.h"

#include "economy/PlayerManager.h"
#include "economy/UpgradeEvents.h"
#include "flow/GameController.h"
#include "flow/GameTestKit.h"
#include "flow/LevelGenerator.h"
#include "platform/audio/AudioManager.h"
#include "platform/math/Rotation.h"
#include "platform/physics/Collider.h"
#include "platform/save/SaveStore.h"
#include "player/PlayerMoveController.h"

#include <algorithm>

using namespace game;
using platform::Vector3;

namespace {

class PlayerControllerTest : public gametest::GameFixture {
protected:
    PlayerControllerTest()
    {
        AppMetricaWrapper::SetLevelCount(1);
        for (int i = 0; i < 3; ++i)
            templates.push_back(gametest::MakePartTemplate(i, 30.0f));
        PlayerManager* manager = platform::GameObject::Create("Progress")->AddComponent<PlayerManager>();
        Upgrade health;
        health.Type = UpgradeType::Health;
        health.Costs = {10, 20};
        // Indexed by upgrade level: 100 points with nothing bought, 120 at level 1.
        health.Value = {100.0f, 120.0f};
        manager->UpgradeConfig.upgrades = {health};

        controller = platform::GameObject::Create("Game")->AddComponent<GameController>();
        generator = platform::GameObject::Create("Track")->AddComponent<LevelGenerator>();
        // The generator holds pointers into the templates vector, so the vector must be full by
        // now: a later push_back could move its elements and leave the pointers dangling.
        for (const platform::Template& t : templates)
            generator->levelParts.push_back(&t);
        controller->levelGenerator = generator;
        platform::GameObject* playerObj = platform::GameObject::Create("Player");
        mover = playerObj->AddComponent<PlayerMoveController>();
        player = playerObj->AddComponent<PlayerController>();
        controller->playerController = player;
        Step();
    }
    // Counts every matching request made so far in the test, not just those of the last frame; the
    // variation filter keeps out sounds requested for anything but the player.
    int Sounds(std::string_view group) const
    {
        const auto& requests = platform::AudioManager::Get().Requests();
        return static_cast<int>(std::count_if(requests.begin(), requests.end(), [group](const auto& r) {
            return r.name == group && r.variation == "Player";
        }));
    }

    std::vector<platform::Template> templates;
    GameController* controller = nullptr;
    LevelGenerator* generator = nullptr;
    PlayerMoveController* mover = nullptr;
    PlayerController* player = nullptr;
};

TEST_F(PlayerControllerTest, HealthComesFromTheUpgradeAndDeathRunsOnce)
{
    EXPECT_FLOAT_EQ(player->maxHp, 100.0f);
    controller->ButtonStartGame();
    player->GetHit(70.0f, Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(player->CurrHp(), 30.0f);
    // 50 points against the 30 left would give -20; health stops at 0 instead.
    player->GetHit(50.0f, Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(player->CurrHp(), 0.0f);
    EXPECT_TRUE(player->IsDead());
    // Hitting a dead player has no effect: after three hits there are still two damage sounds and
    // one death sound.
    player->GetHit(50.0f, Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(Sounds("TakeDamage"), 2);
    EXPECT_EQ(Sounds("Death"), 1);
    EXPECT_FALSE(mover->canControl);
    // The next frame reports the death; the state stays Game.
    Step();
    EXPECT_TRUE(GameController::IsDeadFlag());
    EXPECT_EQ(controller->CurrentGameState(), GameState::Game);
}

TEST_F(PlayerControllerTest, ABoughtHealthLevelRaisesMaximumAndCurrentHealth)
{
    controller->ButtonStartGame();
    player->GetHit(30.0f, Vector3(1.0f, 0.0f, 0.0f));
    // The level is stored before either event is raised, so the unchanged maximum after the Damage
    // event shows that it is the Health event that applies it.
    platform::Saves::SaveInt("Upgrade[Health]", 1);
    OnUpgradeEvent.Raise(UpgradeType::Damage); // other tracks leave health alone
    EXPECT_FLOAT_EQ(player->maxHp, 100.0f);
    OnUpgradeEvent.Raise(UpgradeType::Health);
    EXPECT_FLOAT_EQ(player->maxHp, 120.0f);
    EXPECT_FLOAT_EQ(player->CurrHp(), 90.0f); // the 20 points gained are added to what was left
}

TEST_F(PlayerControllerTest, EnteringTheMenuRestoresFullHealth)
{
    controller->ButtonStartGame();
    player->GetHit(40.0f, Vector3(0.0f, 0.0f, 1.0f));
    // Ending the level leads back to the menu, which lifts health from 60 to the full 100.
    controller->EndLevel();
    EXPECT_FLOAT_EQ(player->CurrHp(), 100.0f);
}

TEST_F(PlayerControllerTest, FinishTriggerCarriesThePlayerThroughAndEndsTheLevel)
{
    controller->ButtonStartGame();
    platform::GameObject* finish = platform::GameObject::Create("Finish");
    finish->SetTag("Finish");
    finish->transform().SetPosition(Vector3(0.0f, 0.0f, 40.0f));
    auto* trigger = finish->AddComponent<platform::BoxCollider>();
    trigger->SetTrigger(true);
    player->transform().SetPosition(Vector3(1.0f, 0.0f, 39.0f));
    // Starts the player off the centre line and facing sideways, so that both the turn and the
    // sideways correction have something to do.
    player->transform().SetRotation(platform::Euler(Vector3(0.0f, 90.0f, 0.0f)));
    // The enter event is raised by hand, so the test does not wait for physics to find an overlap;
    // control is already gone when the call returns.
    platform::ComponentEvents::TriggerEnter(*player, *trigger);
    EXPECT_FALSE(mover->canControl);

    Step(21); // 0.35 s: the turn is done, the walk is half-way
    // A quaternion and its negative describe the same rotation, hence the absolute value: 1 means
    // the player faces straight along the track.
    EXPECT_NEAR(glm::abs(glm::dot(player->transform().rotation(), platform::Quaternion(1, 0, 0, 0))), 1.0f,
                1e-3f);
    EXPECT_EQ(controller->CurrentGameState(), GameState::Game);
    Step(22); // past 0.7 s
    // The walk ends on the centre line, 2 m beyond the finish at z 40. Only then does control
    // return and the level end, moving the counter from 0 to 1 in both the generator and the save.
    const Vector3 p = player->transform().position();
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.z, 42.0f, 1e-4f);
    EXPECT_TRUE(mover->canControl);
    EXPECT_EQ(controller->CurrentGameState(), GameState::Menu);
    EXPECT_EQ(generator->CurLevel(), 1);
    EXPECT_EQ(platform::Saves::LoadInt("CurrLevelLocation", -1), 1);
}

TEST_F(PlayerControllerTest, OtherTriggersAreIgnored)
{
    // This trigger has no Finish tag, so entering it must leave the player in control.
    platform::GameObject* other = platform::GameObject::Create("Zone");
    auto* trigger = other->AddComponent<platform::BoxCollider>();
    trigger->SetTrigger(true);
    platform::ComponentEvents::TriggerEnter(*player, *trigger);
    EXPECT_TRUE(mover->canControl);
}

} // namespace
