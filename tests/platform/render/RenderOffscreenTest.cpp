#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/math/Rotation.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"
#include "support/EngineFixture.h"
#include "support/GlTestContext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace platform;

namespace {

struct Rgb {
    int r, g, b;
    int Luma() const { return (r * 3 + g * 6 + b) / 10; }
};

std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

void ExpectColor(const Rgb& got, const Rgb& want, int tolerance = 3)
{
    EXPECT_NEAR(got.r, want.r, tolerance) << got;
    EXPECT_NEAR(got.g, want.g, tolerance) << got;
    EXPECT_NEAR(got.b, want.b, tolerance) << got;
}

class RenderTest : public testsupport::EngineFixture {
protected:
    static constexpr int kW = 96;
    static constexpr int kH = 128;

    // One context for the whole process, never destroyed: making one costs about 0.2 s on the software
    // renderer, and destroying one leaves allocations inside the GL driver that LeakSanitizer reports.
    static void SetUpTestSuite()
    {
        if (!s_gl)
            s_gl = testsupport::GlTestContext::Create(kW, kH).release();
    }

    void SetUp() override
    {
        if (!s_gl->IsValid())
            GTEST_SKIP() << "no GLES 3 context: " << s_gl->Error();
        s_gl->MakeCurrent();
        renderer = &engine.AddService(std::make_unique<Renderer>());
        ASSERT_TRUE(renderer->Initialize());
        RenderSettings& rs = RenderSettings::Current();
        rs.ambientSkyColor = rs.ambientGroundColor = {0.3f, 0.3f, 0.3f, 1.0f};
        rs.fog = false;
    }
    // A shader that does not build or a uniform that is missing shows up as a warning or an error.
    void TearDown() override { EXPECT_EQ(engine.logger.CountAtLeast(platform::LogLevel::Warning), 0); }

