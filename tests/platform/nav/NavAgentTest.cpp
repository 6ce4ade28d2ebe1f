#include "NavTestScene.h"

#include "platform/core/GameObject.h"
#include "platform/math/Rotation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace navtest {
namespace {

using platform::NavMeshAgent;

// A wall across the middle of the road with a gap of 2 m on each side.
const std::vector<Obstacle> kMiddleWall = {{Vector3(0.0f, 1.0f, 20.0f), Vector3(6.0f, 2.0f, 2.0f)}};

bool InsideWall(const Vector3& p)
{
    return std::fabs(p.x) < 3.0f && p.z > 19.0f && p.z < 21.0f;
}

using NavAgentTest = NavFixture;

TEST_F(NavAgentTest, WalksAroundTheObstacleToTheFarEndAndReportsArrival)
{
    MakePart(0.0f, kMiddleWall);
    NavMeshAgent* a = MakeAgent(Vector3(0.0f, 0.0f, 2.0f));
    a->stoppingDistance = 0.5f;
    ASSERT_TRUE(a->isOnNavMesh());
    ASSERT_TRUE(a->SetDestination(Vector3(0.0f, 0.0f, 38.0f)));

    float widest = 0.0f;
    float firstPathLength = -1.0f;
    const int frames = RunUntilArrived(*a, 1200, [&] {
        const Vector3 p = a->transform().position();
        ASSERT_FALSE(InsideWall(p)) << "at (" << p.x << ", " << p.z << ")";
        // Never closer to the wall than the agent radius minus one voxel.
        if (p.z > 19.0f - 0.3f && p.z < 21.0f + 0.3f) {
            ASSERT_GE(std::fabs(p.x), 3.0f + 0.3f);
        }
        widest = std::max(widest, std::fabs(p.x));
        if (firstPathLength < 0.0f && a->hasPath())
            firstPathLength = a->remainingDistance();
    });
    ASSERT_GT(frames, 0) << "did not arrive; remaining " << a->remainingDistance();
    EXPECT_GT(frames, 36.0f / a->speed * 60.0f); // no faster than its speed allows
    EXPECT_LT(frames, 1.5f * 40.0f / a->speed * 60.0f);
    EXPECT_GT(widest, 3.0f);           // went round the wall
    EXPECT_GT(firstPathLength, 36.0f); // the path, not the straight line, once known
    EXPECT_TRUE(a->hasPath());
    EXPECT_LT(platform::Distance(a->transform().position(), Vector3(0.0f, 0.0f, 38.0f)), 0.6f);
    EXPECT_NEAR(a->transform().position().y, 0.0f, 0.11f); // on the road, within one cell height

    // It brakes to a halt there.
    Step(60);
    EXPECT_LT(platform::Magnitude(a->velocity()), 0.05f);
    EXPECT_TRUE(Arrived(*a));
}

// The crowd stepping every other frame (as the game runs it): the frames between coast along the velocity,
// so the agent moves every frame by about one frame's worth, never standing still and then jumping, and
// it goes round the wall and arrives in the time the every-frame crowd takes.
class CoastingNavTest : public NavFixture {
protected:
    CoastingNavTest() : NavFixture(TwoFrameSteps()) {}
    static platform::NavigationConfig TwoFrameSteps()
    {
        platform::NavigationConfig c;
        c.crowdStepFrames = 2;
        return c;
    }
};

TEST_F(CoastingNavTest, WalksSmoothlyRoundTheObstacleAndArrivesAsTheEveryFrameCrowdDoes)
{
    MakePart(0.0f, kMiddleWall);
    NavMeshAgent* a = MakeAgent(Vector3(0.0f, 0.0f, 2.0f));
    a->stoppingDistance = 0.5f;
    ASSERT_TRUE(a->SetDestination(Vector3(0.0f, 0.0f, 38.0f)));
    Step(30); // under way

    Vector3 last = a->transform().position();
    float widest = 0.0f, longestStep = 0.0f, shortestStep = 1e9f;
    int seen = 0;
    // Called before each frame: from the second call on, it sees the move of the frame before.
    const int frames = RunUntilArrived(*a, 1200, [&] {
        const Vector3 p = a->transform().position();
        ASSERT_FALSE(InsideWall(p)) << "at (" << p.x << ", " << p.z << ")";
        if (seen++ == 0)
            return;
        const float moved = platform::Distance(p, last);
        longestStep = std::max(longestStep, moved);
        if (a->remainingDistance() > 2.0f) // cruising, not braking at the end
            shortestStep = std::min(shortestStep, moved);
        last = p;
        widest = std::max(widest, std::fabs(p.x));
    });
    ASSERT_GT(frames, 0) << "did not arrive; remaining " << a->remainingDistance();
    const float perFrame = a->speed / 60.0f;
    EXPECT_LT(longestStep, 1.25f * perFrame); // no double steps
    EXPECT_GT(shortestStep, 0.3f * perFrame); // no frames standing still
    EXPECT_GT(frames + 30, 36.0f / a->speed * 60.0f);
    EXPECT_LT(frames + 30, 1.5f * 40.0f / a->speed * 60.0f);
    EXPECT_GT(widest, 3.0f);
    EXPECT_LT(platform::Distance(a->transform().position(), Vector3(0.0f, 0.0f, 38.0f)), 0.6f);
    Step(60);
    EXPECT_LT(platform::Magnitude(a->velocity()), 0.05f);
    EXPECT_TRUE(Arrived(*a));
}

TEST_F(NavAgentTest, RemainingDistanceBeforeAPathIsKnown)
{
    MakePart(0.0f);
    NavMeshAgent* a = MakeAgent(Vector3(0.0f, 0.0f, 5.0f));
    EXPECT_EQ(a->remainingDistance(), 0.0f); // nothing asked
    EXPECT_FALSE(a->hasPath());

    ASSERT_TRUE(a->SetDestination(Vector3(0.0f, 0.0f, 5.0f)));
    EXPECT_TRUE(a->pathPending());
    EXPECT_NEAR(a->remainingDistance(), 0.0f, 0.01f); // stands on its destination

    ASSERT_TRUE(a->SetDestination(Vector3(0.0f, 0.0f, 15.0f)));
    EXPECT_TRUE(a->pathPending());
    EXPECT_NEAR(a->remainingDistance(), 10.0f, 0.05f); // straight distance until the path is known
    EXPECT_FALSE(Arrived(*a));
    Step();
    EXPECT_FALSE(a->pathPending());
    EXPECT_TRUE(a->hasPath());
    EXPECT_NEAR(a->remainingDistance(), 10.0f, 0.2f);
}

TEST_F(NavAgentTest, ChasingATargetSetEveryFrameArrivesWithoutReplanningEveryFrame)
{
    MakePart(0.0f, kMiddleWall);
    NavMeshAgent* a = MakeAgent(Vector3(0.0f, 0.0f, 2.0f));
    a->stoppingDistance = 1.0f;
    // The target walks from beside the wall to the far end and waits there.
    Vector3 target(3.5f, 0.0f, 16.0f);
    const Vector3 goal(-2.0f, 0.0f, 36.0f);
    int frame = 0;
    const int frames = RunUntilArrived(*a, 1500, [&] {
        target = platform::MoveTowards(target, goal, 2.0f / 60.0f);
        ASSERT_TRUE(a->SetDestination(target));
        ASSERT_FALSE(InsideWall(a->transform().position()));
        ++frame;
    });
    ASSERT_GT(frames, 0) << "did not catch up; remaining " << a->remainingDistance();
    EXPECT_EQ(target, goal);
    EXPECT_LT(platform::Distance(a->transform().position(), goal), a->stoppingDistance + 0.2f);
    // About 22 m of target movement: a new path per replanDistance at most, the rest slides the path's end.
    EXPECT_LE(nav.stats().replans, 30);
    EXPECT_GT(nav.stats().adjustments, frame / 2);
}

TEST_F(NavAgentTest, NewPathsAreStartedAFewPerFrame)
{
    MakePart(0.0f);
    const int budget = nav.config().replansPerFrame;
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 3 * budget; ++i)
        agents.push_back(MakeAgent(Vector3(-4.0f + static_cast<float>(i % 9), 0.0f, 2.0f + 1.5f * (i / 9))));
    for (NavMeshAgent* a : agents)
        ASSERT_TRUE(a->SetDestination(Vector3(0.0f, 0.0f, 35.0f)));
    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(frame);
        Step();
        int pending = 0;
        for (NavMeshAgent* a : agents)
            pending += a->pathPending() ? 1 : 0;
        EXPECT_EQ(pending, (3 - frame) * budget);
        EXPECT_EQ(nav.stats().replans, frame * budget);
    }
}

