/*
 * Checks what casts and overlap tests against the physics world report: which collider answers, at
 * what distance, with which normal and in what order. Each test places boxes, spheres or a mesh at
 * round coordinates, so the expected distance is plain arithmetic on faces and radii. Queries run
 * straight after colliders are created, enabled or disabled; only the test that moves colliders
 * steps the world first. Names identify the struck object in most tests, so objects that share a
 * scene need different names.
 */
#include "PhysicsFixture.h"

namespace physicstest {
namespace {

using PhysicsQueries = PhysicsFixture;
// Slack for distances and contact points; normals are held to a tighter 1e-3.
constexpr float kTol = 2e-3f;

// The same cast runs under each trigger handling, so only that argument can change the answer. The
// trigger stands in front: if it counts, it must hide the solid box behind it.
TEST_F(PhysicsQueries, SphereCastHitsTheNearerColliderAndHonoursTriggerHandling)
{
    // Along +z from the origin: a trigger at 3, a solid box at 6, another solid box at 10 (radius 0.5).
    Box("trigger", {0, 0, 3}, {2, 2, 1}, 0, true);
    Box("near", {0, 0, 6}, {2, 2, 1});
    Box("far", {0, 0, 10}, {2, 2, 1});

    struct Case {
        const char* name;
        QueryTriggerInteraction triggers;
        const char* expected;
        float distance; // of the sphere's centre: face minus radius
    };
    // The near box is centred at 6 and 1 deep, so its face is at 5.5 and the sphere's centre stops
    // at 5.0. For the trigger, face 2.5 gives 2.0.
    const Case cases[] = {
        {"triggers ignored", QueryTriggerInteraction::Ignore, "near", 5.5f - 0.5f},
        {"triggers collide", QueryTriggerInteraction::Collide, "trigger", 2.5f - 0.5f},
        {"global setting (hit triggers)", QueryTriggerInteraction::UseGlobal, "trigger", 2.5f - 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 20.0f, kAllLayers, c.triggers));
        EXPECT_EQ(hit.collider->gameObject().name(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, kTol);
        // The distance is the centre's travel, while the point lies on the struck face one radius
        // further on: 5.0 + 0.5 = 5.5.
        EXPECT_NEAR(hit.point.z, c.distance + 0.5f, kTol);
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    }
    // This has to come after the loop, whose UseGlobal case expects triggers to be hit.
    Physics::SetQueriesHitTriggers(false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 20.0f));
    EXPECT_EQ(hit.collider->gameObject().name(), "near");
    // Touching the near box takes 5.0 of travel, so a limit of 4.0 ends the cast short of it.
    EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 4.0f, kAllLayers,
                                     QueryTriggerInteraction::Ignore))
        << "the near box lies beyond maxDistance";
}

TEST_F(PhysicsQueries, LayerMaskExcludesALayer)
{
    Box("enemy", {0, 0, 4}, {1, 1, 1}, 9);
    Box("wall", {0, 0, 8}, {1, 1, 1}, 10);
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.2f, {0, 0, 1}, hit, 20.0f, kAllLayers));
    EXPECT_EQ(hit.collider->gameObject().name(), "enemy");
    // With only bit 10 set, the enemy on layer 9 neither answers nor blocks the wall behind it.
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.2f, {0, 0, 1}, hit, 20.0f, 1u << 10));
    EXPECT_EQ(hit.collider->gameObject().name(), "wall");
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 20.0f, 1u << 10));
    EXPECT_EQ(hit.collider->gameObject().name(), "wall");
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 20.0f, 1u << 11));
    // The default mask leaves out "Ignore Raycast" (layer 2).
    Box("ignored", {0, 0, 2}, {1, 1, 1}, 2);
    // The ignored box has its face at 1.5, ahead of the enemy's at 3.5, so getting the enemy shows
    // that the box was passed over.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "enemy");
}

