// The UI's per-frame costs: filling the draw list for a full HUD, and dispatching a frame of pointer
// events (raycasts through the tree, a press, a drag on the joystick). Both must not touch the heap in
// steady state.

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/AllocCounter.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>

using namespace platform;

namespace {

// Each benchmark starts its own engine, builds one HUD, warms up with the same frame lambda that
// it later times, and counts allocations over the timed loop only. BuildHud creates the tree and
// returns a Hud holding plain pointers to the parts that the benchmarks change or read afterwards.
// The draw list benchmark alters bar fills and counter text, runs an engine frame and then builds
// the list. The pointer benchmark queues events on the engine's input and leaves their handling to
// the engine frame.
struct Hud {
    Canvas* canvas = nullptr;
    Joystick* stick = nullptr;
    Text* counter = nullptr;
    std::vector<Image*> bars;
};

// A menu-sized screen: a panel with a title, 3 upgrade buttons with icons, prices and indicator rows, a
// 4 x 3 grid of item cards, 20 enemy health bars with numbers, the currency counters and the joystick.
Hud BuildHud()
{
    Hud hud;
    UiSystem& ui = UiSystem::Get();
    hud.canvas = CreateCanvas();
    RectTransform* root = hud.canvas->GetComponent<RectTransform>();
    // The sprite name also serves as the object's name. The Image is returned so that callers can
    // hang children on its rectTransform().
    auto image = [&](RectTransform* parent, const char* sprite, Vector2 pos, Vector2 size, ImageType type) {
        RectTransform* rt = CreateUiObject(sprite, parent);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        auto* img = rt->gameObject().AddComponent<Image>();
        img->sprite = ui.GetSprite(sprite);
        img->type = type;
        return img;
    };
    auto text = [&](RectTransform* parent, const char* s, Vector2 pos, int size) {
        RectTransform* rt = CreateUiObject("Text", parent);
        rt->SetSizeDelta({400, 80});
        rt->SetAnchoredPosition(pos);
        auto* t = rt->gameObject().AddComponent<Text>();
        t->fontSize = size;
        t->SetText(s);
        return t;
    };
    Image* panel = image(root, "panel", {0, 200}, {1000, 1200}, ImageType::Sliced);
    panel->color = {0.12f, 0.16f, 0.23f, 0.85f};
    RectTransform* p = &panel->rectTransform();
    p->gameObject().AddComponent<CanvasGroup>();
    text(p, "Upgrades", {0, 520}, 88);
    for (int i = 0; i < 3; ++i) {
        // The three buttons are centred at x = -320, 0 and 320.
        Image* b = image(p, "panel", {-320.0f + 320 * i, 300}, {280, 200}, ImageType::Sliced);
        b->gameObject().AddComponent<Button>();
        image(&b->rectTransform(),
              i == 0   ? "heart"
              : i == 1 ? "sword"
                       : "coin_stack",
              {0, 30}, {96, 96}, ImageType::Simple);
        text(&b->rectTransform(), "1250", {0, -60}, 48);
        for (int k = 0; k < 4; ++k)
            image(&b->rectTransform(), "bar", {-90.0f + 60 * k, 80}, {40, 16}, ImageType::Sliced);
    }
    for (int i = 0; i < 12; ++i) {
        // i % 4 picks the column and i / 4 the row: card 5 is column 1, row 1, at (-110, -230).
        Image* card = image(p, "panel", {-330.0f + 220 * (i % 4), -50.0f - 180 * (i / 4)}, {200, 160},
                            ImageType::Sliced);
        image(&card->rectTransform(),
              i % 3 == 0   ? "pistol"
              : i % 3 == 1 ? "machine_gun"
                           : "sniper",
              {0, 10}, {120, 120}, ImageType::Simple);
        text(&card->rectTransform(), "<size=28>3/10</size>", {0, -55}, 28);
    }
    for (int i = 0; i < 20; ++i) {
        // The bars form a rising staircase, from (-400, -300) for i = 0 to (360, -110) for i = 19.
        Image* bg = image(root, "bar", {-400.0f + 40 * i, -300.0f + 10 * i}, {150, 22}, ImageType::Sliced);
        Image* fill = image(&bg->rectTransform(), "white", {0, 0}, {146, 18}, ImageType::Filled);
        fill->SetFillAmount(0.05f * i);
        // Only the fill is kept, because the draw list benchmark animates it; the background stays
        // as built.
        hud.bars.push_back(fill);
        text(&bg->rectTransform(), "120", {0, 30}, 28);
    }
    hud.counter = text(root, "0", {300, 880}, 56);
    image(root, "coin", {180, 880}, {80, 80}, ImageType::Simple);
    hud.stick = CreateJoystick(root);
    return hud;
}

EngineConfig QuietConfig()
{
    EngineConfig cfg;
    cfg.logToStderr = false;
    return cfg;
}

void BM_BuildDrawListHud(benchmark::State& state)
{
    Engine engine(QuietConfig());
    engine.input.screenWidth = 1080;
    engine.input.screenHeight = 1920;
    Hud hud = BuildHud();
    DrawList2D list;
    char buffer[16];
    auto frame = [&](int i) {
        // Bars and the counter change every frame, as they do in play.
        for (size_t b = 0; b < hud.bars.size(); ++b)
            hud.bars[b]->SetFillAmount(static_cast<float>((i + static_cast<int>(b)) % 100) / 100.0f);
        auto end = fmt::format_to_n(buffer, sizeof buffer - 1, "{}", i % 1000).out;
        hud.counter->SetText(std::string_view(buffer, static_cast<size_t>(end - buffer)));
        engine.Frame(1.0f / 60);
        UiSystem::Get().BuildDrawList(list, 1080, 1920);
    };
    for (int i = 0; i < 1000; ++i) // warm-up: every digit rasterised, every vector grown
        frame(i);
    benchsupport::AllocScope allocs;
    int i = 0;
    for (auto _ : state)
        frame(i++);
    const double mallocs = static_cast<double>(allocs.Mallocs()); // before the counters map allocates
    state.counters["allocs"] = static_cast<double>(allocs.Count());
    state.counters["mallocs"] = mallocs;
    state.counters["vertices"] = static_cast<double>(list.vertices.size());
    state.counters["commands"] = static_cast<double>(list.commands.size());
}
BENCHMARK(BM_BuildDrawListHud)->Unit(benchmark::kMicrosecond);

void BM_PointerFrame(benchmark::State& state)
{
    Engine engine(QuietConfig());
    engine.input.screenWidth = 1080;
    engine.input.screenHeight = 1920;
    Hud hud = BuildHud();
    auto frame = [&](int i) {
        // A thumb on the joystick moving every frame, and a tap on an upgrade button every 30 frames.
        const Vector2 thumb{300.0f + static_cast<float>(i % 40), 400.0f};
        if (i % 60 == 0)
            engine.input.PushPointer({0, PointerPhase::Down, thumb});
        else if (i % 60 == 59)
            engine.input.PushPointer({0, PointerPhase::Up, thumb});
        else
            engine.input.PushPointer({0, PointerPhase::Move, thumb});
        if (i % 30 == 0) {
            engine.input.PushPointer({1, PointerPhase::Down, {220, 1460}});
            engine.input.PushPointer({1, PointerPhase::Up, {220, 1460}});
        }
        engine.Frame(1.0f / 60);
    };
    for (int i = 0; i < 120; ++i)
        frame(i);
    benchsupport::AllocScope allocs;
    int i = 0;
    for (auto _ : state)
        frame(i++);
    const double mallocs = static_cast<double>(allocs.Mallocs()); // before the counters map allocates
    state.counters["allocs"] = static_cast<double>(allocs.Count());
    state.counters["mallocs"] = mallocs;
    benchmark::DoNotOptimize(hud.stick->Horizontal());
}
BENCHMARK(BM_PointerFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