    Camera* MakeCamera(const Vector3& position, const Vector3& lookAt, const Vector4& background)
    {
        GameObject* go = GameObject::Create("Camera");
        go->SetTag("MainCamera");
        go->transform().SetPosition(position);
        go->transform().LookAt(lookAt);
        Camera* cam = go->AddComponent<Camera>();
        cam->backgroundColor = background;
        return cam;
    }
    Light* MakeLight(const Vector3& direction)
    {
        GameObject* go = GameObject::Create("Sun");
        go->transform().SetForward(direction);
        Light* l = go->AddComponent<Light>();
        l->color = Vector4(1.0f);
        l->intensity = 1.0f;
        return l;
    }
    MeshRenderer* MakeRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material,
                               const Vector3& position, bool isStatic = false)
    {
        GameObject* go = GameObject::Create("Thing");
        go->transform().SetPosition(position);
        auto* r = go->AddComponent<MeshRenderer>();
        r->mesh = std::move(mesh);
        r->material = std::move(material);
        r->isStatic = isStatic;
        return r;
    }
    void Render()
    {
        renderer->RenderFrame(kW, kH);
        ASSERT_TRUE(renderer->ReadPixels(kW, kH, pixels));
    }
    /// The pixel `x` across and `y` up from the bottom-left.
    Rgb At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= kW || y >= kH) {
            ADD_FAILURE() << "pixel (" << x << ", " << y << ") is off the screen";
            return {-1, -1, -1};
        }
        size_t i = (static_cast<size_t>(kH - 1 - y) * kW + static_cast<size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    Rgb AtWorld(const Camera& cam, const Vector3& p) const
    {
        Vector3 s = cam.WorldToScreenPoint(p);
        return At(static_cast<int>(s.x), static_cast<int>(s.y));
    }
    /// A quad in window pixels into `list`, as one command.
    static void Quad(DrawList2D& list, float x0, float y0, float x1, float y1, uint32_t rgba,
                     const CpuTexture* texture = nullptr, bool additive = false)
    {
        auto base = static_cast<uint32_t>(list.vertices.size());
        list.vertices.push_back({x0, y0, 0, 1, rgba});
        list.vertices.push_back({x1, y0, 1, 1, rgba});
        list.vertices.push_back({x1, y1, 1, 0, rgba});
        list.vertices.push_back({x0, y1, 0, 0, rgba});
        DrawCmd2D cmd;
        cmd.texture = texture;
        cmd.firstIndex = static_cast<uint32_t>(list.indices.size());
        cmd.indexCount = 6;
        cmd.additive = additive;
        list.indices.insert(list.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        list.commands.push_back(cmd);
    }

    static inline testsupport::GlTestContext* s_gl = nullptr;
    Renderer* renderer = nullptr;
    std::vector<uint8_t> pixels;
};

TEST_F(RenderTest, LitBoxOnAPlaneWithAnOverlay)
{
    Camera* cam = MakeCamera({3, 3, -6}, {0, 0.5f, 0}, {0.2f, 0.4f, 0.8f, 1});
    // The light travels toward -x and down: the box's +x side faces it, its -z side is edge-on.
    MakeLight(Normalized(Vector3(-1, -0.5f, 0)));
    MakeRenderer(std::make_shared<Mesh>(MeshBuilder::Plane({8, 8})), Material::Create({0.5f, 0.5f, 0.5f, 1}),
                 {0, 0, 0}, true);
    MakeRenderer(std::make_shared<Mesh>(MeshBuilder::Box({1, 1, 1})), Material::Create({1, 1, 1, 1}),
                 {0, 0.5f, 0});
    renderer->AddOverlay([](DrawList2D& list, int, int) { Quad(list, 2, 2, 14, 14, PackRGBA(1, 0, 0, 1)); });
    Render();

    Rgb lit = AtWorld(*cam, {0.5f, 0.5f, 0});     // +x side: ambient + 0.89 of the light, clamped
    Rgb top = AtWorld(*cam, {0, 1.0f, 0.1f});     // ambient + 0.45
    Rgb shaded = AtWorld(*cam, {0, 0.5f, -0.5f}); // ambient only
    Rgb ground = AtWorld(*cam, {2, 0, -2});       // the static plane: 0.5 * (0.3 + 0.45)
    ExpectColor(lit, {255, 255, 255});
    ExpectColor(top, {190, 190, 190}, 4);
    ExpectColor(shaded, {77, 77, 77}, 4);
    ExpectColor(ground, {95, 95, 95}, 4);
    ExpectColor(At(0, kH - 1), {51, 102, 204}, 2); // the background, top-left
    ExpectColor(At(8, 8), {255, 0, 0}, 1);         // the overlay, bottom-left
    const RenderStats& s = renderer->LastFrameStats();
    EXPECT_EQ(s.visibleObjects, 2);
    EXPECT_EQ(s.drawCalls, 3); // static batch, the box, the overlay
    EXPECT_EQ(s.triangles, 2 + 12 + 2);
}

TEST_F(RenderTest, OverlayCommandsMergeAndTexturesFollowTheirVersion)
{
    MakeCamera({0, 0, -5}, {0, 0, 0}, {0, 0, 0, 1});
    MakeRenderer(std::make_shared<Mesh>(MeshBuilder::Box({4, 4, 1})), Material::Create({1, 1, 1, 1}, false),
                 {0, 0, 0});
    CpuTexture tex;
    tex.width = 2;
    tex.height = 1;
    tex.linearFilter = false;
    tex.rgba = {0, 255, 0, 255, 0, 0, 255, 255}; // green | blue
    int overlayId = renderer->AddOverlay([&](DrawList2D& list, int w, int h) {
        Quad(list, 0, 0, static_cast<float>(w), static_cast<float>(h) / 2, PackRGBA(1, 1, 1, 1), &tex);
        Quad(list, 0, h - 10.0f, 10.0f, static_cast<float>(h), PackRGBA(1, 0, 1, 0.5f)); // untextured
        Quad(list, 20, h - 10.0f, 30.0f, static_cast<float>(h), PackRGBA(1, 0, 0, 1), nullptr, true);
        // A white band across the screen, clipped to its left 20 pixels.
        Quad(list, 0, 40, static_cast<float>(w), 60, PackRGBA(1, 1, 1, 1));
        list.commands.back().clipW = 20;
        list.commands.back().clipH = h;
    });
    Render();
    ExpectColor(At(10, 20), {0, 255, 0}, 1);
    ExpectColor(At(kW - 10, 20), {0, 0, 255}, 1);
    ExpectColor(At(10, 50), {255, 255, 255}, 1);             // inside the clip
    ExpectColor(At(30, 50), {0, 255, 0}, 1);                 // outside it: the textured quad below shows
    ExpectColor(At(5, kH - 5), {128, 0, 128}, 2);            // half-transparent magenta over black
    ExpectColor(At(25, kH - 5), {255, 0, 0}, 1);             // additive red over black
    ExpectColor(At(kW / 2, kH * 3 / 4), {255, 255, 255}, 1); // the unlit box shows above the overlay
    // The textured quad and the untextured one share a draw; the additive one and the clipped one need
    // their own.
    EXPECT_EQ(renderer->LastFrameStats().drawCalls, 1 + 3);

    tex.rgba[0] = 255; // green -> yellow, announced by the version
    ++tex.version;
    Render();
    ExpectColor(At(10, 20), {255, 255, 0}, 1);

    renderer->RemoveOverlay(overlayId);
    Render();
    ExpectColor(At(10, 20), {255, 255, 255}, 1); // the box the overlay covered
    EXPECT_EQ(renderer->LastFrameStats().drawCalls, 1);
}

TEST_F(RenderTest, SharedMeshesInstanceAndStaticRenderersBatch)
{
    Camera* cam = MakeCamera({0, 30, -30}, {0, 0, 0}, {0, 0, 0, 1});
    cam->farClipPlane = 200.0f;
    auto box = std::make_shared<Mesh>(MeshBuilder::Box({1, 1, 1}));
    auto ball = std::make_shared<Mesh>(MeshBuilder::Sphere(0.5f, 8, 6));
    std::shared_ptr<Material> materials[4] = {Material::Create({1, 0, 0, 1}), Material::Create({0, 1, 0, 1}),
                                              Material::Create({0, 0, 1, 1}), Material::Create({1, 1, 0, 1})};
    std::vector<MeshRenderer*> statics;
    for (int i = 0; i < 40; ++i) {
        float x = static_cast<float>(i % 8) * 2.0f - 7.0f;
        float z = static_cast<float>(i / 8) * 2.0f;
        MeshRenderer* d = MakeRenderer(box, materials[i % 4], {x, 0, z});
        d->color = Vector4(0.5f + 0.01f * static_cast<float>(i), 1, 1, 1);
        statics.push_back(MakeRenderer(box, materials[(i + 1) % 4], {x, 2, z}, true));
    }
    for (int i = 0; i < 10; ++i)
        MakeRenderer(ball, materials[0], {static_cast<float>(i) - 5.0f, 4, 0});
    Render();
    const int ballTriangles = ball->TriangleCount();
    {
        const RenderStats& s = renderer->LastFrameStats();
        EXPECT_EQ(s.visibleObjects, 90);
        EXPECT_EQ(s.drawCalls, 3); // one static batch, one instanced draw per mesh
        EXPECT_EQ(s.triangles, 80 * 12 + 10 * ballTriangles);
    }
    EXPECT_EQ(renderer->StaticBatchRebuilds(), 1);
    Render();
    EXPECT_EQ(renderer->StaticBatchRebuilds(), 1); // nothing changed, nothing rebuilt

    statics[3]->transform().SetPosition({100, 0, 100}); // moved out of view
    Render();
    EXPECT_EQ(renderer->StaticBatchRebuilds(), 2);
    EXPECT_EQ(renderer->LastFrameStats().visibleObjects, 89);

    GameObject::Destroy(&statics[5]->gameObject());
    Step(); // the destroy takes effect at the end of the frame
    statics[6]->isStatic = false;
    Render();
    EXPECT_EQ(renderer->StaticBatchRebuilds(), 3);
    EXPECT_EQ(renderer->LastFrameStats().visibleObjects, 88);
    EXPECT_EQ(renderer->LastFrameStats().drawCalls, 3); // the one turned dynamic joins the box instances
}

TEST_F(RenderTest, CullingDistancesAndMaskApplyToStaticAndDynamicRenderers)
{
    Camera* cam = MakeCamera({0, 0, 0}, {0, 0, 1}, {0, 0, 0, 1});
    for (bool isStatic : {false, true}) {
        SCOPED_TRACE(isStatic ? "static" : "dynamic");
        MeshRenderer* r = MakeRenderer(std::make_shared<Mesh>(MeshBuilder::Box({2, 2, 2})),
                                       Material::Create({1, 0, 0, 1}, false), {0, 0, 20}, isStatic);
        r->gameObject().SetLayer(8);
        struct Case {
            const char* name;
            float distance;
            uint32_t mask;
            bool drawn;
        };
        const Case cases[] = {
            {"within the layer's distance", 25.0f, kAllLayers, true},
            {"beyond the layer's distance", 10.0f, kAllLayers, false},
            {"0 means the far plane", 0.0f, kAllLayers, true},
            {"layer masked out", 0.0f, ~(1u << 8), false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            cam->layerCullDistances[8] = c.distance;
            cam->cullingMask = c.mask;
            Render();
            EXPECT_EQ(renderer->LastFrameStats().visibleObjects, c.drawn ? 1 : 0);
            ExpectColor(At(kW / 2, kH / 2), c.drawn ? Rgb{255, 0, 0} : Rgb{0, 0, 0}, 1);
        }
        GameObject::Destroy(&r->gameObject());
        Step();
    }
}

TEST_F(RenderTest, FogBlobShadowsAndEffectsBlend)
{
    Camera* cam = MakeCamera({0, 6, -6}, {0, 0, 0}, {0, 0, 0, 1});
    RenderSettings& rs = RenderSettings::Current();
    rs.fog = true;
    rs.fogStart = 12.0f; // everything checked below is nearer than this but the last point
    rs.fogEnd = 18.0f;
    rs.fogColor = {0.9f, 0.9f, 1.0f, 1.0f};
    MakeRenderer(std::make_shared<Mesh>(MeshBuilder::Plane({200, 200}, 20)),
                 Material::Create({0.5f, 0.5f, 0.5f, 1}, false), {0, 0, 0}, true);
    GameObject* character = GameObject::Create("Character");
    character->transform().SetPosition({-2, 0, 0});
    BlobShadow* shadow = character->AddComponent<BlobShadow>();
    shadow->radius = 1.0f;
    shadow->opacity = 0.5f;
    auto quad = std::make_shared<Mesh>(MeshBuilder::Plane({1.5f, 1.5f}));
    auto flash = Material::Create({1, 0, 0, 0.5f}, false, BlendMode::Additive);
    auto glass = Material::Create({1, 1, 1, 0.5f}, false, BlendMode::Transparent);
    MakeRenderer(quad, flash, {2, 0.5f, 0});
    MakeRenderer(quad, glass, {0, 0.5f, 2});
    Render();

    ExpectColor(AtWorld(*cam, {0, 0, -2}), {128, 128, 128}, 2);   // near ground, no fog
    ExpectColor(AtWorld(*cam, {-2, 0, 0}), {64, 64, 64}, 3);      // under the shadow's centre: half dark
    ExpectColor(AtWorld(*cam, {2, 0.5f, 0}), {255, 128, 128}, 3); // grey + half of red
    ExpectColor(AtWorld(*cam, {0, 0.5f, 2}), {191, 191, 191}, 3); // half white over grey
    ExpectColor(AtWorld(*cam, {0, 0, 14}), {230, 230, 255}, 3);   // past the fog's end

    character->transform().SetPosition({-2, 3, 0}); // at its fade height the shadow is gone
    Render();
    ExpectColor(AtWorld(*cam, {-2, 0, 0}), {128, 128, 128}, 2);
}

TEST_F(RenderTest, MirroredRenderersKeepFacingOut)
{
    // Looking straight down at a plane facing up; a mirroring scale must not turn it into a back face.
    MakeCamera({0, 5, 0}, {0, 0, 0.01f}, {0, 0, 0, 1});
    auto plane = std::make_shared<Mesh>(MeshBuilder::Plane({4, 4}));
    auto green = Material::Create({0, 1, 0, 1}, false);
    for (bool isStatic : {false, true}) {
        SCOPED_TRACE(isStatic ? "static" : "dynamic");
        MeshRenderer* r = MakeRenderer(plane, green, {0, 0, 0}, isStatic);
        // Red, below it, in the same instanced draw: it shows only if the mirrored one is culled.
        MeshRenderer* plain =
            MakeRenderer(plane, Material::Create({1, 0, 0, 1}, false), {0, -1, 0}, isStatic);
        r->transform().SetLocalScale({-1, 1, 1});
        Render();
        ExpectColor(At(kW / 2, kH / 2), {0, 255, 0}, 1);
        GameObject::Destroy(&r->gameObject());
        GameObject::Destroy(&plain->gameObject());
        Step();
    }
}

TEST(Screenshot, WritesPngsAndRefusesMismatchedSizes)
{
    std::string path = (std::filesystem::temp_directory_path() / "fp_render_test.png").string();
    std::vector<uint8_t> rgba(4 * 3 * 4, 200);
    ASSERT_TRUE(WritePng(path, 4, 3, rgba));
    std::ifstream in(path, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    std::filesystem::remove(path);
    EXPECT_FALSE(WritePng(path, 5, 3, rgba));
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