TEST_F(PhysicsQueries, CastsSkipCollidersOverlappingTheOrigin)
{
    // The caster stands inside its own capsule (the enemy sight cast starts inside the player).
    auto* self = Make("self", {0, 0, 0})->AddComponent<CapsuleCollider>();
    // Its centre is 0.3 from the origin, less than its own radius of 0.4, so the ray starts inside
    // it as well.
    Sphere("blob", {0, 0, 0.3f}, 0.4f); // overlaps the cast sphere at the origin, and lies ahead
    Box("target", {0, 0, 5}, {1, 1, 1});
    (void)self;
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.2f, {0, 0, 1}, hit, 10.0f));
    EXPECT_EQ(hit.collider->gameObject().name(), "target");
    EXPECT_NEAR(hit.distance, 4.5f - 0.2f, kTol);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 10.0f));
    EXPECT_EQ(hit.collider->gameObject().name(), "target");
    // Backwards the cast leaves both overlapping colliders and strikes nothing.
    EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.2f, {0, 0, -1}, hit, 10.0f));
    // A sphere that merely comes close at the start is an ordinary hit.
    Box("close", {3, 0, 0.5f}, {1, 1, 1});
    // The sphere's front starts at z = -0.3 + 0.2 = -0.1 and the box's face is at 0, which leaves
    // a gap of 0.1.
    ASSERT_TRUE(Physics::SphereCast({3, 0, -0.3f}, 0.2f, {0, 0, 1}, hit, 10.0f));
    EXPECT_EQ(hit.collider->gameObject().name(), "close");
    EXPECT_NEAR(hit.distance, 0.1f, kTol);
}

TEST_F(PhysicsQueries, AllHitsComeNearestFirstAndOverlapsFindTouchingColliders)
{
    // Created out of distance order, so that creation order cannot pass for nearest first.
    Box("b", {0, 0, 6}, {1, 1, 1});
    Box("a", {0, 0, 3}, {1, 1, 1});
    // A trigger, which the RaycastAll below must still count although it names no trigger
    // handling.
    Box("c", {0, 0, 9}, {1, 1, 1}, 0, true);
    RaycastHit hits[4];
    ASSERT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, hits, 20.0f), 3);
    EXPECT_EQ(hits[0].collider->gameObject().name(), "a");
    EXPECT_EQ(hits[1].collider->gameObject().name(), "b");
    EXPECT_EQ(hits[2].collider->gameObject().name(), "c");
    EXPECT_NEAR(hits[1].distance, 5.5f, kTol);
    ASSERT_EQ(Physics::SphereCastAll({0, 0, 0}, 0.3f, {0, 0, 1}, std::span(hits, 2), 20.0f), 2)
        << "a short buffer keeps the nearest";
    EXPECT_EQ(hits[1].collider->gameObject().name(), "b");

    Collider* found[8];
    int n = Physics::OverlapSphere({0, 0, 4.5f}, 1.2f, found); // reaches a (face 3.5) and b (face 5.5)
    ASSERT_EQ(n, 2);
    EXPECT_NE(found[0], found[1]);
    // This sphere spans z 7.4 to 8.6, past b's far face at 6.5 and into c's near face at 8.5, so
    // only the trigger is in reach.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 8}, 0.6f, found, kAllLayers, QueryTriggerInteraction::Ignore), 0);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 8}, 0.6f, found, kAllLayers, QueryTriggerInteraction::Collide),
              1);
    // Spans 3.6 to 5.4, which fits in the gap between a's far face at 3.5 and b's near face at
    // 5.5.
    EXPECT_FALSE(Physics::CheckSphere({0, 0, 4.5f}, 0.9f));
}

