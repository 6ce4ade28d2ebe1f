#include "platform/app/WebPage.h"

#if defined(__EMSCRIPTEN__)

#include "platform/app/AppSession.h"
#include "platform/app/Probes.h"
#include "platform/app/WindowLoop.h"
#include "platform/core/GameObject.h"
#include "platform/render/Renderer.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <vector>

namespace platform {

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr double kMaxPixelRatio = 2.0; // more pixels than this cost frames and nobody sees them

struct WebRun {
    std::unique_ptr<AppSession> session;
    std::unique_ptr<WindowRun> run;
    WebPage::EndSession end = nullptr;
    int64_t frames = 0;
    bool firstFrameAnnounced = false;
};
WebRun* g_run = nullptr;
ScreenInsets g_safeAreaCss; ///< [Units: CSS px] as the page last gave it

double PixelRatio()
{
    return std::clamp(emscripten_get_device_pixel_ratio(), 1.0, kMaxPixelRatio);
}

// The page sizes the canvas's box; its pixels follow here, so a turned phone or a resized window is sharp at
// the next frame.
void FitCanvas(Engine& engine)
{
    double cssW = 0.0, cssH = 0.0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double ratio = PixelRatio();
    const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    int cw = 0, ch = 0;
    emscripten_get_canvas_element_size(kCanvas, &cw, &ch);
    if (cw != w || ch != h)
        emscripten_set_canvas_element_size(kCanvas, w, h);
    const float r = static_cast<float>(ratio);
    engine.input.safeArea = {g_safeAreaCss.top * r, g_safeAreaCss.right * r, g_safeAreaCss.bottom * r,
                             g_safeAreaCss.left * r};
}

void Frame()
{
    WebRun& w = *g_run;
    // The browser shows a frame after the callback that drew it returns: the first is on screen now.
    if (w.frames == 1 && !w.firstFrameAnnounced) {
        w.firstFrameAnnounced = true;
        EM_ASM({
            if (Module.fpOnFirstFrame)
                Module.fpOnFirstFrame();
        });
    }
    FitCanvas(*w.session->engine);
    if (w.run->Step()) {
        ++w.frames;
        return;
    }
    emscripten_cancel_main_loop();
    const int loopStatus = w.run->Finish().exitCode;
    w.run.reset();
    const int rc = w.end(*w.session, loopStatus);
    w.session.reset(); // closes the saves: everything is in the file system for the page to persist
    delete g_run;
    g_run = nullptr;
    WebPage::RunEnded(rc);
}

// Whether a tap can reach this object: no group above it is faded out or lets pointers through.
bool ReachableByTap(Transform* t)
{
    for (; t; t = t->parent())
        if (const CanvasGroup* g = t->gameObject().GetComponent<CanvasGroup>();
            g && g->isActiveAndEnabled() && (g->alpha <= 0.0f || !g->blocksRaycasts))
            return false;
    return true;
}

// Every button a tap can press, with its label, in CSS pixels from the canvas's top-left corner.
std::string ButtonsProbe(Engine& engine)
{
    double cssW = 0.0, cssH = 0.0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const float toCss =
        engine.input.screenWidth > 0 ? static_cast<float>(cssW) / engine.input.screenWidth : 1.0f;
    const float height = static_cast<float>(engine.input.screenHeight);
    nlohmann::json list = nlohmann::json::array();
    std::vector<Button*> buttons;
    for (GameObject* root : engine.scene.roots()) {
        buttons.clear();
        root->GetComponentsInChildren<Button>(buttons, false);
        for (Button* b : buttons) {
            if (!b->IsInteractable() || !b->gameObject().activeInHierarchy())
                continue;
            RectTransform* rt = b->GetComponent<RectTransform>();
            if (!rt || !ReachableByTap(&b->transform()))
                continue;
            const Rect r = rt->ScreenRect(); // drawable pixels, origin bottom-left
            if (r.width < 1.0f || r.height < 1.0f)
                continue;
            const Text* label = b->GetComponentInChildren<Text>();
            list.push_back({{"name", b->gameObject().name()},
                            {"text", label ? label->text() : std::string()},
                            {"x", r.x * toCss},
                            {"y", (height - r.y - r.height) * toCss},
                            {"w", r.width * toCss},
                            {"h", r.height * toCss}});
        }
    }
    return list.dump();
}

} // namespace

namespace WebPage {

void Run(std::unique_ptr<AppSession> session, EndSession end)
{
    AppSession& s = *session;
    g_run = new WebRun;
    g_run->session = std::move(session);
    g_run->end = end;
    FitCanvas(*s.engine);
    g_run->run = std::make_unique<WindowRun>(*s.engine, s.window, s.options, s.hooks, [] { return false; });
    SetProbe("buttons", [] { return g_run ? ButtonsProbe(*g_run->session->engine) : std::string("null"); });
    SetProbe("render", [] {
        const Renderer* renderer = g_run ? g_run->session->engine->GetService<Renderer>() : nullptr;
        if (!renderer)
            return std::string("null");
        const RenderStats& st = renderer->LastFrameStats();
        int w = 0, h = 0;
        emscripten_get_canvas_element_size(kCanvas, &w, &h);
        return fmt::format("{{\"drawCalls\":{},\"triangles\":{},\"visibleObjects\":{},\"cpuMs\":{:.3f},"
                           "\"width\":{},\"height\":{}}}",
                           st.drawCalls, st.triangles, st.visibleObjects, st.cpuMs, w, h);
    });
    emscripten_set_main_loop(Frame, 0, 0);
}

void RunEnded(int exitCode)
{
    EM_ASM(
        {
            if (Module.fpPersist)
                Module.fpPersist();
            if (Module.fpOnRunEnd)
                Module.fpOnRunEnd($0);
        },
        exitCode);
}

} // namespace WebPage
} // namespace platform

// ---- called by the page ----------------------------------------------------------------------------

extern "C" {

/// The page was hidden (another tab, the home screen, the phone locked) or shown again. A hidden page gets
/// no frames, so what a focus loss saves and flushes happens here and now, before the page persists it.
EMSCRIPTEN_KEEPALIVE void fp_page_visibility(int visible)
{
    using namespace platform;
    if (!g_run || !g_run->run)
        return;
    Engine& engine = *g_run->session->engine;
    g_run->run->SetFocus(visible != 0);
    if (visible)
        return;
    engine.RunEndOfFrameHooks();
    if (SaveStore* store = engine.GetService<SaveStore>())
        store->Sync();
}

/// The page's safe-area margins [Units: CSS px], applied from the next frame.
EMSCRIPTEN_KEEPALIVE void fp_set_safe_area(float top, float right, float bottom, float left)
{
    platform::g_safeAreaCss = {std::max(top, 0.0f), std::max(right, 0.0f), std::max(bottom, 0.0f),
                               std::max(left, 0.0f)};
}

/// A probe's JSON text (Probes.h); the text stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* fp_probe(const char* name)
{
    static std::string text;
    text = platform::ReadProbe(name ? name : "");
    return text.c_str();
}

} // extern "C"

#endif // __EMSCRIPTEN__
