// Frame cost of a play-view scene: 300 visible renderers (static props batched, repeated dynamic meshes
// instanced, blob shadows, additive effects) under a HUD of 100 quads and 40 text labels, at the
// portrait window size and at half of it; and the time from nothing to the first presented frame.
// Run with LP_NUM_THREADS=2 SDL_VIDEODRIVER=offscreen (two rasteriser threads, like CI).

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/math/Rotation.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screenshot.h"
#include "support/AllocCounter.h"
#include "support/BenchServices.h"
#include "support/GlTestContext.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace platform;

namespace {

Vector4 Hex(uint32_t rgb)
{
    return {static_cast<float>((rgb >> 16) & 255) / 255.0f, static_cast<float>((rgb >> 8) & 255) / 255.0f,
            static_cast<float>(rgb & 255) / 255.0f, 1.0f};
}

// A small deterministic generator so that every run builds the same scene.
struct Lcg {
    uint32_t s = 12345;
    float Next()
    {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / 16777216.0f;
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }
};

struct BenchScene {
    std::vector<Transform*> spinning; ///< pickups: turn every frame
    std::vector<Transform*> walking;  ///< enemies: rock and creep forward
    std::vector<Transform*> flying;   ///< bullets and sparks: move along z
    CpuTexture glyphs;
    CpuTexture icons;
    int frame = 0;
};

MeshRenderer* Place(const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& material,
                    const Vector3& position, bool isStatic, const Quaternion& rotation = QuatIdentity())
{
    GameObject* go = GameObject::Create("Prop");
    go->transform().SetPositionAndRotation(position, rotation);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = mesh;
    r->material = material;
    r->isStatic = isStatic;
    return r;
}

Mesh Building(Lcg& rng, const Vector4& wall)
{
    float h = rng.Range(4.0f, 12.0f);
    float w = rng.Range(3.0f, 5.0f);
    MeshCombiner c;
    c.Add(MeshBuilder::Box({w, h, w}), TRS({0, h * 0.5f, 0}, QuatIdentity()), wall);
    Vector4 band = wall * 0.6f;
    band.w = 1.0f;
    for (float y = 2.0f; y < h - 1.0f; y += 2.5f)
        c.Add(MeshBuilder::Box({w + 0.1f, 0.6f, w + 0.1f}), TRS({0, y, 0}, QuatIdentity()), band);
    return c.Build();
}

Mesh Enemy(const Vector4& skin, int heads)
{
    MeshCombiner c;
    c.Add(MeshBuilder::Cylinder(0.35f, 0.5f, 10), TRS({0, 0.25f, 0}, QuatIdentity()), Hex(0xF7F7F2));
    c.Add(MeshBuilder::Box({0.8f, 0.15f, 0.9f}), TRS({0, 0.55f, 0.05f}, QuatIdentity()), Hex(0xC9D3DD));
    c.Add(MeshBuilder::Box({0.7f, 0.6f, 0.15f}), TRS({0, 0.9f, -0.35f}, QuatIdentity()), Hex(0xF7F7F2));
    for (int i = 0; i < heads; ++i) {
        float x = (static_cast<float>(i) - static_cast<float>(heads - 1) * 0.5f) * 0.35f;
        c.Add(MeshBuilder::Sphere(0.18f, 8, 5), TRS({x, 1.3f, 0.1f}, QuatIdentity()), skin);
    }
    return c.Build();
}

Mesh Player()
{
    MeshCombiner c;
    c.Add(MeshBuilder::Capsule(0.3f, 1.2f, 10, 2), TRS({0, 0.8f, 0}, QuatIdentity()), Hex(0x2E6BE6));
    c.Add(MeshBuilder::Sphere(0.22f, 10, 6), TRS({0, 1.6f, 0}, QuatIdentity()), Hex(0xF1C7A1));
    c.Add(MeshBuilder::Box({0.1f, 0.1f, 0.6f}), TRS({0.3f, 1.1f, 0.3f}, QuatIdentity()), Hex(0x2B2B33));
    return c.Build();
}

// The play view: the camera 13 up and 11 back, pitched 45 degrees, sees the road from about 7 m behind
// the player to about 38 m ahead, widening with distance.
void BuildScene(BenchScene& s)
{
    Lcg rng;
    RenderSettings& rs = RenderSettings::Current();
    rs.fogStart = 30.0f;
    rs.fogEnd = 70.0f;
    rs.skyGradient = true;

    GameObject* camGo = GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->transform().SetPosition({0, 13, -11});
    camGo->transform().SetEulerAngles({45, 0, 0});
    Camera* cam = camGo->AddComponent<Camera>();
    cam->farClipPlane = 120.0f;
    cam->backgroundColor = Hex(0xBFE3FF);
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();

    // Static: road tiles, lane marks, walls and buildings.
    auto road = std::make_shared<Mesh>(MeshBuilder::Plane({8, 10}, 2));
    auto mark = std::make_shared<Mesh>(MeshBuilder::Box({0.15f, 0.02f, 1.5f}));
    auto wall = std::make_shared<Mesh>(MeshBuilder::Box({0.4f, 1.0f, 5.0f}));
    auto roadMat = Material::Create(Hex(0xD9D2C5));
    auto markMat = Material::Create(Hex(0xF4EFE6));
    auto wallMat = Material::Create(Hex(0x7A8CA3));
    for (int i = 0; i < 6; ++i)
        Place(road, roadMat, {0, 0, -5.0f + 10.0f * static_cast<float>(i)}, true);
    for (int i = 0; i < 20; ++i)
        for (float x : {-1.3f, 1.3f})
            Place(mark, markMat, {x, 0.01f, -6.0f + 2.5f * static_cast<float>(i)}, true);
    for (int i = 0; i < 10; ++i)
        for (float x : {-4.2f, 4.2f})
            Place(wall, wallMat, {x, 0.5f, -5.0f + 5.0f * static_cast<float>(i)}, true);
    const uint32_t pastels[] = {0xF5C6AA, 0xB8D8E8, 0xD7C4E8, 0xC8E6C0, 0xF2E2A0, 0xE8B8C8};
    std::vector<std::shared_ptr<Mesh>> buildings;
    for (uint32_t p : pastels)
        buildings.push_back(std::make_shared<Mesh>(Building(rng, Hex(p))));
    auto white = Material::Create(Vector4(1.0f));
    for (int i = 0; i < 30; ++i)
        for (float side : {-1.0f, 1.0f}) {
            float z = 8.0f + 1.0f * static_cast<float>(i);
            float x = side * rng.Range(7.0f, 6.0f + z * 0.25f);
            Place(buildings[static_cast<size_t>(rng.Next() * 6.0f) % 6], white, {x, 0, z}, true,
                  Euler(0, rng.Range(0, 360), 0));
        }

    // Dynamic: the player, enemies in three looks, pickups, bullets and sparks.
    auto player = Place(std::make_shared<Mesh>(Player()), white, {0, 0, 0}, false);
    player->gameObject().AddComponent<BlobShadow>();
    std::shared_ptr<Mesh> enemies[3] = {std::make_shared<Mesh>(Enemy(Hex(0xF1C7A1), 1)),
                                        std::make_shared<Mesh>(Enemy(Hex(0x8D5A3B), 2)),
                                        std::make_shared<Mesh>(Enemy(Hex(0xE0AC69), 3))};
    for (int i = 0; i < 60; ++i) {
        float z = rng.Range(2.0f, 30.0f);
        float x = rng.Range(-3.0f, 3.0f);
        auto* r = Place(enemies[i % 3], white, {x, 0, z}, false, Euler(0, 180, 0));
        r->gameObject().AddComponent<BlobShadow>()->radius = 0.6f;
        s.walking.push_back(&r->transform());
    }
    auto coin = std::make_shared<Mesh>(MeshBuilder::Cylinder(0.25f, 0.06f, 10));
    auto gem = std::make_shared<Mesh>(MeshBuilder::Sphere(0.2f, 6, 4));
    auto gold = Material::Create(Hex(0xFFC83D));
    auto cyan = Material::Create(Hex(0x3CE0FF), false);
    for (int i = 0; i < 70; ++i) {
        Vector3 p{rng.Range(-3.5f, 3.5f), 0.4f, rng.Range(-2.0f, 30.0f)};
        auto* r = Place(i % 2 ? coin : gem, i % 2 ? gold : cyan, p, false, Euler(90, 0, 0));
        r->gameObject().AddComponent<BlobShadow>()->radius = 0.3f;
        s.spinning.push_back(&r->transform());
    }
    auto bullet = std::make_shared<Mesh>(MeshBuilder::Capsule(0.06f, 0.5f, 6, 1));
    auto spark = std::make_shared<Mesh>(MeshBuilder::Sphere(0.15f, 6, 3));
    auto hot = Material::Create(Hex(0xFFF1A8), false, BlendMode::Additive);
    auto puff = Material::Create({1, 1, 1, 0.6f}, false, BlendMode::Transparent);
    for (int i = 0; i < 30; ++i) {
        auto* r = Place(bullet, hot, {rng.Range(-2.0f, 2.0f), 1.1f, rng.Range(1.0f, 25.0f)}, false,
                        Euler(90, 0, 0));
        s.flying.push_back(&r->transform());
    }
    for (int i = 0; i < 20; ++i) {
        auto* r = Place(spark, i % 2 ? hot : puff,
                        {rng.Range(-3.0f, 3.0f), rng.Range(0.5f, 2.0f), rng.Range(3.0f, 25.0f)}, false);
        s.flying.push_back(&r->transform());
    }

    // The HUD's textures: a glyph atlas of blobby letters and an icon atlas.
    s.glyphs.width = s.glyphs.height = 256;
    s.glyphs.rgba.assign(256 * 256 * 4, 0);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            float gx = static_cast<float>(x % 16) - 7.5f, gy = static_cast<float>(y % 16) - 7.5f;
            bool ink =
                std::fabs(gx) < 5.0f && std::fabs(gy) < 6.0f && ((x / 16 + y / 16 + (x + y) % 3) % 2 == 0);
            uint8_t* p = &s.glyphs.rgba[static_cast<size_t>((y * 256 + x) * 4)];
            p[0] = p[1] = p[2] = 255;
            p[3] = ink ? 255 : 0;
        }
    s.icons.width = s.icons.height = 64;
    s.icons.rgba.assign(64 * 64 * 4, 255);
}

