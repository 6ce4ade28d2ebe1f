#include "content/PropModels.h"
#include "flow/CameraMoveController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using platform::Vector3;

namespace {

// The clear gap between a cover placed by CoverX and the nearer side wall's inner face [m].
float GapToWall(const Vector3& center, const Vector3& size, float x)
{
    const float placed = game::CoverX(center, size, x, 0.0f);
    const float inner = game::kWallX - 0.5f * game::kSideWallThickness;
    const float left = placed + center.x - 0.5f * size.x + inner;
    const float right = inner - (placed + center.x + 0.5f * size.x);
    return std::min(left, right);
}

// A cover 2 m off the axis once left a 0.5 m slot to the wall: a pocket the 0.7 m character could enter
// from neither side, which the back wall and a fallen boss closed for good.
TEST(CoverPassage, EveryCoverKeepsAWalkableGapToTheSideWalls)
{
    struct Case {
        Vector3 center, size;
        float x;
    };
    const Case cases[] = {
        {{0, 0.6f, 0}, {2.8f, 1.2f, 0.7f}, 2.0f},    // barrier on the right
        {{0, 0.6f, 0}, {2.8f, 1.2f, 0.7f}, -2.0f},   // barrier on the left
        {{0.1f, 0.9f, 0}, {2.3f, 1.8f, 1.2f}, 2.0f}, // crates, off-centre blocker
        {{0.1f, 0.9f, 0}, {2.3f, 1.8f, 1.2f}, -2.0f},
        {{0, 0.75f, 0}, {2.4f, 1.5f, 1.7f}, 3.5f}, // pipes asked against the wall
    };
    for (const Case& c : cases)
        EXPECT_GE(GapToWall(c.center, c.size, c.x), game::kCoverPassage - 1e-4f) << "x " << c.x;
    // Covers already clear of the walls stay where the data put them.
    EXPECT_FLOAT_EQ(game::CoverX({0, 0.6f, 0}, {2.8f, 1.2f, 0.7f}, 0.5f, 0.0f), 0.5f);
    // Turned a quarter, the barrier's depth is its reach along x and it may stand closer to the wall.
    EXPECT_GT(game::CoverX({0, 0.6f, 0}, {2.8f, 1.2f, 0.7f}, 2.5f, 90.0f), 2.4f);
}

class LookAheadTest : public testsupport::EngineFixture {};

TEST_F(LookAheadTest, StaysAheadOfTheTargetWithoutTurning)
{
    platform::GameObject* player = platform::GameObject::Create("Player");
    player->transform().SetPosition({1.5f, 0.0f, 20.0f});
    auto* ahead = platform::GameObject::Create("Lead")->AddComponent<game::CameraLookAhead>();
    ahead->target = &player->transform();
    ahead->ahead = 3.5f;
    Step(1);
    player->transform().SetPosition({-1.0f, 0.0f, 24.0f});
    Step(1);
    const Vector3 p = ahead->transform().position();
    EXPECT_NEAR(p.x, -1.0f, 1e-5f);
    EXPECT_NEAR(p.z, 27.5f, 1e-5f);
}

} // namespace