TEST_F(NavAgentTest, IsStoppedHaltsInPlaceAndKeepsThePath)
{
    MakePart(0.0f);
    NavMeshAgent* a = MakeAgent(Vector3(0.0f, 0.0f, 2.0f));
    ASSERT_TRUE(a->SetDestination(Vector3(0.0f, 0.0f, 30.0f)));
    Step(60);
    ASSERT_GT(platform::Magnitude(a->velocity()), 1.0f);

    a->isStopped = true;
    Step();
    const Vector3 held = a->transform().position();
    Step(30);
    EXPECT_LT(platform::Distance(a->transform().position(), held), 1e-4f);
    EXPECT_EQ(a->velocity(), Vector3(0.0f));
    EXPECT_TRUE(a->hasPath());
    EXPECT_NEAR(a->destination().z, 30.0f, 0.01f);
    EXPECT_FALSE(Arrived(*a));

    a->isStopped = false;
    EXPECT_GT(RunUntilArrived(*a, 900), 0);
}

TEST_F(NavAgentTest, DisablingLeavesTheObjectWhereItIs)
{
    MakePart(0.0f);
    NavMeshAgent* a = MakeAgent(Vector3(0.0f, 0.0f, 2.0f));
    ASSERT_TRUE(a->SetDestination(Vector3(0.0f, 0.0f, 30.0f)));
    Step(60);
    const Vector3 at = a->transform().position();
    a->SetEnabled(false);
    Step(30);
    EXPECT_EQ(a->transform().position(), at);
    EXPECT_EQ(nav.AgentCount(), 0);
    EXPECT_FALSE(a->hasPath());

    a->SetEnabled(true); // joins again where it stands, with no destination
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_LT(platform::Distance(a->transform().position(), at), 1e-3f);
    Step(10);
    EXPECT_LT(platform::Distance(a->transform().position(), at), 1e-3f);
}

