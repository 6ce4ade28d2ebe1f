#include "PhysicsFixture.h"

namespace physicstest {
namespace {

class CharacterControllerTest : public PhysicsFixture {
protected:
    CharacterControllerTest()
    {
        Box("floor", {0, -0.5f, 0}, {40, 1, 40});
        // A wall (a door's lock collider) whose face is at x = 2.5.
        Box("wall", {3, 2, 0}, {1, 4, 40});
        GameObject* go = Make("player", {0, 0.2f, 0});
        cc = go->AddComponent<CharacterController>();
        cc->SetCenter({0, 1, 0});
        cc->skinWidth = 0.05f;
        // Settle onto the floor.
        for (int i = 0; i < 10; ++i)
            cc->Move({0, -0.1f, 0});
    }
    Vector3 Feet() const { return cc->transform().position(); }
    void MoveFrames(const Vector3& perFrame, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            cc->Move(perFrame);
            Step(1);
        }
    }
    CharacterController* cc = nullptr;
};

constexpr float kStopX = 2.5f - 0.5f - 0.05f; // face - radius - skin

TEST_F(CharacterControllerTest, IsGroundedOnTheFloor)
{
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(Feet().y, 0.05f, 0.01f) << "the skin's width above the floor";
    // Walking on flat ground with no vertical motion still touches it.
    cc->Move({0.1f, 0, 0});
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(Feet().y, 0.05f, 0.01f);
    // Lifted into the air, a small step down does not reach the floor.
    cc->transform().SetPosition({0, 1, 0});
    cc->Move({0, -0.1f, 0});
    EXPECT_FALSE(cc->isGrounded());
    EXPECT_NEAR(Feet().y, 0.9f, 1e-4f);
}

TEST_F(CharacterControllerTest, StopsAtAWallAndSlidesAlongIt)
{
    MoveFrames({0.5f, 0, 0}, 10);
    EXPECT_NEAR(Feet().x, kStopX, 0.01f);
    EXPECT_TRUE(HasFlag(cc->collisionFlags(), CollisionFlags::Sides));
    EXPECT_NEAR(Feet().z, 0.0f, 1e-3f);
    // Diagonally into the wall: x stays at the wall, z keeps its whole motion.
    MoveFrames({0.1f, 0, 0.1f}, 30);
    EXPECT_NEAR(Feet().x, kStopX, 0.01f);
    EXPECT_NEAR(Feet().z, 3.0f, 0.02f);
    EXPECT_NEAR(Feet().y, 0.05f, 0.01f) << "sliding does not lift it";
    EXPECT_NEAR(cc->velocity().z, 0.1f / kDt, 0.5f);
    // Moving away from the wall is free.
    MoveFrames({-0.1f, 0, 0}, 5);
    EXPECT_NEAR(Feet().x, kStopX - 0.5f, 0.01f);
}

TEST_F(CharacterControllerTest, StepsOntoLowLedgesOnly)
{
    struct Case {
        const char* name;
        float ledge; // height of a box across the path
        bool climbs;
    };
    const Case cases[] = {{"kerb below stepOffset", 0.2f, true}, {"crate above stepOffset", 0.6f, false}};
    float z = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        z += 10.0f;
        Box("ledge", {0, c.ledge * 0.5f, z}, {6, c.ledge, 4}); // its near face at x = -3
        cc->transform().SetPosition({-5, 0.05f, z});
        MoveFrames({0.1f, -0.05f, 0}, 40); // x -5 -> -1
        if (c.climbs) {
            EXPECT_NEAR(Feet().y, c.ledge + 0.05f, 0.02f);
            EXPECT_GT(Feet().x, -1.3f) << "some of the motion goes into riding up the edge";
        } else {
            EXPECT_NEAR(Feet().x, -3.0f - 0.5f - 0.05f, 0.01f);
            EXPECT_NEAR(Feet().y, 0.05f, 0.01f);
        }
    }
}

TEST_F(CharacterControllerTest, WalksThroughDynamicBodiesAndIsNotPushedByThem)
{
    GameObject* crate = Make("crate", {1.2f, 0.25f, 0});
    crate->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    auto* rb = crate->AddComponent<Rigidbody>();
    Step(10);
    MoveFrames({0.05f, -0.05f, 0}, 20); // into the crate
    EXPECT_NEAR(Feet().x, 1.0f, 0.01f) << "a dynamic body does not stop the controller";
    EXPECT_GT(crate->transform().position().x, 1.3f) << "the crate was pushed aside";
    // A body thrown at it moves nothing.
    rb->SetVelocity({-20, 0, 0});
    Vector3 before = Feet();
    Step(10);
    EXPECT_EQ(Feet(), before);
}

TEST_F(CharacterControllerTest, DoesNotCollideWithItsOwnColliders)
{
    GameObject* hand = GameObject::Create("hand", &cc->transform());
    hand->transform().SetLocalPosition({0.6f, 1, 0});
    hand->AddComponent<SphereCollider>()->SetRadius(0.2f);
    MoveFrames({0.1f, 0, 0}, 5);
    EXPECT_NEAR(Feet().x, 0.5f, 0.01f);
}

} // namespace
} // namespace physicstest
