/*
 * Checks four small scene components and a collider search, first through their static
 * calculations where they have one and then on live objects. The component tests create a game
 * object, set the component's public fields, advance frames with Step and read the result back
 * from the camera, the transform or the active flag. Effects that depend on time are counted in
 * frames of 1/60 s, so the step counts and the expected values belong together.
 */
#include "scene/SceneUtilities.h"

#include "flow/GameTestKit.h"
#include "platform/physics/CharacterController.h"
#include "platform/render/Camera.h"

#include <cmath>

using namespace game;

namespace {

class SceneUtilitiesTest : public gametest::GameFixture {};

TEST_F(SceneUtilitiesTest, CullingDistancesLaterEntriesWinAndUnlistedLayersUseTheFarPlane)
{
    // The first member is a mask with one bit per layer, so a single entry can cover several
    // layers. Layer 16 first gets 40 and is then overwritten with 90, while layer 3 keeps its 40.
    const std::vector<LayerProperty> entries = {
        {(1u << 3) | (1u << 16), 40.0f},
        {1u << 16, 90.0f}, // overrides the first entry for layer 16
        {1u << 31, 0.0f},  // an explicit 0: the far plane
    };
    const std::array<float, 32> d = CameraDistanceCulling::Distances(entries);
    struct Case {
        int layer;
        float distance;
    };
    for (const Case c : {Case{3, 40.0f}, Case{16, 90.0f}, Case{31, 0.0f}, Case{0, 0.0f}, Case{15, 0.0f}}) {
        SCOPED_TRACE(c.layer);
        EXPECT_FLOAT_EQ(d[static_cast<size_t>(c.layer)], c.distance);
    }
    // On a camera: applied when the component comes alive, and again on Apply after the entries change.
    platform::GameObject* go = platform::GameObject::Create("Camera");
    auto* camera = go->AddComponent<platform::Camera>();
    // A value the component would not produce by itself. With no entries yet, adding it must
    // replace the 5 by 0, which shows that it writes all layers it is asked about and not only
    // listed ones.
    camera->layerCullDistances.fill(5.0f);
    auto* culling = go->AddComponent<CameraDistanceCulling>();
    EXPECT_FLOAT_EQ(camera->layerCullDistances[16], 0.0f);
    culling->layerProperties = entries;
    // The entries were assigned after the component came alive, so they reach the camera through
    // this call.
    culling->Apply();
    EXPECT_FLOAT_EQ(camera->layerCullDistances[16], 90.0f);
    EXPECT_FLOAT_EQ(camera->layerCullDistances[3], 40.0f);
}

TEST_F(SceneUtilitiesTest, ScreenMatchKeepsTheHorizontalFieldOfView)
{
    struct Case {
        const char* name;
        float h, width, height, vertical;
    };
    // The vertical angle is 2 * atan(tan(h / 2) * height / width). For 90 degrees on 1080 x 1920
    // that is 2 * atan(1 * 1.778), about 121.28; on a square screen both angles are equal.
    const Case cases[] = {
        {"square", 90.0f, 800.0f, 800.0f, 90.0f},
        {"square, narrow view", 32.6f, 1000.0f, 1000.0f, 32.6f},
        {"portrait phone", 90.0f, 1080.0f, 1920.0f, 121.28f},
        {"the 540 x 960 window", 32.6f, 540.0f, 960.0f, 54.93f},
        {"landscape", 90.0f, 1920.0f, 1080.0f, 58.72f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float v = CameraScreenMatch::VerticalFoV(c.h, c.width, c.height);
        EXPECT_NEAR(v, c.vertical, 0.01f);
        // Back to the horizontal angle from the vertical one and the aspect.
        const float back =
            glm::degrees(2.0f * std::atan(std::tan(glm::radians(v) * 0.5f) * c.width / c.height));
        EXPECT_NEAR(back, c.h, 0.01f);
    }
    // The component sets the camera's vertical angle every frame from the screen it draws to.
    platform::Camera::SetScreenSize(1080, 1920);
    platform::GameObject* go = platform::GameObject::Create("Camera");
    auto* camera = go->AddComponent<platform::Camera>();
    go->AddComponent<CameraScreenMatch>()->horizontalFoV = 90.0f;
    Step(2);
    EXPECT_NEAR(camera->fieldOfView, 121.28f, 0.01f);
    platform::Camera::SetScreenSize(1000, 1000);
    Step();
    EXPECT_NEAR(camera->fieldOfView, 90.0f, 0.01f);
}

// A global because the static template's builder reports through it: the template outlives the
// test body, so it must not capture a local.
platform::GameObject* g_lastEffect = nullptr;

TEST_F(SceneUtilitiesTest, BreakawayIgnoresOthersAndGivesWayToThePlayerWithItsEffect)
{
    g_lastEffect = nullptr;
    static const platform::Template effect{"Puff", [](platform::GameObject& root) { g_lastEffect = &root; }};
    platform::GameObject* prop = platform::GameObject::Create("Breakaway");
    // With the collider's centre and size the trigger spans x -0.6 to 0.6, y 0 to 1 and z 4.6 to
    // 5.4. The walkers start at z 2 and head straight for it.
    prop->transform().SetPosition({0, 0, 5});
    auto* box = prop->AddComponent<platform::BoxCollider>();
    box->SetTrigger(true);
    box->SetCenter({0, 0.5f, 0});
    box->SetSize({1.2f, 1.0f, 0.8f});
    auto* breakaway = prop->AddComponent<CollisionDeactivation>();
    breakaway->FX = &effect;
    breakaway->offset = {0, 0.2f, 0};

    auto walker = [](const char* name, const char* tag, float x) {
        platform::GameObject* go = platform::GameObject::Create(name);
        go->SetTag(tag);
        go->transform().SetPosition({x, 0.05f, 2});
        auto* cc = go->AddComponent<platform::CharacterController>();
        cc->SetRadius(0.35f);
        cc->SetHeight(1.8f);
        cc->SetCenter({0, 0.9f, 0});
        return cc;
    };
    platform::CharacterController* enemy = walker("Enemy", "Untagged", 0.0f);
    // 40 moves of 0.15 cover 6 units, from z 2 to about 8. Ending beyond 6 shows that the trigger
    // does not block the way.
    for (int i = 0; i < 40; ++i) { // walks through the prop and out the far side
        enemy->Move({0, 0, 0.15f});
        Step();
    }
    EXPECT_GT(enemy->transform().position().z, 6.0f);
    EXPECT_TRUE(prop->activeSelf());
    EXPECT_EQ(g_lastEffect, nullptr);

    platform::CharacterController* player = walker("Player", "Player", 0.2f);
    // Stops on the frame the prop disappears, so the steps counted below measure the effect's
    // lifetime from its start.
    for (int i = 0; i < 40 && prop->activeSelf(); ++i) {
        player->Move({0, 0, 0.15f});
        Step();
    }
    EXPECT_FALSE(prop->activeSelf());
    ASSERT_NE(g_lastEffect, nullptr);
    EXPECT_TRUE(g_lastEffect->activeSelf());
    // The effect appears at the prop's position plus the offset: y is 0 + 0.2 and z stays 5,
    // wherever the player touched the box.
    EXPECT_NEAR(g_lastEffect->transform().position().y, 0.2f, 1e-4f);
    EXPECT_NEAR(g_lastEffect->transform().position().z, 5.0f, 1e-4f);
    Step(170); // 2.83 s: still there
    EXPECT_TRUE(g_lastEffect->activeSelf());
    Step(15); // past 3 s: back in the pool
    EXPECT_FALSE(g_lastEffect->activeInHierarchy());
}

TEST_F(SceneUtilitiesTest, MovementMovesAtItsVelocityAndTheSelectorSkipsColliders)
{
    platform::GameObject* cloud = platform::GameObject::Create("Cloud");
    cloud->transform().SetPosition({1, 20, 3});
    cloud->AddComponent<Movement>()->movementVector = {0.6f, 0, -0.3f};
    // 60 frames make one second, so x goes from 1 to about 1.6 and z from 3 to about 2.7.
    Step(60);
    EXPECT_NEAR(cloud->transform().position().x, 1.0f + 0.6f * 60 * kDt, 1e-3f);
    EXPECT_NEAR(cloud->transform().position().z, 3.0f - 0.3f * 60 * kDt, 1e-3f);

    platform::GameObject* root = platform::GameObject::Create("Boxes");
    auto* selector = root->AddComponent<ColliderSelector>();
    platform::GameObject* bare = platform::GameObject::Create("Bare", &root->transform());
    platform::GameObject::Create("Boxed", &root->transform())->AddComponent<platform::BoxCollider>();
    // Only the child without a collider is returned. The root has none either, yet it is not part
    // of the result.
    EXPECT_EQ(selector->SelectBoxes(), (std::vector<platform::GameObject*>{bare}));
}

} // namespace