TEST_F(NavAgentTest, TwoSurfacesSideBySideEachWithItsAgent)
{
    platform::NavMeshSurface* first = MakePart(0.0f, kMiddleWall);
    platform::NavMeshSurface* second = MakePart(40.0f, kMiddleWall);
    NavMeshAgent* a = MakeAgent(Vector3(0.0f, 0.0f, 2.0f), "A");
    NavMeshAgent* b = MakeAgent(Vector3(0.0f, 0.0f, 42.0f), "B");
    EXPECT_EQ(nav.SurfaceCount(), 2);
    EXPECT_EQ(a->surface(), first);
    EXPECT_EQ(b->surface(), second);

    ASSERT_TRUE(a->SetDestination(Vector3(1.0f, 0.0f, 37.0f)));
    ASSERT_TRUE(b->SetDestination(Vector3(-1.0f, 0.0f, 77.0f)));
    int arrivedA = -1, arrivedB = -1;
    for (int frame = 1; frame <= 1200 && (arrivedA < 0 || arrivedB < 0); ++frame) {
        Step();
        ASSERT_FALSE(InsideWall(a->transform().position()));
        ASSERT_FALSE(InsideWall(b->transform().position() - Vector3(0.0f, 0.0f, 40.0f)));
        if (arrivedA < 0 && Arrived(*a))
            arrivedA = frame;
        if (arrivedB < 0 && Arrived(*b))
            arrivedB = frame;
    }
    EXPECT_GT(arrivedA, 0);
    EXPECT_GT(arrivedB, 0);
    EXPECT_LT(platform::Distance(a->transform().position(), Vector3(1.0f, 0.0f, 37.0f)), 0.1f);
    EXPECT_LT(platform::Distance(b->transform().position(), Vector3(-1.0f, 0.0f, 77.0f)), 0.1f);

    // An agent keeps to its own surface: a destination on the next part snaps to the end of its own.
    ASSERT_TRUE(a->SetDestination(Vector3(0.0f, 0.0f, 42.0f)));
    EXPECT_LT(a->destination().z, 40.0f);
    EXPECT_EQ(a->surface(), first);
}

