#include "platform/ui/WorldAnchor.h"

#include "UiFixture.h"

#include "platform/render/Camera.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class WorldAnchorTest : public uitest::UiFixture {
protected:
    WorldAnchorTest()
    {
        Camera::SetScreenSize(1080, 1920);
        GameObject* cam = GameObject::Create("Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Camera>(); // at the origin, looking along +z
        RectTransform* rt = MakeBox(root, {0, 0}, {150, 20}, "HpBar");
        rt->gameObject().AddComponent<Image>();
        anchor = rt->gameObject().AddComponent<WorldAnchor>();
        bar = rt;
    }
    int DrawnVertices()
    {
        UiSystem::Get().BuildDrawList(list, 1080, 1920);
        return static_cast<int>(list.vertices.size());
    }
    WorldAnchor* anchor = nullptr;
    RectTransform* bar = nullptr;
    DrawList2D list;
};

TEST_F(WorldAnchorTest, FollowsItsPointOnScreenAndHidesBehindTheCamera)
{
    GameObject* enemy = GameObject::Create("Enemy");
    enemy->transform().SetPosition({0, 0, 10});
    anchor->target = enemy;
    anchor->offset = {0, 0, 0};
    Step();
    Vector2 canvasPoint;
    ASSERT_TRUE(WorldAnchor::WorldToCanvasPoint({0, 0, 10}, *canvas, canvasPoint));
    EXPECT_NEAR(canvasPoint.x, 540, 0.01f);
    EXPECT_NEAR(canvasPoint.y, 960, 0.01f);
    EXPECT_NEAR(bar->CanvasRect().center().x, 540, 0.01f);
    EXPECT_NEAR(bar->CanvasRect().center().y, 960, 0.01f);
    EXPECT_TRUE(anchor->IsVisible());
    EXPECT_EQ(DrawnVertices(), 4);

    // The target walks right: the bar follows in the same frame, before drawing.
    enemy->transform().SetPosition({2, 0, 10});
    Step();
    Vector3 expected = Camera::main()->WorldToScreenPoint({2, 0, 10});
    EXPECT_NEAR(bar->transform().position().x, expected.x, 0.01f);

    // Behind the camera: hidden, not drawn, not hit; it comes back when the point is in front again.
    enemy->transform().SetPosition({0, 0, -10});
    Step();
    EXPECT_FALSE(anchor->IsVisible());
    EXPECT_TRUE(bar->IsHidden());
    EXPECT_EQ(DrawnVertices(), 0);
    EXPECT_EQ(UiSystem::Get().Raycast(bar->ScreenRect().center()), nullptr);
    enemy->transform().SetPosition({0, 0, 10});
    Step();
    EXPECT_TRUE(anchor->IsVisible());
    EXPECT_EQ(DrawnVertices(), 4);

    // A destroyed target leaves the bar on the fixed point.
    GameObject::Destroy(enemy);
    anchor->worldPoint = {0, 0, -5};
    Step(2);
    EXPECT_FALSE(anchor->IsVisible());
}

} // namespace