TEST_F(PhysicsQueries, HitsAtTheSameDistanceComeInTheOrderTheirCollidersWereMade)
{
    // More boxes than a small sort handles alone, all with their near face at z = 2.5; a few farther ones
    // among them. Equal distances must not come out in the broadphase's order or the sort's.
    constexpr int kSame = 24;
    std::vector<std::string> names;
    for (int i = 0; i < kSame + 4; ++i) {
        names.push_back("box" + std::to_string(i));
        // True for i = 3, 10, 17 and 24: four far boxes out of 28, leaving exactly kSame at the
        // shared distance.
        const bool far = i % 7 == 3;
        Box(names.back().c_str(), {0, 0, far ? 6.0f : 3.0f}, {1, 1, 1});
    }
    RaycastHit hits[40];
    const int n = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, hits, 20.0f);
    ASSERT_EQ(n, kSame + 4);
    std::vector<std::string> order;
    for (int i = 0; i < n; ++i)
        order.push_back(hits[i].collider->gameObject().name());
    // Two passes over the creation order: first the boxes at the shared distance, then the far
    // ones, which tie among themselves too.
    std::vector<std::string> expected;
    for (bool far : {false, true})
        for (int i = 0; i < kSame + 4; ++i)
            if ((i % 7 == 3) == far)
                expected.push_back(names[static_cast<size_t>(i)]);
    EXPECT_EQ(order, expected);
    // Queries that return a single hit must settle the tie the same way, in favour of the first
    // box made.
    RaycastHit nearest;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, nearest, 20.0f));
    EXPECT_EQ(nearest.collider->gameObject().name(), "box0");
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.2f, {0, 0, 1}, nearest, 20.0f));
    EXPECT_EQ(nearest.collider->gameObject().name(), "box0");
}

// Switching off the collider and deactivating its object are tried separately, each undone before
// the next. No step runs in between, so queries must notice the change at once.
TEST_F(PhysicsQueries, DisabledCollidersAreNotQueried)
{
    BoxCollider* box = Box("box", {0, 0, 4}, {1, 1, 1});
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    box->SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    box->SetEnabled(true);
    box->gameObject().SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    box->gameObject().SetActive(true);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, box);
}

TEST_F(PhysicsQueries, MovedStaticAndKinematicCollidersAreFoundWhereTheyWentAfterAStep)
{
    for (bool kinematic : {false, true}) {
        SCOPED_TRACE(kinematic ? "kinematic body" : "static collider");
        // The second pass works 20 units away, so the box left by the first pass cannot answer its
        // rays.
        float x = kinematic ? 20.0f : 0.0f;
        BoxCollider* box = Box("mover", {x, 0, 5}, {1, 1, 1});
        if (kinematic)
            box->gameObject().AddComponent<Rigidbody>()->SetKinematic(true);
        Step(1);
        ASSERT_TRUE(Physics::Raycast({x, 0, 0}, {0, 0, 1}, 10.0f));
        box->transform().SetPosition({x + 3, 0, 5});
        Step(1);
        EXPECT_FALSE(Physics::Raycast({x, 0, 0}, {0, 0, 1}, 10.0f));
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({x + 3, 0, 0}, {0, 0, 1}, hit, 10.0f));
        EXPECT_EQ(hit.collider, box);
        EXPECT_NEAR(hit.distance, 4.5f, kTol);
        // Turning and scaling follow too.
        box->transform().SetLocalScale({1, 1, 3});
        // Scaling z by 3 makes the half depth 1.5, which brings the face from 4.5 to 5 - 1.5 =
        // 3.5.
        Step(1);
        ASSERT_TRUE(Physics::Raycast({x + 3, 0, 0}, {0, 0, 1}, hit, 10.0f));
        EXPECT_NEAR(hit.distance, 3.5f, kTol);
    }
}

TEST_F(PhysicsQueries, MeshCollidersAreHitFromBothSides)
{
    // A 10 × 10 floor quad at y = 0.
    const Vector3 v[] = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}};
    // Both triangles are wound so that their edge cross product points up (+y).
    const uint32_t idx[] = {0, 1, 2, 0, 2, 3};
    Make("floor", {0, 0, 0})->AddComponent<MeshCollider>()->SetMesh(v, idx);
    RaycastHit hit;
    // x = z = 1 lies on the diagonal the two triangles share, so the cast also shows that the seam
    // lets nothing through.
    ASSERT_TRUE(Physics::SphereCast({1, 6, 1}, 0.125f, {0, -1, 0}, hit, 20.0f));
    EXPECT_NEAR(hit.distance, 6.0f - 0.125f, kTol);
    EXPECT_NEAR(hit.point.y, 0.0f, kTol);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    // From below, the normal must point back at the caster, against the winding.
    ASSERT_TRUE(Physics::Raycast({1, -2, 1}, {0, 1, 0}, hit, 5.0f));
    EXPECT_NEAR(hit.distance, 2.0f, kTol);
    EXPECT_NEAR(hit.normal.y, -1.0f, 1e-3f);
}

} // namespace
} // namespace physicstest
