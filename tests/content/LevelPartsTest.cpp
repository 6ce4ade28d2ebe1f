// The shipped level parts as the game builds them: every enemy starts clear of the cover, and from the
// character's starting spot every spawn point and the door can be walked to on the part's baked mesh.

#include "content/GameData.h"
#include "content/GameTemplates.h"
#include "flow/LevelPart.h"
#include "flow/SpawnPoint.h"
#include "platform/app/EngineServices.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace platform;

class LevelParts : public testsupport::EngineFixture {
protected:
    LevelParts()
    {
        std::string error;
        EXPECT_TRUE(InstallEngineServices(engine, {}, error)) << error;
        EXPECT_TRUE(game::LoadGameData(error)) << error;
        game::ApplyPhysicsData(game::Data().physics);
    }

    // Walks `agent` to `target` [world m]; true once it stands within `near` m of it (on the ground plane).
    bool WalkTo(NavMeshAgent& agent, const Vector3& target, float near)
    {
        if (!agent.SetDestination(target))
            return false;
        for (int frame = 0; frame < 60 * 30; ++frame) {
            Step();
            Vector3 d = agent.transform().position() - target;
            d.y = 0.0f;
            if (glm::length(d) < near)
                return true;
        }
        return false;
    }
};

TEST_F(LevelParts, ComeInBothThemesWithTheFirstBatchOnTheStreet)
{
    const std::vector<game::LevelPartData>& levels = game::Data().levels;
    ASSERT_GE(levels.size(), 16u);
    std::set<game::PartTheme> themes;
    for (const game::LevelPartData& p : levels)
        themes.insert(p.theme);
    EXPECT_EQ(themes.size(), static_cast<size_t>(game::kPartThemeCount));
    // The first eight levels of an install play the street parts they always have.
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(levels[i].theme, game::PartTheme::Street) << "part " << i;
}

TEST_F(LevelParts, EverySpawnPointStandsClearOfCover)
{
    const LayerMask obstacles = 1u << Layers::NameToLayer("Obstacle");
    float z = 0.0f;
    for (const Template& t : game::Templates().levelParts) {
        SCOPED_TRACE(t.name);
        GameObject* go = Instantiate(t, {0, 0, z});
        auto* part = go->GetComponent<game::LevelPart>();
        ASSERT_NE(part, nullptr);
        Physics::SyncTransforms();
        for (game::SpawnPoint* s : part->spawnPoints) {
            // An ordinary enemy is 0.4 m round; the boss stands on legs a metre out.
            const float radius = s->isBoss ? 1.0f : 0.45f;
            const Vector3 at = s->transform().position() + Vector3(0, 0.9f, 0);
            EXPECT_FALSE(Physics::CheckSphere(at, radius, obstacles, QueryTriggerInteraction::Ignore))
                << "spawn point at x " << at.x << ", z " << at.z - z;
        }
        z += part->Length() + 10.0f;
    }
}

TEST_F(LevelParts, EverySpawnPointAndTheDoorCanBeWalkedToFromTheStart)
{
    float z = 0.0f;
    for (const Template& t : game::Templates().levelParts) {
        SCOPED_TRACE(t.name);
        GameObject* go = Instantiate(t, {0, 0, z});
        auto* part = go->GetComponent<game::LevelPart>();
        ASSERT_TRUE(part->navMesh->BuildNavMesh());
        GameObject* walker = GameObject::Create("Walker");
        walker->transform().SetPosition({0, 0, z + 3.0f}); // where the carry-through sets the character down
        auto* agent = walker->AddComponent<NavMeshAgent>();
        agent->radius = 0.4f;
        agent->speed = 12.0f;
        agent->acceleration = 40.0f;
        ASSERT_TRUE(agent->isOnNavMesh());
        for (game::SpawnPoint* s : part->spawnPoints) {
            const Vector3 p = s->transform().position();
            EXPECT_TRUE(WalkTo(*agent, p, 0.8f)) << "spawn point at x " << p.x << ", z " << p.z - z;
        }
        const float length = part->Length();
        EXPECT_TRUE(WalkTo(*agent, {0, 0, z + length - 1.0f}, 0.8f)) << "the door";
        GameObject::Destroy(walker);
        GameObject::Destroy(go);
        Step();
        z += length + 10.0f;
    }
}

} // namespace