TEST_F(NavAgentTest, ADestinationOffTheMeshSnapsToTheNearestPoint)
{
    MakePart(0.0f, kMiddleWall);
    // The walkable area keeps the agent radius (0.5, rounded up to whole 0.2 m cells: 0.6) from obstacles,
    // and one cell more from the mesh's outer edges (0.8).
    struct Case {
        const char* name;
        Vector3 asked;
        Vector3 expected;
    };
    const Case cases[] = {
        {"beside the road", Vector3(7.0f, 0.0f, 10.0f), Vector3(4.2f, 0.0f, 10.0f)},
        {"past the far end", Vector3(-1.0f, 0.0f, 42.0f), Vector3(-1.0f, 0.0f, 39.2f)},
        {"above the road", Vector3(2.0f, 3.0f, 30.0f), Vector3(2.0f, 0.0f, 30.0f)},
        {"inside the wall, near its face", Vector3(1.0f, 1.0f, 19.2f), Vector3(1.0f, 0.0f, 18.4f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavMeshAgent* a = MakeAgent(Vector3(0.0f, 0.0f, 5.0f));
        ASSERT_TRUE(a->SetDestination(c.asked));
        EXPECT_LT(platform::Distance(a->destination(), c.expected), 0.1f)
            << "snapped to (" << a->destination().x << ", " << a->destination().y << ", "
            << a->destination().z << ")";
        ASSERT_GT(RunUntilArrived(*a, 900), 0);
        EXPECT_LT(platform::Distance(a->transform().position(), a->destination()), 0.05f);
        platform::GameObject::Destroy(&a->gameObject());
        Step();
    }

    NavMeshAgent* a = MakeAgent(Vector3(0.0f, 0.0f, 5.0f));
    EXPECT_FALSE(a->SetDestination(Vector3(60.0f, 0.0f, 20.0f))); // nothing of the mesh near it
}

TEST_F(NavAgentTest, AnAgentWarpedOffTheMeshIsPutBackOnIt)
{
    MakePart(0.0f);
    NavMeshAgent* a = MakeAgent(Vector3(0.0f, 0.0f, 10.0f));
    ASSERT_TRUE(a->Warp(Vector3(-8.0f, 2.0f, -3.0f))); // off the corner, above
    const Vector3 p = a->transform().position();
    EXPECT_NEAR(p.x, -4.2f, 0.1f);
    EXPECT_NEAR(p.z, 0.8f, 0.1f);
    EXPECT_NEAR(p.y, 0.0f, 0.11f);
    ASSERT_TRUE(a->SetDestination(Vector3(0.0f, 0.0f, 20.0f)));
    EXPECT_GT(RunUntilArrived(*a, 900), 0);

    // Moving the object from outside is a warp too.
    a->transform().SetPosition(Vector3(6.5f, 0.0f, 30.0f));
    Step();
    EXPECT_NEAR(a->transform().position().x, 4.2f, 0.1f);
    EXPECT_TRUE(a->isOnNavMesh());

    // Too far from any mesh: the warp is refused and the agent stays where it was.
    const Vector3 before = a->transform().position();
    EXPECT_FALSE(a->Warp(Vector3(40.0f, 0.0f, 20.0f)));
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_EQ(a->transform().position(), before);
}

TEST_F(NavAgentTest, RebakingUnderStandingAgentsPutsThemOnTheNewMesh)
{
    platform::NavMeshSurface* surface = MakePart(0.0f);
    NavMeshAgent* a = MakeAgent(Vector3(-4.0f, 0.0f, 10.0f));
    ASSERT_TRUE(a->SetDestination(Vector3(-4.0f, 0.0f, 30.0f)));
    Step(10);

    // The road moves 4 m to the right: the agent now stands 3.8 m off the new walkable area (x >= -0.2).
    auto* road = surface->gameObject().transform().Find("Road");
    ASSERT_NE(road, nullptr);
    road->gameObject().GetComponent<platform::NavMeshSourceBox>()->center.x = 4.0f;
    ASSERT_TRUE(surface->BuildNavMesh());
    EXPECT_EQ(a->surface(), surface);
    EXPECT_NEAR(a->transform().position().x, -0.2f, 0.1f);
    EXPECT_NEAR(a->destination().x, -0.2f, 0.1f); // its destination snapped onto the new mesh too
    EXPECT_GT(RunUntilArrived(*a, 900), 0);
    EXPECT_NEAR(a->transform().position().z, 30.0f, 0.1f);

    // Removing the mesh leaves the agent waiting off any mesh; baking again picks it up.
    surface->RemoveData();
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_FALSE(a->SetDestination(Vector3(0.0f, 0.0f, 5.0f)));
    Step(5);
    ASSERT_TRUE(surface->BuildNavMesh());
    Step();
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_GT(RunUntilArrived(*a, 900), 0);
    EXPECT_NEAR(a->transform().position().z, 5.0f, 0.1f);
}

TEST_F(NavAgentTest, TurnsItsObjectTowardItsMovementAtItsAngularSpeed)
{
    MakePart(0.0f);
    struct Case {
        const char* name;
        bool updateRotation;
        bool updatePosition;
    };
    const Case cases[] = {{"moves and turns", true, true},
                          {"moves, keeps its facing", false, true},
                          {"simulates only", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NavMeshAgent* a = MakeAgent(Vector3(0.0f, 0.0f, 5.0f));
        a->transform().SetRotation(platform::Euler(0.0f, 180.0f, 0.0f)); // facing -z, the way it will not go
        a->angularSpeed = 90.0f;
        a->updateRotation = c.updateRotation;
        a->updatePosition = c.updatePosition;
        const platform::Quaternion start = a->transform().rotation();
        ASSERT_TRUE(a->SetDestination(Vector3(0.0f, 0.0f, 35.0f)));
        float maxTurn = 0.0f;
        for (int i = 0; i < 240; ++i) {
            const platform::Quaternion before = a->transform().rotation();
            Step();
            maxTurn = std::max(maxTurn, platform::Angle(before, a->transform().rotation()));
        }
        EXPECT_GT(a->nextPosition().z, 10.0f);
        if (c.updatePosition) {
            EXPECT_EQ(a->transform().position(), a->nextPosition());
        } else {
            EXPECT_EQ(a->transform().position(), Vector3(0.0f, 0.0f, 5.0f));
        }
        if (c.updateRotation) {
            EXPECT_LE(maxTurn, 90.0f / 60.0f + 0.01f);
            EXPECT_LT(platform::Angle(a->transform().forward(), Vector3(0.0f, 0.0f, 1.0f)), 2.0f);
        } else {
            EXPECT_LT(platform::Angle(a->transform().rotation(), start), 1e-3f);
        }
        platform::GameObject::Destroy(&a->gameObject());
        Step();
    }
}

TEST_F(NavAgentTest, AgentsInACrowdKeepApart)
{
    MakePart(0.0f);
    // Eight agents from the near end to one spot at the far end: they reach it side by side, not stacked.
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 8; ++i) {
        NavMeshAgent* a = MakeAgent(Vector3(-3.5f + i * 1.0f, 0.0f, 3.0f));
        a->stoppingDistance = 1.0f;
        a->avoidancePriority = i * 12;
        ASSERT_TRUE(a->SetDestination(Vector3(0.0f, 0.0f, 30.0f)));
        agents.push_back(a);
    }
    Step(900);
    for (size_t i = 0; i < agents.size(); ++i) {
        EXPECT_GT(agents[i]->transform().position().z, 24.0f) << "agent " << i;
        for (size_t j = i + 1; j < agents.size(); ++j)
            EXPECT_GT(
                platform::Distance(agents[i]->transform().position(), agents[j]->transform().position()),
                0.6f)
                << "agents " << i << " and " << j;
    }
    // They steered round each other by sampling velocities, on some of the steps only (alone, or in the
    // final approach, an agent does not sample).
    EXPECT_EQ(nav.stats().crowdSteps, 900);
    EXPECT_GT(nav.stats().samplingAgents, 0);
    EXPECT_LT(nav.stats().samplingAgents, 8 * 900);
    EXPECT_GE(nav.stats().velocitySamples, nav.stats().samplingAgents);
}

} // namespace
} // namespace navtest
