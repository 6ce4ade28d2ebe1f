#include "UiFixture.h"

#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Sprite.h"
#include "support/GlTestContext.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// The one check that needs a GPU: the renderer picks the UI up as an overlay and the two agree on the
// contract's orientation (pixels from the bottom-left, texture row 0 at the top) and colour packing.
class Overlay : public uitest::UiFixture {
protected:
    static constexpr int kW = 54;
    static constexpr int kH = 96;
    static void SetUpTestSuite() { s_gl = testsupport::GlTestContext::Create(kW, kH).release(); }
    static void TearDownTestSuite()
    {
        delete s_gl;
        s_gl = nullptr;
    }
    void SetUp() override
    {
        if (!s_gl->IsValid())
            GTEST_SKIP() << "no GLES 3 context: " << s_gl->Error();
        s_gl->MakeCurrent();
        renderer = &engine.AddService(std::make_unique<Renderer>());
        ASSERT_TRUE(renderer->Initialize());
        SetScreen(kW, kH);
        Camera::SetScreenSize(kW, kH);
        GameObject* cam = GameObject::Create("Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<Camera>()->backgroundColor = {0, 0, 0, 1};
    }
    static inline testsupport::GlTestContext* s_gl = nullptr;
    Renderer* renderer = nullptr;
};

TEST_F(Overlay, TheRendererDrawsTheCanvasTheRightWayUp)
{
    // A 1 x 2 texture: red on its top row, blue on its bottom row, stretched over the lower half.
    SpriteAtlas atlas;
    atlas.texture.width = 1;
    atlas.texture.height = 2;
    atlas.texture.linearFilter = false;
    atlas.texture.rgba = {255, 0, 0, 255, 0, 0, 255, 255};
    const Sprite& sprite = atlas.Add("split", 0, 0, 1, 2);
    RectTransform* rt = CreateUiObject("Lower half", root);
    rt->SetAnchors({0, 0}, {1, 0.5f});
    rt->SetSizeDelta({0, 0});
    rt->SetAnchoredPosition({0, 0});
    auto* image = rt->gameObject().AddComponent<Image>();
    image->sprite = &sprite;
    image->color = {1, 1, 0.5f, 1}; // halves the blue

    Step(); // the UI system finds the renderer in the Input phase
    renderer->RenderFrame(kW, kH);
    std::vector<uint8_t> px;
    ASSERT_TRUE(renderer->ReadPixels(kW, kH, px));
    auto at = [&](int x, int rowFromTop) { return &px[(static_cast<size_t>(rowFromTop) * kW + x) * 4]; };
    const uint8_t* top = at(kW / 2, kH / 8);            // above the image: the camera's black
    const uint8_t* upper = at(kW / 2, kH / 2 + kH / 8); // the texture's top row: red
    const uint8_t* lower = at(kW / 2, kH - kH / 8);     // its bottom row: blue, halved by the colour
    EXPECT_LT(top[0] + top[1] + top[2], 10);
    EXPECT_GT(upper[0], 240);
    EXPECT_LT(upper[2], 10);
    EXPECT_LT(lower[0], 10);
    EXPECT_NEAR(lower[2], 128, 3);
}

} // namespace
