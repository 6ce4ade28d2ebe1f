#include "PhysicsFixture.h"

namespace physicstest {
namespace {

using PhysicsLifecycle = PhysicsFixture;

TEST_F(PhysicsLifecycle, InterpolatedBodiesShowABlendOfTheLastTwoSteps)
{
    GameObject* go = Make("ball", {0, 0, 0});
    go->AddComponent<SphereCollider>();
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetInterpolation(RigidbodyInterpolation::Interpolate);
    rb->SetVelocity({6, 0, 0}); // 0.1 m per step
    // Frames of half a step: a step every other frame, the transform between the last two step poses.
    Step(1, kDt / 2);
    EXPECT_FLOAT_EQ(go->transform().position().x, 0.0f);
    Step(1, kDt / 2); // step 1: body at 0.1, transform at the previous pose
    EXPECT_NEAR(rb->position().x, 0.1f, 1e-5f);
    EXPECT_NEAR(go->transform().position().x, 0.0f, 1e-5f);
    Step(1, kDt / 2);
    EXPECT_NEAR(go->transform().position().x, 0.05f, 1e-5f);
    Step(1, kDt / 2); // step 2
    EXPECT_NEAR(go->transform().position().x, 0.1f, 1e-5f);
    EXPECT_NEAR(rb->position().x, 0.2f, 1e-5f);
    // Game code moving the object teleports the body, and the blend starts over from there.
    go->transform().SetPosition({5, 0, 0});
    Step(2, kDt / 2);
    EXPECT_NEAR(rb->position().x, 5.1f, 1e-4f);
    EXPECT_NEAR(go->transform().position().x, 5.0f, 1e-4f);
    Step(1, kDt / 2);
    EXPECT_NEAR(go->transform().position().x, 5.05f, 1e-4f);
}

TEST_F(PhysicsLifecycle, DestroyingCollidersMidContactIsSafe)
{
    Box("floor", {0, -0.5f, 0}, {20, 1, 20});
    BoxCollider* zone = Box("zone", {0, 1, 0}, {4, 2, 4}, 0, true);
    Probe* zoneProbe = Watch(zone);
    std::vector<GameObject*> bodies;
    for (int i = 0; i < 4; ++i) {
        GameObject* body = Make("body", {float(i) - 1.5f, 0.6f, 0});
        body->AddComponent<BoxCollider>();
        GameObject* limb = GameObject::Create("limb", &body->transform());
        limb->transform().SetLocalPosition({0, 0.5f, 0});
        limb->AddComponent<SphereCollider>()->SetRadius(0.2f);
        body->AddComponent<Rigidbody>();
        bodies.push_back(body);
    }
    Step(10);
    ASSERT_EQ(zoneProbe->enters, 8) << "each body's two colliders entered";
    GameObject::Destroy(bodies[0]);                            // a whole body
    GameObject::Destroy(bodies[1]->GetComponent<Rigidbody>()); // a body, leaving its colliders static
    GameObject::Destroy(bodies[2]->transform().GetChild(0)->gameObject().GetComponent<Collider>()); // a child
    bodies[3]->SetActive(false);
    Step(2);
    // Destroyed colliders send no exit. The deactivated body's two do, and so do the two colliders left
    // static by their body's destruction: a static trigger does not see static colliders.
    EXPECT_EQ(zoneProbe->exits, 4);
    GameObject::Destroy(zone->GetComponent<Probe>());
    GameObject::Destroy(&zone->gameObject());
    Step(5);
    bodies[3]->SetActive(true);
    Step(5);
    EXPECT_EQ(Physics::Get().stats().colliders, 1 + 2 + 1 + 2);
    EXPECT_FALSE(Physics::Raycast({-1.5f, 5, 0}, {0, -1, 0}, 4.0f))
        << "the destroyed body is gone from the world";
}

TEST_F(PhysicsLifecycle, SweptBodyPushesTheDynamicBodyItStrikes)
{
    GameObject* crate = Make("crate", {0, 0, 5});
    crate->AddComponent<BoxCollider>();
    auto* crateBody = crate->AddComponent<Rigidbody>();
    crateBody->SetUseGravity(false);
    GameObject* ball = Make("ball", {0, 0, 0});
    ball->AddComponent<SphereCollider>()->SetRadius(0.1f);
    auto* rb = ball->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetCollisionDetectionMode(CollisionDetectionMode::Swept);
    rb->SetVelocity({0, 0, 30});
    Step(20);
    // Equal masses, no bounce: the momentum is shared.
    EXPECT_NEAR(crateBody->velocity().z, 15.0f, 0.5f);
    EXPECT_NEAR(rb->velocity().z, 15.0f, 0.5f);
    EXPECT_GT(crate->transform().position().z, 5.5f);
}

TEST_F(PhysicsLifecycle, SweptBodyBouncesAsItsBouncinessSays)
{
    struct Case {
        const char* name;
        float bounciness; // of both the ball and the wall
        float expectedVz;
    };
    const Case cases[] = {
        {"dead stop", 0.0f, 0.0f}, {"half", 0.5f, -30.0f * 0.25f}, {"elastic", 1.0f, -30.0f}};
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x += 10.0f;
        BoxCollider* wall = Box("wall", {x, 0, 3}, {2, 2, 0.2f});
        wall->SetBounciness(c.bounciness);
        GameObject* ball = Make("ball", {x, 0, 0});
        auto* sphere = ball->AddComponent<SphereCollider>();
        sphere->SetRadius(0.1f);
        sphere->SetBounciness(c.bounciness);
        auto* rb = ball->AddComponent<Rigidbody>();
        rb->SetUseGravity(false);
        rb->SetCollisionDetectionMode(CollisionDetectionMode::Swept);
        rb->SetVelocity({0, 0, 30});
        Step(10);
        EXPECT_NEAR(rb->velocity().z, c.expectedVz, 1e-3f);
        EXPECT_LT(ball->transform().position().z, 3.0f);
    }
}

TEST_F(PhysicsLifecycle, ContinuousDynamicBodiesDoNotFallThroughThinFloors)
{
    BoxCollider* floor = Box("floor", {0, -0.05f, 0}, {10, 0.1f, 10});
    Probe* probe = Watch(floor);
    GameObject* bone = Make("bone", {0, 3, 0});
    bone->AddComponent<CapsuleCollider>()->SetRadius(0.05f);
    auto* rb = bone->AddComponent<Rigidbody>();
    rb->SetCollisionDetectionMode(CollisionDetectionMode::ContinuousDynamic);
    rb->SetVelocity({0, -40, 0}); // 0.67 m per step against a 0.1 m floor
    Step(60);
    EXPECT_GT(bone->transform().position().y, 0.0f);
    EXPECT_EQ(probe->collisions, 1);
}

TEST_F(PhysicsLifecycle, PooledProjectilesCanBeReusedManyTimes)
{
    BoxCollider* target = Box("target", {0, 1, 8}, {2, 2, 0.3f});
    Probe* probe = Watch(target);
    GameObject* bullet = Make("bullet", {0, 1, 0});
    bullet->AddComponent<SphereCollider>()->SetRadius(0.1f);
    auto* rb = bullet->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetKinematic(true);
    rb->SetCollisionDetectionMode(CollisionDetectionMode::Swept);
    for (int shot = 0; shot < 20; ++shot) {
        bullet->SetActive(false); // despawned into the pool
        Step(1);
        bullet->transform().SetPosition({0, 1, 0});
        bullet->SetActive(true); // spawned and launched
        rb->SetKinematic(false);
        rb->AddForce({0, 0, 60}, ForceMode::VelocityChange);
        Step(12);
        rb->SetVelocity(Vector3(0.0f));
        rb->SetKinematic(true);
    }
    EXPECT_EQ(probe->collisions, 20);
}

} // namespace
} // namespace physicstest