void Animate(BenchScene& s)
{
    ++s.frame;
    float t = static_cast<float>(s.frame) / 60.0f;
    for (size_t i = 0; i < s.spinning.size(); ++i)
        s.spinning[i]->SetLocalRotation(Euler(90, t * 120.0f + static_cast<float>(i) * 7.0f, 0));
    for (size_t i = 0; i < s.walking.size(); ++i) {
        Vector3 p = s.walking[i]->localPosition();
        p.z -= 0.01f;
        if (p.z < 2.0f)
            p.z += 28.0f;
        s.walking[i]->SetLocalPosition(p);
        s.walking[i]->SetLocalRotation(Euler(0, 180, std::sin(t * 6.0f + static_cast<float>(i)) * 8.0f));
    }
    for (Transform* f : s.flying) {
        Vector3 p = f->localPosition();
        p.z += 0.3f;
        if (p.z > 28.0f)
            p.z -= 26.0f;
        f->SetLocalPosition(p);
    }
}

void Quad(DrawList2D& list, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
          uint32_t rgba, const CpuTexture* texture)
{
    auto base = static_cast<uint32_t>(list.vertices.size());
    list.vertices.push_back({x0, y0, u0, v1, rgba});
    list.vertices.push_back({x1, y0, u1, v1, rgba});
    list.vertices.push_back({x1, y1, u1, v0, rgba});
    list.vertices.push_back({x0, y1, u0, v0, rgba});
    auto first = static_cast<uint32_t>(list.indices.size());
    list.indices.insert(list.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    DrawCmd2D cmd;
    cmd.texture = texture;
    cmd.firstIndex = first;
    cmd.indexCount = 6;
    list.commands.push_back(cmd);
}

// A play HUD of 100 quads and 10 labels of 8 glyphs: two counter panels with icons, the experience bar,
// 30 enemy health bars (back and fill), the joystick, buttons and damage numbers; panels and bars are
// untextured, icons come from one atlas and text from another, in the order a HUD draws them, so the
// texture changes as often as a HUD not packed into one atlas would make it.
void DrawHud(const BenchScene& s, DrawList2D& list, int width, int height)
{
    const float k = static_cast<float>(width) / 1080.0f; // canvas units to pixels
    const float top = static_cast<float>(height);
    const uint32_t panel = PackRGBA(0.118f, 0.165f, 0.227f, 0.85f);
    const uint32_t white = PackRGBA(1, 1, 1, 1);
    auto rect = [&](float x, float y, float w, float h, uint32_t c, const CpuTexture* t = nullptr) {
        Quad(list, x * k, y * k, (x + w) * k, (y + h) * k, 0, 0, 1, 1, c, t);
    };
    auto label = [&](float x, float y, int seed) {
        for (int g = 0; g < 8; ++g) {
            float u = static_cast<float>((g * 3 + seed) % 16) / 16.0f;
            float v = static_cast<float>((g + seed * 2) % 16) / 16.0f;
            float gx = (x + static_cast<float>(g) * 36.0f) * k;
            Quad(list, gx, y * k, gx + 34 * k, (y + 40) * k, u, v, u + 1.0f / 16, v + 1.0f / 16, white,
                 &s.glyphs);
        }
    };
    const float canvasTop = top / k;
    for (int i = 0; i < 2; ++i) { // money and level counters: 6 quads
        float x = 40.0f + static_cast<float>(i) * 520.0f;
        rect(x, canvasTop - 140, 480, 100, panel);
        rect(x + 20, canvasTop - 130, 80, 80, white, &s.icons);
        label(x + 120, canvasTop - 115, i);
        rect(x + 400, canvasTop - 130, 60, 80, PackRGBA(1.0f, 0.69f, 0.13f, 1));
    }
    rect(90, canvasTop - 200, 900, 30, panel); // experience bar: 2 quads
    rect(95, canvasTop - 195, 540, 20, PackRGBA(0.235f, 0.878f, 1.0f, 1));
    for (int i = 0; i < 30; ++i) { // enemy health bars: 60 quads
        float x = 100.0f + static_cast<float>(i % 6) * 150.0f;
        float y = 700.0f + static_cast<float>(i / 6) * 150.0f;
        rect(x, y, 120, 16, PackRGBA(0, 0, 0, 0.6f));
        rect(x + 2, y + 2, 116.0f * static_cast<float>(i % 5 + 1) / 5.0f, 12, PackRGBA(1.0f, 0.3f, 0.3f, 1));
    }
    for (int i = 0; i < 8; ++i) // damage numbers
        label(150.0f + static_cast<float>(i % 2) * 450.0f, 900.0f + static_cast<float>(i) * 80.0f, i + 3);
    rect(390, 200, 300, 300, PackRGBA(1, 1, 1, 0.35f), &s.icons); // joystick: 2 quads
    rect(480, 290, 120, 120, PackRGBA(1, 1, 1, 0.8f), &s.icons);
    for (int i = 0; i < 30; ++i) { // buttons, markers and small icons: 30 quads
        float x = 40.0f + static_cast<float>(i % 10) * 100.0f;
        float y = 40.0f + static_cast<float>(i / 10) * 60.0f;
        rect(x, y, 80, 40, i % 3 == 0 ? panel : PackRGBA(0.24f, 0.545f, 1.0f, 1),
             i % 3 == 2 ? &s.icons : nullptr);
    }
}

struct Run {
    std::unique_ptr<testsupport::GlTestContext> gl;
    std::unique_ptr<Engine> engine;
    Renderer* renderer = nullptr;
    BenchScene scene;
};

bool Start(Run& run, int width, int height, std::string& error)
{
    run.gl = testsupport::GlTestContext::Create(width, height);
    if (!run.gl->IsValid()) {
        error = run.gl->Error();
        return false;
    }
    EngineConfig config;
    config.logToStderr = false;
    run.engine = std::make_unique<Engine>(config);
    benchsupport::InstallSceneServices(*run.engine);
    Camera::SetScreenSize(width, height);
    run.renderer = &run.engine->AddService(std::make_unique<Renderer>());
    if (!run.renderer->Initialize()) {
        error = "the renderer does not initialise";
        return false;
    }
    BuildScene(run.scene);
    run.renderer->AddOverlay([&run](DrawList2D& list, int w, int h) { DrawHud(run.scene, list, w, h); });
    return true;
}

void Stop(Run& run)
{
    run.engine.reset(); // the renderer frees its GL objects while the context is still there
    run.gl.reset();
}

// From no window at all to the first frame on screen: SDL video, the context, shader compilation, the
// scene, the first frame's uploads and batches, the present. Registered first, so that its first run is
// also the process's first use of the driver (the `cold_ms` counter); the later runs find the driver's
// libraries loaded.
void BM_FirstFrame(benchmark::State& state)
{
    // The software renderer keeps compiled shaders on disk between runs; a first start has none.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    double worst = 0.0;
    bool first = true;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        Run run;
        std::string error;
        if (!Start(run, 540, 960, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        Animate(run.scene);
        run.renderer->RenderFrame(540, 960);
        run.gl->Present();
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(ms / 1000.0);
        if (first)
            state.counters["cold_ms"] = ms;
        first = false;
        worst = std::max(worst, ms);
        Stop(run);
    }
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_FirstFrame)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RenderFrame(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    Run run;
    std::string error;
    if (!Start(run, width, height, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // Warm up: uploads, static batches, texture uploads, every container at its working size.
    for (int i = 0; i < 5; ++i) {
        Animate(run.scene);
        run.renderer->RenderFrame(width, height);
        run.gl->Present();
    }
    if (const char* png = std::getenv("FP_BENCH_PNG"); png && width == 540) {
        std::vector<uint8_t> rgba;
        run.renderer->RenderFrame(width, height);
        if (run.renderer->ReadPixels(width, height, rgba))
            WritePng(png, width, height, rgba);
    }
    double cpuMs = 0.0;
    RenderStats last;
    int rebuilds = run.renderer->StaticBatchRebuilds();
    benchsupport::AllocScope allocs;
    for (auto _ : state) {
        Animate(run.scene);
        run.renderer->RenderFrame(width, height);
        run.gl->Present();
        last = run.renderer->LastFrameStats();
        cpuMs += last.cpuMs;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocs.Count()) / frames;
    state.counters["renderer_cpu_ms"] = cpuMs / frames;
    state.counters["draw_calls"] = last.drawCalls;
    state.counters["triangles"] = last.triangles;
    state.counters["visible"] = last.visibleObjects;
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["static_rebuilds"] = run.renderer->StaticBatchRebuilds() - rebuilds;
    Stop(run);
}
BENCHMARK(BM_RenderFrame)->Args({540, 960})->Args({270, 480})->Unit(benchmark::kMillisecond)->UseRealTime();

// The cost of a frame whose static set changed (a level part appended, a pooled prop placed): one static
// renderer moves every frame, so every frame rebuilds the batches of the scene's 126 static renderers.
void BM_StaticRebuildFrame(benchmark::State& state)
{
    Run run;
    std::string error;
    if (!Start(run, 270, 480, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    run.renderer->RenderFrame(270, 480);
    Transform* moved = nullptr;
    for (MeshRenderer* r : RenderWorld::Get().renderers())
        if (r->isStatic)
            moved = &r->transform();
    double cpuMs = 0.0;
    int rebuilds = run.renderer->StaticBatchRebuilds();
    float x = 0.0f;
    for (auto _ : state) {
        x = x > 0.0f ? 0.0f : 0.01f;
        moved->SetPosition(moved->position() + Vector3(x - 0.005f, 0.0f, 0.0f));
        run.renderer->RenderFrame(270, 480);
        run.gl->Present();
        cpuMs += run.renderer->LastFrameStats().cpuMs;
    }
    state.counters["renderer_cpu_ms"] = cpuMs / static_cast<double>(state.iterations());
    state.counters["rebuilds_per_frame"] =
        static_cast<double>(run.renderer->StaticBatchRebuilds() - rebuilds) /
        static_cast<double>(state.iterations());
    Stop(run);
}
BENCHMARK(BM_StaticRebuildFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
