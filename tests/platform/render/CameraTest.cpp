/*
 * Checks the camera's projection, its inverse, the choice of main camera and visibility culling
 * against values worked out by hand. Every test builds cameras through MakeCamera on a fixed 540
 * by 960 screen, and the pixel expectations depend on that size. The expected positions also
 * assume a vertical field of view of 60 degrees, left at the camera's default.
 */
#include "platform/render/Camera.h"

#include "platform/core/GameObject.h"
#include "platform/math/Rotation.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {

class CameraTest : public testsupport::EngineFixture {
protected:
    Camera* MakeCamera(const Vector3& position, const Vector3& euler, const char* tag = "MainCamera")
    {
        GameObject* go = GameObject::Create("Camera");
        go->SetTag(tag);
        go->transform().SetPosition(position);
        go->transform().SetEulerAngles(euler);
        return go->AddComponent<Camera>();
    }
    // The size is set on the Camera class, not on one camera. It puts the screen centre at pixel
    // (270, 480).
    void SetUp() override { Camera::SetScreenSize(540, 960); }
};

TEST_F(CameraTest, WorldToScreenPointFollowsTheLeftHandedFrame)
{
    // Half the vertical view angle: at depth d the view reaches d * tan30 up and d * tan30 *
    // aspect sideways. At depth 10 that is about 5.77 and 3.25, so a point 2 to the right lands at
    // 270 + 270 * 2 / 3.25, about 436.
    const float tan30 = std::tan(30.0f * Deg2Rad);
    const float aspect = 540.0f / 960.0f;
    struct Case {
        const char* name;
        Vector3 cameraEuler;
        Vector3 world;
        Vector3 expected; // pixels from the bottom-left, distance along forward
    };
    const Case cases[] = {
        {"straight ahead lands in the centre", {0, 0, 0}, {0, 0, 10}, {270, 480, 10}},
        {"to the right lands right", {0, 0, 0}, {2, 0, 10}, {270 + 270 * 2 / (10 * tan30 * aspect), 480, 10}},
        {"above lands high", {0, 0, 0}, {0, 2, 10}, {270, 480 + 480 * 2 / (10 * tan30), 10}},
        {"the right edge of the view", {0, 0, 0}, {10 * tan30 * aspect, 0, 10}, {540, 480, 10}},
        // Turned 90 degrees about y, the camera looks along +x and its right is -z.
        {"turned: ahead is +x", {0, 90, 0}, {10, 0, 0}, {270, 480, 10}},
        {"turned: -z is to the right",
         {0, 90, 0},
         {10, 0, -2},
         {270 + 270 * 2 / (10 * tan30 * aspect), 480, 10}},
        // Pitched 45 degrees, forward points down.
        {"pitched: down-forward is ahead", {45, 0, 0}, {0, -5, 5}, {270, 480, 5 * std::sqrt(2.0f)}},
        {"behind the camera has a negative depth", {0, 0, 0}, {0, 0, -3}, {270, 480, -3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Camera* cam = MakeCamera({0, 0, 0}, c.cameraEuler);
        Vector3 s = cam->WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.expected.x, 0.05f);
        EXPECT_NEAR(s.y, c.expected.y, 0.05f);
        EXPECT_NEAR(s.z, c.expected.z, 1e-4f);
        // Leaves one active camera at a time as the cases go on.
        cam->gameObject().SetActive(false);
    }
}

TEST_F(CameraTest, ScreenPointToRayInvertsWorldToScreenPoint)
{
    Camera* cam = MakeCamera({0, 13, -11}, {45, 20, 0});
    Ray centre = cam->ScreenPointToRay({270, 480});
    Vector3 forward = cam->transform().forward();
    EXPECT_NEAR(glm::length(centre.direction - forward), 0.0f, 1e-5f);
    // Rays start on the near plane, not at the camera's position; for the centre pixel that point
    // lies nearClipPlane along forward.
    EXPECT_NEAR(glm::length(centre.origin - (Vector3(0, 13, -11) + forward * cam->nearClipPlane)), 0.0f,
                1e-4f);

    const Vector2 pixels[] = {{0, 0}, {540, 960}, {100, 800}, {500, 30}};
    for (const Vector2& px : pixels) {
        SCOPED_TRACE(testing::Message() << px.x << "," << px.y);
        Ray r = cam->ScreenPointToRay(px);
        EXPECT_NEAR(glm::length(r.direction), 1.0f, 1e-5f);
        // Any point along the ray must project back to its pixel, so the distance 25 is arbitrary.
        // Depth is not compared, since it is measured along forward and is shorter than 25 for an
        // off-centre ray.
        Vector3 s = cam->WorldToScreenPoint(r.origin + r.direction * 25.0f);
        EXPECT_NEAR(s.x, px.x, 0.05f);
        EXPECT_NEAR(s.y, px.y, 0.05f);
    }
}

// The steps build on each other: an untagged camera serves as fallback, a tagged one takes over
// even though it was made later, and disabling the component or deactivating the object each
// removes a camera from the choice.
TEST_F(CameraTest, MainPrefersTheTaggedEnabledCamera)
{
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* first = MakeCamera({0, 0, 0}, {0, 0, 0}, "Untagged");
    EXPECT_EQ(Camera::main(), first);
    Camera* tagged = MakeCamera({0, 0, 0}, {0, 0, 0}, "MainCamera");
    EXPECT_EQ(Camera::main(), tagged);
    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::main(), first);
    first->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, CullingHonoursFrustumMaskAndLayerDistances)
{
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    cam->farClipPlane = 100.0f;
    // The array is indexed by layer, and layers left at 0 use the far plane. The mask below has
    // one bit per layer, with only bit 9 cleared.
    cam->layerCullDistances[8] = 40.0f;
    cam->cullingMask = ~(1u << 9);
    struct Case {
        const char* name;
        Vector3 centre;
        int layer;
        bool visible;
    };
    const Case cases[] = {
        {"ahead, inside every limit", {0, 0, 30}, 8, true},
        {"beyond its layer's distance", {0, 0, 45}, 8, false},
        {"straddling its layer's distance", {0, 0, 40.5f}, 8, true},
        {"layer distance 0 means the far plane", {0, 0, 90}, 0, true},
        {"beyond the far plane", {0, 0, 105}, 0, false},
        {"layer left out of the mask", {0, 0, 10}, 9, false},
        {"behind the camera", {0, 0, -5}, 0, false},
        {"off to the side", {20, 0, 10}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second value is the half size, so each box reaches 1 unit from its centre. At z =
        // 40.5 it starts at 39.5, inside the limit of 40, and stays visible; at 45 it starts at 44
        // and is culled.
        EXPECT_EQ(cam->IsVisible(Bounds{c.centre, Vector3(1.0f)}, c.layer), c.visible);
    }
}

} // namespace
