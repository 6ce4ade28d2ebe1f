#include "AiTestSupport.h"

#include "platform/nav/NavMeshSourceBox.h"
#include "platform/nav/NavMeshSurface.h"

#include <algorithm>

using namespace aitest;

using EnemyFightTest = AiFixture;

// The shipped brain on a baked road: the enemy waits, walks up to the player, strikes once it is in reach
// and keeps striking while the player stands there.
TEST_F(EnemyFightTest, ShippedToiletBrainWalksUpAndKeepsStriking)
{
    platform::GameObject* part = platform::GameObject::Create("Part");
    platform::GameObject* road = platform::GameObject::Create("Road", &part->transform());
    auto* box = road->AddComponent<platform::NavMeshSourceBox>();
    box->center = platform::Vector3(0.0f, -0.05f, 20.0f);
    box->size = platform::Vector3(10.0f, 0.1f, 40.0f);
    auto* surface = part->AddComponent<platform::NavMeshSurface>();
    ASSERT_TRUE(surface->BuildNavMesh());

    game::BrainLibrary library;
    std::string error;
    ASSERT_TRUE(library.LoadFile(error)) << error;
    g_player.position = {0.0f, 0.0f, 2.0f};
    TestCharacter* enemy = MakeEnemy(library.FindBrain("Toilet"), {0.5f, 0.0f, 16.0f});
    enemy->rotateSpeed = 8.0f;

    int firstAttack = -1;
    float distanceAtFirst = 0.0f;
    for (int frame = 0; frame < 60 * 20; ++frame) {
        Step(1);
        if (firstAttack < 0 && !rec.events.empty()) {
            firstAttack = frame;
            distanceAtFirst = platform::Distance(enemy->transform().position(), g_player.position);
        }
    }
    ASSERT_GE(firstAttack, 0) << "never struck";
    EXPECT_GT(firstAttack, 20); // it waited, then walked 14 m
    EXPECT_LT(distanceAtFirst, 1.7f);
    // Twenty seconds in reach of a player who never moves: strike after strike.
    const auto attacks = std::count(rec.events.begin(), rec.events.end(), std::string("Attack"));
    EXPECT_GE(attacks, 5);
    EXPECT_GT(enemy->transform().forward().z, -1.01f);
    EXPECT_LT(enemy->transform().forward().z, -0.8f); // facing the player, down the road

    // The player dies: the strikes stop.
    g_player.isDead = true;
    Step(120);
    rec.Clear();
    Step(300);
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), std::string("Attack")), 0);
}
