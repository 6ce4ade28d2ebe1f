/*
 * Steps a small scene to check that the mover turns toward a target and can be carried to a point.
 * The fixture creates the game controller before the player and runs one frame. The tests then
 * alternate between setting the mover's state and stepping, because angles and positions are
 * expected to change over frames.
 */
#include "player/PlayerMoveController.h"

#include "flow/GameController.h"
#include "flow/GameTestKit.h"
#include "platform/math/Rotation.h"

using namespace game;
using platform::Vector3;

namespace {

class PlayerMoveControllerTest : public gametest::GameFixture {
protected:
    PlayerMoveControllerTest()
    {
        AppMetricaWrapper::SetLevelCount(1);
        controller = platform::GameObject::Create("Game")->AddComponent<GameController>();
        mover = platform::GameObject::Create("Player")->AddComponent<PlayerMoveController>();
        Step();
    }
    GameController* controller = nullptr;
    PlayerMoveController* mover = nullptr;
};

TEST_F(PlayerMoveControllerTest, AngleToTheTargetIsMeasuredBeforeEachTurn)
{
    EXPECT_FLOAT_EQ(mover->ToTargetAngle(), 360.0f);
    platform::Transform& target = platform::GameObject::Create("Target")->transform();
    target.SetPosition(Vector3(-5.0f, 0.0f, 0.0f)); // 90 degrees to the left of +z
    mover->SetRotateTarget(&target);
    Step(); // menu: no turning
    // 360 is the reading without a measured target: it stays until the game has started and
    // returns once the target is null.
    EXPECT_FLOAT_EQ(mover->ToTargetAngle(), 360.0f);
    controller->ButtonStartGame();
    Step();
    EXPECT_NEAR(mover->ToTargetAngle(), 90.0f, 1e-3f);
    float last = mover->ToTargetAngle();
    for (int i = 0; i < 10; ++i) {
        Step();
        // An angle of exactly 0 cannot shrink further, so the strict comparison applies only above
        // it.
        if (last > 0.0f) {
            EXPECT_LT(mover->ToTargetAngle(), last);
        }
        last = mover->ToTargetAngle();
    }
    EXPECT_LT(last, 0.01f); // factor 35 x dt per frame converges within a few frames
    mover->SetRotateTarget(nullptr);
    Step();
    EXPECT_FLOAT_EQ(mover->ToTargetAngle(), 360.0f);
}

TEST_F(PlayerMoveControllerTest, CarryThroughEndsOnTheGroundFacingTheGivenWay)
{
    mover->transform().SetPosition(Vector3(0.0f, 0.0f, 38.0f));
    mover->MoveTo(Vector3(3.0f, 5.0f, 42.0f), Vector3(0.0f), 0.7f);
    EXPECT_FALSE(mover->canControl);
    // 0.7 s is 42 steps at 60 a second, and the 43rd goes past the end. The height of 5 is dropped
    // on landing.
    Step(43);
    const Vector3 p = mover->transform().position();
    EXPECT_NEAR(p.x, 3.0f, 1e-4f);
    EXPECT_NEAR(p.y, 0.0f, 1e-4f);
    EXPECT_NEAR(p.z, 42.0f, 1e-4f);
    EXPECT_TRUE(mover->canControl);
}

} // namespace
