/*
 * Puts rigid bodies through short scripted scenes and checks the callbacks, velocities and poses
 * that result. Each test builds its objects with the fixture's helpers, attaches a Probe or a
 * StopOnContact before the steps it is to observe, advances the world with Step and then compares
 * counts and positions with values worked out from a step of 1/60 s. Two tests apply the same
 * expectations to swept bodies and to ones left discrete. The last test instead builds its own
 * engine twice and demands identical results.
 */
#include "PhysicsFixture.h"

#include <cmath>

namespace physicstest {
namespace {

using PhysicsContacts = PhysicsFixture;

/// Behaves as the game's pooled bullet: on its first contact it stops dead and turns kinematic.
class StopOnContact final : public Component {
public:
    // Must be set before the first contact, because OnCollisionEnter uses it without a null check.
    Rigidbody* body = nullptr;
    int contacts = 0;

private:
    void OnCollisionEnter(const Collision&) override
    {
        ++contacts;
        body->SetVelocity(Vector3(0.0f));
        body->SetKinematic(true);
    }
};

// Switches gravity off so that the flight is a straight line and positions follow from speed times
// time; a test that wants gravity turns it back on. Swept detection is what these tests rely on
// for bodies that move further in a step than the target is thick.
Rigidbody* MakeProjectile(GameObject* go, float radius, float mass)
{
    go->AddComponent<SphereCollider>()->SetRadius(radius);
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetMass(mass);
    rb->SetUseGravity(false);
    rb->SetCollisionDetectionMode(CollisionDetectionMode::Swept);
    return rb;
}

TEST_F(PhysicsContacts, FastSmallBodyStrikesAThinTargetOnce)
{
    // 0.1 m bullet at 60 m/s moves 1 m per step; the target is 0.3 m thick.
    BoxCollider* target = Box("target", {0, 1, 10}, {2, 2, 0.3f});
    Probe* targetProbe = Watch(target);
    GameObject* bullet = Make("bullet", {0, 1, 0});
    Rigidbody* rb = MakeProjectile(bullet, 0.1f, 0.1f);
    Probe* bulletProbe = bullet->AddComponent<Probe>();
    rb->AddForce({0, 0, 6}, ForceMode::Impulse); // launch speed = impulse / mass
    // Read before any step: AddForce with an impulse has to show in the velocity at once, here 6 /
    // 0.1 = 60.
    EXPECT_NEAR(rb->velocity().z, 60.0f, 1e-4f);

    // The near face is at z = 9.85, so the bullet's centre travels 9.75 m and arrives in the tenth
    // step. The other twenty steps would expose a second contact.
    Step(30);
    EXPECT_EQ(targetProbe->collisions, 1);
    EXPECT_EQ(bulletProbe->collisions, 1);
    EXPECT_EQ(bulletProbe->lastOther, target);
    // An assertion that ends the test, because front() on an empty vector is undefined.
    ASSERT_FALSE(bulletProbe->firstContacts.empty());
    const ContactPoint& c = bulletProbe->firstContacts.front();
    EXPECT_NEAR(c.point.z, 10.0f - 0.15f, 0.01f);
    EXPECT_NEAR(c.normal.z, -1.0f, 1e-3f) << "out of the target, toward the bullet";
    EXPECT_EQ(c.thisCollider, bullet->GetComponent<Collider>());
    // Both sides get the same contact with opposite normals: each sees the normal pointing out of
    // the other collider toward itself.
    EXPECT_NEAR(targetProbe->firstContacts.front().normal.z, 1.0f, 1e-3f);
    // It stopped at the face (its speed into the surface is gone) instead of passing through.
    EXPECT_NEAR(bullet->transform().position().z, 10.0f - 0.15f - 0.1f, 0.01f);
    EXPECT_NEAR(rb->velocity().z, 0.0f, 1e-4f);
}

TEST_F(PhysicsContacts, BulletThatTurnsKinematicOnContactReportsOneContact)
{
    // The target spans y 0 to 2 around the bullet's height, so the little that gravity pulls the
    // bullet down in about five steps cannot make it miss.
    BoxCollider* target = Box("enemy", {0, 1, 5}, {0.3f, 2, 0.3f});
    Probe* targetProbe = Watch(target);
    GameObject* bullet = Make("bullet", {0, 1, 0});
    auto* stop = bullet->AddComponent<StopOnContact>();
    stop->body = MakeProjectile(bullet, 0.1f, 1.0f);
    stop->body->SetUseGravity(true);
    stop->body->AddForce({0, 0, 60}, ForceMode::VelocityChange);
    Step(60);
    // The callback changes the velocity and the kinematic state while the contact is being
    // reported, and that must neither repeat the contact nor lose the other side's callback.
    EXPECT_EQ(stop->contacts, 1);
    EXPECT_EQ(targetProbe->collisions, 1);
    EXPECT_TRUE(stop->body->isKinematic());
    EXPECT_LT(bullet->transform().position().z, 5.0f - 0.15f);
    // Made dynamic again and sent backwards it flies free.
    stop->body->SetKinematic(false);
    stop->body->AddForce({0, 0, -30}, ForceMode::VelocityChange);
    // The centre rested at 5 - 0.15 - 0.1 = 4.75; five steps at 30 m/s take it back 2.5 m, to
    // 2.25. Leaving the face must not count as a new contact.
    Step(5);
    EXPECT_NEAR(bullet->transform().position().z, 4.75f - 2.5f, 0.01f);
    EXPECT_EQ(stop->contacts, 1);
}

TEST_F(PhysicsContacts, DynamicBodyLandsOnTheFloorWithOneCollisionEnter)
{
    BoxCollider* floor = Box("floor", {0, -0.5f, 0}, {20, 1, 20});
    Probe* floorProbe = Watch(floor);
    GameObject* crate = Make("crate", {0, 2, 0});
    crate->AddComponent<BoxCollider>();
    auto* rb = crate->AddComponent<Rigidbody>();
    Probe* crateProbe = crate->AddComponent<Probe>();
    // Three seconds cover the fall and a long rest. The crate touches the floor in every step of
    // that rest, yet enter is reported for the start of the touch only.
    Step(180);
    EXPECT_EQ(crateProbe->collisions, 1);
    EXPECT_EQ(floorProbe->collisions, 1);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(crateProbe->firstContacts.front().normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(rb->velocity().y, 0.0f, 0.05f);
    // Lifted and dropped again it lands again.
    crate->transform().SetPosition({0, 2, 0});
    // Moving the transform ended the old touch, so this landing is a new one and raises the count
    // to 2.
    Step(120);
    EXPECT_EQ(crateProbe->collisions, 2);
}

TEST_F(PhysicsContacts, ChildCollidersReportToTheBodyObjectToo)
{
    Box("floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* body = Make("body", {0, 2, 0});
    GameObject* limb = GameObject::Create("limb", &body->transform());
    limb->transform().SetLocalPosition({0, -0.5f, 0});
    auto* sphere = limb->AddComponent<SphereCollider>();
    sphere->SetRadius(0.25f);
    body->AddComponent<Rigidbody>();
    Probe* bodyProbe = body->AddComponent<Probe>();
    Probe* limbProbe = limb->AddComponent<Probe>();
    // The limb has no body of its own, so its collider belongs to the body on its parent.
    EXPECT_EQ(sphere->attachedRigidbody(), body->GetComponent<Rigidbody>());
    Step(120);
    // One landing, counted once on the object with the body and once on the object with the
    // collider.
    EXPECT_EQ(bodyProbe->collisions, 1);
    EXPECT_EQ(limbProbe->collisions, 1);
    EXPECT_NEAR(limb->transform().position().y, 0.25f, 0.02f) << "the body rests on its child sphere";
    // A trigger grabber on the moving body reports to both as well.
    GameObject* grab = GameObject::Create("grabber", &body->transform());
    auto* trigger = grab->AddComponent<SphereCollider>();
    trigger->SetTrigger(true);
    Probe* grabProbe = grab->AddComponent<Probe>();
    Sphere("pickup", {3, 1.6f, 0}, 0.2f); // overlaps the grabber, well above the limb
    // The pickup spans y 1.4 to 1.8. With the body upright at y = 1 the limb's sphere reaches up
    // to 0.75 only, so the grabber alone can touch it.
    body->transform().SetPosition({3, 1.0f, 0});
    Step(2);
    EXPECT_EQ(grabProbe->enters, 1);
    EXPECT_EQ(bodyProbe->enters, 1);
}

TEST_F(PhysicsContacts, ARigidbodyAddedLaterTakesOverTheObjectsColliders)
{
    // The dropped gun: a static collider until a body is added at the player's death.
    Box("floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* gun = Make("gun", {0, 2, 0});
    gun->AddComponent<BoxCollider>()->SetSize({0.2f, 0.2f, 0.8f});
    GameObject* grip = GameObject::Create("grip", &gun->transform());
    grip->transform().SetLocalPosition({0, -0.2f, -0.2f});
    grip->AddComponent<BoxCollider>()->SetSize({0.1f, 0.3f, 0.1f});
    // Only the grip changes layer; the gun's own box stays on layer 0, which lets the ray casts
    // below choose between two colliders of one body.
    grip->SetLayer(5);
    Step(30);
    // Compared exactly: without a body nothing may move the gun, not even by a rounding error.
    EXPECT_EQ(gun->transform().position().y, 2.0f);
    gun->AddComponent<Rigidbody>();
    Step(120);
    // The two bounds say that the gun fell and that the floor held it. The exact height depends on
    // how it came to lie.
    EXPECT_LT(gun->transform().position().y, 0.5f);
    EXPECT_GT(gun->transform().position().y, 0.0f);
    // Queries tell the body's colliders apart, each on its own layer.
    Vector3 gripAt = grip->transform().position();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(gripAt + Vector3(2, 0, 0), {-1, 0, 0}, hit, 5.0f, 1u << 5));
    EXPECT_EQ(&hit.collider->gameObject(), grip);
    EXPECT_EQ(hit.rigidbody(), gun->GetComponent<Rigidbody>());
    // Whether the gun's box crosses this line depends on the resting pose, so a miss is accepted;
    // only a hit on something other than the gun fails.
    if (Physics::Raycast(gripAt + Vector3(2, 0, 0), {-1, 0, 0}, hit, 5.0f, 1u << 0)) {
        EXPECT_EQ(&hit.collider->gameObject(), gun) << "the grip is not on layer 0";
    }
}

TEST_F(PhysicsContacts, ImpulseChangesVelocityByImpulseOverMass)
{
    struct Case {
        const char* name;
        CollisionDetectionMode detection;
        ForceMode mode;
        Vector3 push;
        Vector3 expected;
    };
    const Case cases[] = {
        {"impulse, Bullet body", CollisionDetectionMode::Discrete, ForceMode::Impulse, {4, 0, 0}, {2, 0, 0}},
        {"impulse, swept body", CollisionDetectionMode::Swept, ForceMode::Impulse, {4, 0, 0}, {2, 0, 0}},
        {"velocity change",
         CollisionDetectionMode::Discrete,
         ForceMode::VelocityChange,
         {0, 3, 0},
         {0, 3, 0}},
        {"velocity change, swept",
         CollisionDetectionMode::Swept,
         ForceMode::VelocityChange,
         {0, 3, 0},
         {0, 3, 0}},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Advances x while placing the ball, so each case gets its own spot 10 m from the last and
        // the balls cannot touch.
        GameObject* go = Make("ball", {x += 10.0f, 0, 0});
        go->AddComponent<SphereCollider>();
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetMass(2.0f);
        rb->SetUseGravity(false);
        rb->SetCollisionDetectionMode(c.detection);
        // An impulse is divided by the mass, 4 / 2 = 2 m/s, while a velocity change ignores it and
        // 3 stays 3.
        rb->AddForce(c.push, c.mode);
        EXPECT_NEAR(glm::distance(rb->velocity(), c.expected), 0.0f, 1e-5f);
        Step(1);
        EXPECT_NEAR(glm::distance(rb->velocity(), c.expected), 0.0f, 1e-4f);
        // After one step the ball has moved by its velocity times 1/60 s, for example 2 / 60 =
        // 0.033 m.
        EXPECT_NEAR(glm::distance(go->transform().position() - Vector3(x, 0, 0), c.expected / 60.0f), 0.0f,
                    1e-4f);
    }
    // A kinematic body ignores forces; a force spreads over one step.
    GameObject* go = Make("heavy", {0, 50, 0});
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetKinematic(true);
    rb->AddForce({100, 0, 0}, ForceMode::Impulse);
    EXPECT_EQ(rb->velocity(), Vector3(0.0f));
    rb->SetKinematic(false);
    // Unlike an impulse, a force acts for the length of the step: 60 × 1/60 s on a mass of 1 gives
    // 1 m/s. A trace of the ignored impulse would show up here as extra speed.
    rb->AddForce({60, 0, 0}, ForceMode::Force);
    Step(1);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-4f);
}

TEST_F(PhysicsContacts, ConstraintsFreezeAxes)
{
    for (bool swept : {false, true}) {
        SCOPED_TRACE(swept ? "swept body" : "Bullet body");
        GameObject* go = Make("box", {swept ? 10.0f : 0.0f, 5, 0});
        go->AddComponent<BoxCollider>();
        auto* rb = go->AddComponent<Rigidbody>();
        if (swept)
            rb->SetCollisionDetectionMode(CollisionDetectionMode::Swept);
        // Gravity stays on, so that the frozen y has something to resist. x is left free and must
        // still cover 1 m/s × 30 steps = 0.5 m.
        rb->SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
        rb->AddForce({1, 0, 0}, ForceMode::VelocityChange);
        // Without FreezeRotation this spin would turn the box well past the tolerance within the
        // half second.
        rb->AddTorque({0, 5, 0}, ForceMode::VelocityChange);
        Step(30);
        EXPECT_NEAR(go->transform().position().y, 5.0f, 1e-5f) << "gravity does not move a frozen y";
        EXPECT_NEAR(go->transform().position().x - (swept ? 10.0f : 0.0f), 0.5f, 1e-3f);
        EXPECT_LT(Angle(go->transform().rotation(), QuatIdentity()), 1e-3f);
    }
}

TEST_F(PhysicsContacts, SettingKinematicKeepsThePose)
{
    Box("floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* ball = Make("ball", {0, 3, 0});
    ball->AddComponent<SphereCollider>();
    auto* rb = ball->AddComponent<Rigidbody>();
    Step(20);
    Vector3 held = ball->transform().position();
    // Makes sure the ball is already falling, otherwise holding its pose would prove nothing.
    ASSERT_LT(held.y, 3.0f);
    rb->SetKinematic(true);
    Step(30);
    EXPECT_EQ(ball->transform().position(), held);
    rb->SetKinematic(false);
    Step(1);
    EXPECT_LT(ball->transform().position().y, held.y) << "falls again from where it was held";
}

TEST_F(PhysicsContacts, SameScriptedSceneGivesTheSameResultTwice)
{
    auto run = [this]() {
        std::vector<Vector3> out;
        {
            // The inner scope ends this engine before the next run begins. The positions are
            // copied into out first, because the crate pointers are of no use after that.
            platform::Engine e(MakeConfig());
            Physics::Install(e);
            Box("floor", {0, -0.5f, 0}, {20, 1, 20});
            std::vector<GameObject*> crates;
            for (int i = 0; i < 12; ++i) {
                // Offsets and tilts differ from crate to crate so that the pile collapses
                // unevenly: crate 5 starts at (0.6, 6.5, 0.2), turned by 35 and 55 degrees. Many
                // simultaneous contacts make any dependence on order visible.
                GameObject* c =
                    Make("crate", {0.3f * float(i % 3), 1.0f + 1.1f * float(i), 0.2f * float(i % 2)});
                c->transform().SetEulerAngles({7.0f * float(i), 11.0f * float(i), 0});
                c->AddComponent<BoxCollider>();
                c->AddComponent<Rigidbody>();
                crates.push_back(c);
            }
            for (int f = 0; f < 240; ++f)
                e.Frame(kDt);
            for (GameObject* c : crates)
                out.push_back(c->transform().position());
        }
        return out;
    };
    std::vector<Vector3> first = run();
    std::vector<Vector3> second = run();
    ASSERT_EQ(first.size(), second.size());
    // No tolerance here: the positions must match to the last bit.
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i], second[i]) << "crate " << i;
}

} // namespace
} // namespace physicstest
