/*
 * Drives small physics scenes step by step and checks what trigger listeners are told, and how the
 * layer matrix filters contacts. Probes attached with Watch count enters, exits and collisions,
 * and the counts are read after Step, once the step has delivered its events. A step lasts 1/60 s,
 * so a speed of 6 m/s moves a body 0.1 m per step.
 */
#include "PhysicsFixture.h"

namespace physicstest {
namespace {

using PhysicsTriggers = PhysicsFixture;

// The position is that of the feet: the capsule's centre is raised 1 m above the object's origin,
// so a walker placed at y = 0.1 starts just above a floor whose top is at y = 0.
CharacterController* MakeWalker(const Vector3& feet)
{
    GameObject* go = GameObject::Create("player");
    go->transform().SetPosition(feet);
    auto* cc = go->AddComponent<CharacterController>();
    cc->SetCenter({0, 1, 0});
    return cc;
}

TEST_F(PhysicsTriggers, EnterOncePerEntryExitOnLeavingAndOnDisabling)
{
    Box("floor", {0, -0.5f, 0}, {40, 1, 40});
    BoxCollider* finish = Box("finish", {0, 1, 5}, {4, 2, 1}, 0, true);
    std::vector<std::string> log;
    Probe* finishProbe = Watch(finish);
    // Only the finish side writes to the log, so the final comparison holds one line per event
    // although both sides count it.
    finishProbe->log = &log;
    CharacterController* cc = MakeWalker({0, 0.1f, 0});
    Probe* playerProbe = Watch(cc);

    // Moves and steps alternate because triggers are evaluated in the step; one large Move could
    // jump over the zone. The small downward part brings the walker onto the floor and keeps it
    // there.
    auto walk = [&](float dz, int frames) {
        for (int i = 0; i < frames; ++i) {
            cc->Move({0, -0.05f, dz});
            Step(1);
        }
    };
    walk(0.1f, 50); // z 0 -> 5: into the trigger
    EXPECT_EQ(finishProbe->enters, 1);
    EXPECT_EQ(playerProbe->enters, 1);
    EXPECT_EQ(playerProbe->lastOther, finish);
    EXPECT_EQ(finishProbe->exits, 0);
    walk(0.1f, 40); // z 5 -> 9: out the far side
    EXPECT_EQ(finishProbe->enters, 1);
    EXPECT_EQ(finishProbe->exits, 1);
    EXPECT_EQ(playerProbe->exits, 1);
    walk(-0.1f, 40); // back in
    EXPECT_EQ(finishProbe->enters, 2);
    EXPECT_EQ(finishProbe->exits, 1);

    // Disabling the trigger while the player stands in it: exit once, on both sides; enabling: enter.
    finish->SetEnabled(false);
    Step(1);
    EXPECT_EQ(finishProbe->exits, 2) << "the disabled collider's own object hears it too";
    EXPECT_EQ(playerProbe->exits, 2);
    // Further steps with the trigger still disabled must not repeat the exit.
    Step(3);
    EXPECT_EQ(playerProbe->exits, 2);
    finish->SetEnabled(true);
    Step(1);
    EXPECT_EQ(playerProbe->enters, 3);
    // Deactivating the player's object: the trigger hears the exit, the inactive player does not.
    cc->gameObject().SetActive(false);
    Step(1);
    EXPECT_EQ(finishProbe->exits, 3);
    EXPECT_EQ(playerProbe->exits, 2);
    const std::vector<std::string> expected = {
        "finish enter player", "finish exit player",  "finish enter player",
        "finish exit player",  "finish enter player", "finish exit player",
    };
    EXPECT_EQ(log, expected);
}

TEST_F(PhysicsTriggers, TriggersDoNotBlockAndDisabledComponentsHearNothing)
{
    // The zone covers z 2 to 4, so a ball of radius 0.25 overlaps it while its centre is between
    // about 1.75 and 4.25.
    BoxCollider* zone = Box("zone", {0, 0, 3}, {2, 2, 2}, 0, true);
    Probe* probe = Watch(zone);
    // Both probes sit on the same object, so the silence of this one comes from its own disabled
    // state and not from a lack of events.
    Probe* mute = Watch(zone);
    mute->SetEnabled(false);
    GameObject* ball = Make("ball", {0, 0, 0});
    ball->AddComponent<SphereCollider>()->SetRadius(0.25f);
    auto* rb = ball->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetVelocity({0, 0, 6});
    Step(60); // 6 m: through the zone and out
    EXPECT_GT(ball->transform().position().z, 5.5f);
    EXPECT_EQ(probe->enters, 1);
    EXPECT_EQ(probe->exits, 1);
    EXPECT_EQ(mute->enters, 0);
}

TEST_F(PhysicsTriggers, FastSweptBodyCrossingATriggerInOneStepEntersAndExits)
{
    // The gate covers z 4.9 to 5.1 and the bullet's centre lands on 2, 4, 6, 8 and 10. No step
    // ends in an overlap, so the enter and the exit both have to come from the sweep between 4 and
    // 6.
    BoxCollider* gate = Box("gate", {0, 0, 5}, {2, 2, 0.2f}, 0, true);
    Probe* probe = Watch(gate);
    GameObject* bullet = Make("bullet", {0, 0, 0});
    bullet->AddComponent<SphereCollider>()->SetRadius(0.05f);
    auto* rb = bullet->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetCollisionDetectionMode(CollisionDetectionMode::Swept);
    rb->SetVelocity({0, 0, 120}); // 2 m per step
    Step(5);
    EXPECT_EQ(probe->enters, 1);
    EXPECT_EQ(probe->exits, 1);
    EXPECT_GT(bullet->transform().position().z, 9.0f) << "a trigger does not stop it";
}

TEST_F(PhysicsTriggers, CollisionMatrixIgnoresAPair)
{
    Layers::SetName(8, "Bullet");
    Layers::SetName(9, "Road");
    const LayerPair ignored[] = {{"Bullet", "Road"}};
    ASSERT_TRUE(Physics::LoadIgnoredLayerPairs(ignored));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 9));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 8));
    // An unknown layer name makes the load fail, and the pair from the earlier load is gone as
    // well, so a failed load does not keep the old matrix.
    const LayerPair unknown[] = {{"Bullet", "Nope"}};
    EXPECT_FALSE(Physics::LoadIgnoredLayerPairs(unknown));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 9)) << "a load starts from a clean matrix";
    // The pair is set again by index because the failed load cleared it, and the drops below
    // depend on it.
    Physics::IgnoreLayerCollision(8, 9);

    BoxCollider* road = Box("road", {0, -0.5f, 0}, {20, 1, 20}, 9);
    BoxCollider* zone = Box("zone", {3, 0.5f, 0}, {1, 1, 1}, 9, true);
    Probe* roadProbe = Watch(road);
    Probe* zoneProbe = Watch(zone);
    auto drop = [&](const char* name, float x, int layer) {
        GameObject* go = Make(name, {x, 2, 0}, layer);
        go->AddComponent<SphereCollider>()->SetRadius(0.25f);
        go->AddComponent<Rigidbody>();
        return go;
    };
    GameObject* ignoredBall = drop("ignored", 3, 8); // falls through the zone and the road
    GameObject* keptBall = drop("kept", -3, 0);      // lands on the road
    Step(90);
    EXPECT_LT(ignoredBall->transform().position().y, -1.0f);
    EXPECT_NEAR(keptBall->transform().position().y, 0.25f, 0.02f);
    // The one collision belongs to the kept ball; the ignored ball passed through the same road
    // without being counted.
    EXPECT_EQ(roadProbe->collisions, 1);
    EXPECT_EQ(zoneProbe->enters, 0);
    // Queries do not use the matrix: a mask is all they look at.
    EXPECT_TRUE(Physics::Raycast({3, 5, 0}, {0, -1, 0}, 10.0f, 1u << 9));

    // Meeting again: a trigger the ignored layer already overlaps reports it at the next step.
    GameObject* parked = Make("parked", {3, 0.5f, 0}, 8);
    // Kinematic, so it stays at the zone's centre without falling; only the matrix changes between
    // the steps below, and that alone causes the enter and the exit.
    parked->AddComponent<SphereCollider>()->SetRadius(0.2f);
    parked->AddComponent<Rigidbody>()->SetKinematic(true);
    Step(2);
    EXPECT_EQ(zoneProbe->enters, 0);
    Physics::IgnoreLayerCollision(8, 9, false);
    Step(1);
    EXPECT_EQ(zoneProbe->enters, 1);
    Physics::IgnoreLayerCollision(8, 9, true);
    Step(1);
    EXPECT_EQ(zoneProbe->exits, 1);
}

} // namespace
} // namespace physicstest
