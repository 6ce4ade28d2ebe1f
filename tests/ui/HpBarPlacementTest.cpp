/*
 * Checks where health bars end up on the canvas: a bar without a target keeps its layout position,
 * while one taken from the pool stays hidden until it gets a target and then sits at that target's
 * projected screen point. The fixture sets the screen size and creates the tagged camera and the
 * canvas before a test body runs. The tests then advance frames with Step and compare positions.
 */
#include "platform/app/EngineServices.h"
#include "platform/pool/ObjectPool.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/WorldAnchor.h"
#include "support/EngineFixture.h"
#include "ui/CanvasController.h"
#include "ui/HealthBar.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

// Used both as the builder behind barTemplate and as a direct call in the first test. The
// RectTransform has to come first, because the fill and trail images are created under it.
void BuildBar(GameObject& root)
{
    auto* rt = root.AddComponent<RectTransform>();
    rt->SetSizeDelta({150, 22});
    auto* bar = root.AddComponent<game::HpBar>();
    bar->hpBarValue = CreateUiObject("Fill", rt)->gameObject().AddComponent<Image>();
    bar->damageIndicator = CreateUiObject("Trail", rt)->gameObject().AddComponent<Image>();
}

// Bars on a canvas in front of a camera that sees the world origin (where a stray anchor would go).
class HpBarPlacementTest : public testsupport::EngineFixture {
protected:
    HpBarPlacementTest()
    {
        std::string err;
        EXPECT_TRUE(InstallEngineServices(engine, {}, err)) << err;
        engine.input.screenWidth = 1080;
        engine.input.screenHeight = 1920;
        UiSystem::Get().UpdateCanvases(1080, 1920);
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 2, -6});
        cam->AddComponent<Camera>();
        Canvas* canvas = CreateCanvas("Canvas");
        root = canvas->GetComponent<RectTransform>();
        controller = canvas->gameObject().AddComponent<game::CanvasController>();
        // The controller holds a pointer to a fixture member, so barTemplate has to live as long
        // as bars may still be spawned from it.
        controller->worldSpaceHpBarTemplate = &barTemplate;
        controller->indicatorCanvas = &root->transform();
    }

    Template barTemplate{"HpBar", BuildBar};
    RectTransform* root = nullptr;
    game::CanvasController* controller = nullptr;
};

TEST_F(HpBarPlacementTest, ABarWithoutTargetStaysWhereTheLayoutPutsIt)
{
    // The player's bar: laid out at the top of the screen, never given a target.
    RectTransform* rt = CreateUiObject("PlayerHpBar", root);
    rt->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    rt->SetSizeDelta({640, 56});
    rt->SetAnchoredPosition({0, -120});
    // Recorded before the health bar component is added, so the later comparison shows that two
    // frames with it did not move the object.
    const Vector3 laidOut = rt->transform().position();
    BuildBar(rt->gameObject());
    Step(2);
    EXPECT_EQ(rt->transform().position(), laidOut);
    EXPECT_FALSE(rt->IsHidden());
}

TEST_F(HpBarPlacementTest, APooledBarIsHiddenUntilItsOwnerGivesItATarget)
{
    GameObject* enemy = GameObject::Create("Enemy");
    for (int use = 0; use < 2; ++use) {
        SCOPED_TRACE(use); // the second use comes back from the pool with the first owner's anchor
        game::HpBar* bar = controller->InitializeWorldHpBar(nullptr);
        ASSERT_NE(bar, nullptr);
        auto* rt = bar->GetComponent<RectTransform>();
        Step();
        EXPECT_TRUE(rt->IsHidden());
        bar->SetTarget(&enemy->transform(), 1.5f);
        Step();
        EXPECT_FALSE(rt->IsHidden());
        Vector2 screen;
        // The enemy is never moved from its starting place, so the 1.5 offset puts the anchor at
        // world (0, 1.5, 0); projecting that point gives the expected screen position.
        ASSERT_TRUE(WorldAnchor::WorldToScreen({0, 1.5f, 0}, screen));
        EXPECT_NEAR(bar->transform().position().x, screen.x, 0.5f);
        EXPECT_NEAR(bar->transform().position().y, screen.y, 0.5f);
        Pool::Despawn(&bar->gameObject());
        Step();
    }
}

} // namespace
