/*
 * Bakes navigation meshes from box and triangle sources placed under a surface, then probes points
 * to see what became walkable. A test builds or changes the sources, calls BuildNavMesh (MakePart
 * has already baked when it returns) and samples the result through the global Navigation query.
 * Meshes of enabled surfaces are shared by those queries, so a surface left behind by one case
 * would affect the next.
 */
#include "NavTestScene.h"

#include "platform/core/GameObject.h"
#include "platform/math/Rotation.h"
#include "platform/nav/NavMeshSourceMesh.h"

#include <gtest/gtest.h>

namespace navtest {
namespace {

using platform::Navigation;
using platform::NavMeshHit;

using NavBakeTest = NavFixture;

// True when the mesh has a point within the given distance of p. The default of 5 cm keeps a point
// inside a carved hole from passing by snapping to the hole's rim.
bool OnMesh(const Vector3& p, float within = 0.05f)
{
    NavMeshHit hit;
    return Navigation::SamplePosition(p, hit, within);
}

TEST_F(NavBakeTest, ObstaclesAreCarvedInWorldSpaceWithTheAgentRadiusAround)
{
    // A 2 x 2 crate turned 45 degrees under a parent that is scaled and moved along the road.
    platform::GameObject* part = platform::GameObject::Create("Part");
    auto* road = part->AddComponent<platform::NavMeshSourceBox>();
    // Half the 0.1 m thickness below zero puts the road's top at y = 0; it runs from z = 0 to 40.
    road->center = Vector3(0.0f, -0.05f, 20.0f);
    road->size = Vector3(10.0f, 0.1f, 40.0f);
    platform::GameObject* holder = platform::GameObject::Create("Holder", &part->transform());
    holder->transform().SetLocalPosition(Vector3(0.0f, 0.0f, 10.0f));
    holder->transform().SetLocalScale(Vector3(2.0f));
    platform::GameObject* crate = platform::GameObject::Create("Crate", &holder->transform());
    // The parent's scale of 2 lifts the centre to y = 1, so the 2 m high crate stands on the road.
    crate->transform().SetLocalPosition(Vector3(0.0f, 0.5f, 0.0f));
    crate->transform().SetLocalRotation(platform::Euler(0.0f, 45.0f, 0.0f));
    auto* box = crate->AddComponent<platform::NavMeshSourceBox>();
    box->walkable = false; // 1 x 1 in its space, 2 x 2 in the world
    auto* surface = part->AddComponent<platform::NavMeshSurface>();
    ASSERT_TRUE(surface->BuildNavMesh());
    EXPECT_GT(surface->PolygonCount(), 3);

    // The crate's corners point along the axes, 1.41 m from its centre at (0, 0, 10); 0.6 m of margin.
    struct Case {
        const char* name;
        Vector3 point;
        bool walkable;
    };
    // Along x the blocked area ends near 1.41 + 0.6 = 2.01, so 1.8 is out and 2.4 is in. The point
    // 1.3 m off on both axes is 1.84 m from the centre, past the face's 1 + 0.6 = 1.6; had the
    // crate's rotation been ignored, it would be blocked.
    const Case cases[] = {
        {"crate centre", Vector3(0.0f, 0.0f, 10.0f), false},
        {"inside, near a corner", Vector3(1.2f, 0.0f, 10.0f), false},
        {"within the margin of a corner", Vector3(1.8f, 0.0f, 10.0f), false},
        {"past the margin of a corner", Vector3(2.4f, 0.0f, 10.0f), true},
        {"off a face's diagonal, clear", Vector3(1.3f, 0.0f, 11.3f), true},
        {"open road", Vector3(0.0f, 0.0f, 30.0f), true},
        {"road edge margin", Vector3(4.8f, 0.0f, 30.0f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OnMesh(c.point), c.walkable);
    }
    EXPECT_NEAR(surface->boundsMin().x, -5.0f, 0.01f);
    EXPECT_NEAR(surface->boundsMax().z, 40.0f, 0.01f);
}

TEST_F(NavBakeTest, OnlyActiveSourcesUnderTheSurfaceCount)
{
    platform::NavMeshSurface* surface =
        MakePart(0.0f, {{Vector3(0.0f, 1.0f, 20.0f), Vector3(10.0f, 2.0f, 2.0f)}});
    EXPECT_FALSE(OnMesh(Vector3(0.0f, 0.0f, 20.0f)));

    // A road elsewhere in the scene is not this surface's.
    platform::GameObject* stray = platform::GameObject::Create("Stray");
    auto* far = stray->AddComponent<platform::NavMeshSourceBox>();
    far->center = Vector3(30.0f, 0.0f, 20.0f);
    far->size = Vector3(10.0f, 0.1f, 10.0f);

    // Opening the wall (its object inactive) and baking again lets agents through.
    surface->gameObject().transform().Find("Obstacle")->gameObject().SetActive(false);
    ASSERT_TRUE(surface->BuildNavMesh());
    EXPECT_TRUE(OnMesh(Vector3(0.0f, 0.0f, 20.0f)));
    // A wide radius makes the miss meaningful: the stray road's top is at y = 0.05, right at the
    // default tolerance.
    EXPECT_FALSE(OnMesh(Vector3(30.0f, 0.0f, 20.0f), 1.0f));
}

TEST_F(NavBakeTest, MeshSourcesAreFloorOnlyWhenTheirFrontFacesUp)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> indices;
        bool floor;
    };
    // Winding decides the front. For 0, 1, 2 the edges from corner 0 are (0, 0, 8) and (8, 0, 8),
    // whose cross product is (0, 64, 0), pointing up; swapping the last two indices gives (0, -64,
    // 0).
    const Case cases[] = {
        {"front up", {0, 1, 2, 0, 2, 3}, true},
        {"front down", {0, 2, 1, 0, 3, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::GameObject* go = platform::GameObject::Create("Ground");
        go->transform().SetPosition(Vector3(0.0f, 1.0f, 0.0f));
        auto* mesh = go->AddComponent<platform::NavMeshSourceMesh>();
        // An 8 x 8 square at y = 0 in its space: corners (-4,-4) (-4,4) (4,4) (4,-4) in x/z.
        mesh->vertices = {Vector3(-4.0f, 0.0f, -4.0f), Vector3(-4.0f, 0.0f, 4.0f), Vector3(4.0f, 0.0f, 4.0f),
                          Vector3(4.0f, 0.0f, -4.0f)};
        mesh->indices = c.indices;
        auto* surface = go->AddComponent<platform::NavMeshSurface>();
        EXPECT_EQ(surface->BuildNavMesh(), c.floor);
        EXPECT_EQ(surface->HasData(), c.floor);
        EXPECT_EQ(OnMesh(Vector3(0.0f, 1.0f, 0.0f)), c.floor);
        // Both cases use the same spot, so a mesh surviving from the first would make the second
        // find floor.
        platform::GameObject::Destroy(go);
        Step();
        EXPECT_EQ(nav.SurfaceCount(), 0);
    }
}

TEST_F(NavBakeTest, ABakeWithNothingWalkableFailsAndDropsTheOldMesh)
{
    platform::NavMeshSurface* surface = MakePart(0.0f);
    ASSERT_TRUE(surface->HasData());
    const int warnings = engine.logger.CountAtLeast(platform::LogLevel::Warning);
    surface->gameObject().transform().Find("Road")->gameObject().SetActive(false);
    EXPECT_FALSE(surface->BuildNavMesh());
    EXPECT_FALSE(surface->HasData());
    EXPECT_EQ(nav.SurfaceCount(), 0);
    EXPECT_GT(engine.logger.CountAtLeast(platform::LogLevel::Warning), warnings);
}

TEST_F(NavBakeTest, DisabledSurfacesAreLeftOutUntilEnabledAgain)
{
    platform::NavMeshSurface* surface = MakePart(0.0f);
    platform::NavMeshAgent* a = MakeAgent(Vector3(0.0f, 0.0f, 5.0f));
    ASSERT_TRUE(a->isOnNavMesh());
    surface->SetEnabled(false);
    EXPECT_EQ(nav.SurfaceCount(), 0);
    // The agent loses its mesh at once, with no frame in between; after enabling, a frame is run
    // before it is expected back.
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_FALSE(OnMesh(Vector3(0.0f, 0.0f, 5.0f)));
    surface->SetEnabled(true);
    EXPECT_EQ(nav.SurfaceCount(), 1);
    Step();
    EXPECT_TRUE(a->isOnNavMesh());
}

} // namespace
} // namespace navtest
