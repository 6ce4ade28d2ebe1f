#include "player/PlayerMoveController.h"

#include "platform/math/Rotation.h"
#include "support/GameFixture.h"
#include "support/SessionStandIns.h"

using namespace game;
using platform::Vector3;

namespace {

class PlayerMoveControllerTest : public testsupport::GameFixture {
protected:
    PlayerMoveControllerTest()
    {
        session.state = GameState::Menu;
        mover = platform::GameObject::Create("Player")->AddComponent<PlayerMoveController>();
        Step();
    }
    testsupport::StandInSession session; // in the menu until a test starts the level
    PlayerMoveController* mover = nullptr;
};

TEST_F(PlayerMoveControllerTest, AngleToTheTargetIsMeasuredBeforeEachTurn)
{
    EXPECT_FLOAT_EQ(mover->ToTargetAngle(), 360.0f);
    platform::Transform& target = platform::GameObject::Create("Target")->transform();
    target.SetPosition(Vector3(-5.0f, 0.0f, 0.0f)); // 90 degrees to the left of +z
    mover->SetRotateTarget(&target);
    Step(); // menu: no turning
    EXPECT_FLOAT_EQ(mover->ToTargetAngle(), 360.0f);
    session.ChangeState(GameState::Game);
    Step();
    EXPECT_NEAR(mover->ToTargetAngle(), 90.0f, 1e-3f);
    float last = mover->ToTargetAngle();
    for (int i = 0; i < 10; ++i) {
        Step();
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
    Step(43);
    const Vector3 p = mover->transform().position();
    EXPECT_NEAR(p.x, 3.0f, 1e-4f);
    EXPECT_NEAR(p.y, 0.0f, 1e-4f);
    EXPECT_NEAR(p.z, 42.0f, 1e-4f);
    EXPECT_TRUE(mover->canControl);
    EXPECT_EQ(session.partsAdvanced, 1); // landing moves the level on to its next part
}

} // namespace
