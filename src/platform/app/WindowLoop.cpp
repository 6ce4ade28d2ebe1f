/*
 * Runs the game in its window a frame at a time: Step drains SDL's events into the engine's input,
 * refreshes the sizes, runs one engine frame and then either swaps or writes the screenshot.
 * Drawing is not called from Step but from a Render-phase hook that the constructor adds and
 * Finish removes. Pace is separate, so a caller whose frames are timed elsewhere can leave it out.
 * The run keeps references to the engine, window, options and hooks, which must outlive it.
 */
#include "platform/app/WindowLoop.h"

#include "platform/app/FramePacer.h"
#include "platform/app/InputLayer.h"
#include "platform/app/Inspector.h"
#include "platform/app/InspectorGui.h"
#include "platform/app/Png.h"
#include "platform/app/RunStats.h"
#include "platform/app/Window.h"
#include "platform/core/Log.h"
#include "platform/sdl/SdlCalls.h"

#if FP_HAVE_RENDER
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#endif

#include <GLES3/gl3.h>
#include <imgui.h>

#include <cstdio>
#include <limits>
#include <vector>

namespace platform {

namespace {
constexpr int kRenderHookOrder = 1000; // after every other Render-phase hook: the frame is drawn last
constexpr int kFallbackRefreshHz = 60;

struct LoopState {
    LoopState(Engine& e, AppWindow& w) : engine(e), window(w) {}

    Engine& engine;
    AppWindow& window;
    Inspector* inspector = nullptr;
    InspectorGui gui;
    InputLayer input;
    ScreenMetrics metrics;
    bool quit = false;
    // Remembers a failed ImGui start, so that it is not tried again on each frame.
    bool guiFailed = false;

    // Visible is not enough: the inspector may be shown before ImGui has started. A true answer
    // also means that inspector is not null, which Draw relies on.
    bool GuiShown() const { return inspector && inspector->IsVisible() && gui.IsStarted(); }

    // A key or pointer held now may be released while another window has the focus, and that
    // release might not arrive here, so held input is cancelled instead of waiting for it.
    void LoseFocus()
    {
        engine.SetFocus(false);
        input.CancelAll(engine.input);
    }

    // ImGui starts on first use (F1, or the game showing the inspector): a run that never opens it never
    // pays for it.
    void StartGuiWhenShown()
    {
        if (!inspector || !inspector->IsVisible() || gui.IsStarted() || guiFailed)
            return;
        if (!gui.Start(window.NativeWindow(), window.NativeContext())) {
            guiFailed = true;
            inspector->SetVisible(false);
        }
    }

    void ToggleInspector()
    {
        if (!inspector)
            return;
        inspector->Toggle();
        StartGuiWhenShown();
    }

    void PumpEvents()
    {
        SDL_Event e;
        const SdlCalls& sdl = Sdl();
        while (sdl.SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING:
                quit = true;
                continue;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    LoseFocus();
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                    engine.SetFocus(true);
                else if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                    quit = true;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                LoseFocus();
                continue;
            case SDL_APP_DIDENTERFOREGROUND:
                engine.SetFocus(true);
                continue;
            case SDL_KEYDOWN:
                // Ignoring repeats keeps a held F1 from flipping the inspector on and off.
                if (e.key.keysym.scancode == SDL_SCANCODE_F1 && !e.key.repeat)
                    ToggleInspector();
                break;
            default:
                break;
            }
            if (GuiShown()) {
                gui.ProcessEvent(e);
                // A press on an inspector window is not the game's; releases and moves still are, so a
                // pointer the game holds always ends.
                if (e.type == SDL_MOUSEBUTTONDOWN && gui.WantsPointer())
                    continue;
                if (e.type == SDL_KEYDOWN && gui.WantsKeyboard())
                    continue;
            }
            // metrics still holds the size read on the previous Step (at first, by the
            // constructor), because Step refreshes it after the events.
            input.Handle(e, metrics, engine.input);
        }
    }

    void Draw()
    {
        if (metrics.drawableWidth <= 0 || metrics.drawableHeight <= 0)
            return; // minimised: nothing to draw into
#if FP_HAVE_RENDER
        if (Renderer* renderer = engine.GetService<Renderer>())
            renderer->RenderFrame(metrics.drawableWidth, metrics.drawableHeight);
#else
        // No renderer in this build: a plain sky so the window shows something defined.
        glViewport(0, 0, metrics.drawableWidth, metrics.drawableHeight);
        glClearColor(0.75f, 0.89f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
#endif
        if (GuiShown())
            gui.Draw(engine, *inspector, metrics);
    }
};

// Reads the frame just drawn and writes it; the back buffer is only defined before the swap.
bool WriteScreenshot(Engine& engine, const ScreenMetrics& m, const std::string& path)
{
#if FP_HAVE_RENDER
    Renderer* renderer = engine.GetService<Renderer>();
    std::vector<uint8_t> rgba;
    if (!renderer || !renderer->ReadPixels(m.drawableWidth, m.drawableHeight, rgba)) {
        std::fprintf(stderr, "flushpoint: --screenshot: the renderer could not read the frame back\n");
        return false;
    }
    std::string error;
    if (!WritePng(path, m.drawableWidth, m.drawableHeight, rgba, error)) {
        std::fprintf(stderr, "flushpoint: --screenshot: %s\n", error.c_str());
        return false;
    }
    Log::Info("screenshot: {} ({}x{} px)", path, m.drawableWidth, m.drawableHeight);
    return true;
#else
    (void)engine;
    (void)m;
    std::fprintf(stderr,
                 "flushpoint: --screenshot: this build has no renderer (src/platform/render), so %s was not "
                 "written; the GL context was made and the frames ran\n",
                 path.c_str());
    return false;
#endif
}
} // namespace

struct WindowRun::State : LoopState {
    State(Engine& e, AppWindow& w, const AppOptions& o, const GameHooks& h, std::function<bool()> stop)
        : LoopState(e, w), options(o), hooks(h), stopRequested(std::move(stop))
    {}

    const AppOptions& options;
    const GameHooks& hooks;
    std::function<bool()> stopRequested;
    WindowRunResult result;
    bool shooting = false;
    int64_t shotFrames = 1;
    bool momentReached = true;
    // The frame count at which the picture is taken, whereas shotFrames is how many frames to
    // count up to it.
    int64_t shotFrame = 0;
    bool vsync = false;
    bool displayPaced = true; ///< a display presents the frames (not the offscreen or dummy driver)
    int displayHz = kFallbackRefreshHz;
    bool fixed = false;
    int fps = kFallbackRefreshHz;
    int statsPanel = -1;
    int hook = 0;
    FramePacer pacer;
    // The last value given to the window. It starts true because AppWindow::Open allows the screen
    // saver.
    bool screenSaverAllowed = true;
    FramePacer::Clock::time_point last;
    bool first = true;
    // over stops Step; finished makes the closing work in Finish happen once. Step sets over
    // alone, so Finish still has its reports and removals to do.
    bool over = false;
    bool finished = false;
};

WindowRun::WindowRun(Engine& engine, AppWindow& window, const AppOptions& options, const GameHooks& hooks,
                     std::function<bool()> stopRequested)
    : _s(std::make_unique<State>(engine, window, options, hooks, std::move(stopRequested)))
{
    State& s = *_s;
    s.inspector = engine.GetService<Inspector>();
    s.metrics = window.Metrics();

    s.shooting = !options.screenshot.empty();
    // With no moment to wait for, a frames option of 30 shoots frame 30, while 0 or a negative
    // value shoots the first frame.
    s.shotFrames = options.frames > 0 ? options.frames : 1;
    // Counted from the start, or from the moment the game names; until then no frame is the one.
    s.momentReached = !hooks.screenshotMoment;
    s.shotFrame = s.momentReached ? s.shotFrames : std::numeric_limits<int64_t>::max();
    // Screenshots and --fixed-dt run as fast as the machine goes; otherwise vsync where it is real.
    s.vsync = !s.shooting && !options.fixedDt && window.SetVsync(true) && !window.IsOffscreen();
    // The && above skips SetVsync(true) in these runs, so vsync has to be turned off explicitly or
    // the swap interval already in force would stay.
    if (s.shooting || options.fixedDt)
        window.SetVsync(false);
    s.displayPaced = !window.IsOffscreen();
    s.displayHz = window.DisplayRefreshRate() > 0 ? window.DisplayRefreshRate() : kFallbackRefreshHz;
    s.fixed = s.shooting || options.fixedDt;

#if FP_HAVE_RENDER
    if (s.inspector)
        if (Renderer* renderer = engine.GetService<Renderer>())
            s.statsPanel = s.inspector->AddPanel("Renderer", [renderer] {
                const RenderStats& st = renderer->LastFrameStats();
                ImGui::Text("draw calls %d, triangles %d", st.drawCalls, st.triangles);
                ImGui::Text("visible objects %d, CPU %.2f ms", st.visibleObjects, st.cpuMs);
            });
#endif
    // The hook holds a reference to the State, which stays at one address on the heap; Finish must
    // remove it before the State is destroyed.
    s.hook = engine.AddHook(
        Phase::Render, [&s] { s.Draw(); }, kRenderHookOrder);
    s.last = FramePacer::Clock::now();
}

WindowRun::~WindowRun()
{
    // Covers a run dropped without Finish, so the engine is not left with a hook into a dead
    // State.
    Finish();
}

bool WindowRun::Step()
{
    using Clock = FramePacer::Clock;
    State& s = *_s;
    if (s.over)
        return false;
    Engine& engine = s.engine;
    const AppOptions& options = s.options;
    auto end = [&s] {
        s.over = true;
        return false;
    };
    if (s.stopRequested() || engine.app.quitRequested || s.quit)
        return end();
    // A negative limit means none, and 0 ends the run before its first frame. Screenshot runs skip
    // this check because shotFrame is counted from the same option.
    if (options.frames >= 0 && !s.shooting && s.result.frames >= options.frames)
        return end();
    if (options.seconds >= 0.0 && engine.time.time >= options.seconds)
        return end();

    s.PumpEvents();
    if (s.quit)
        return end();
    s.StartGuiWhenShown();
    // Read after the events, so that a resize counts at once, and before the frame, so that input,
    // camera, drawing and screenshot agree on one size.
    s.metrics = s.window.Metrics();
    engine.input.screenWidth = s.metrics.drawableWidth;
    engine.input.screenHeight = s.metrics.drawableHeight;
#if FP_HAVE_RENDER
    Camera::SetScreenSize(s.metrics.drawableWidth, s.metrics.drawableHeight);
#endif
    bool allowSaver = !engine.app.screenNeverSleeps;
    if (allowSaver != s.screenSaverAllowed) {
        s.window.SetScreenSaverAllowed(allowSaver);
        s.screenSaverAllowed = allowSaver;
    }

    // Read anew each frame, so the game can change its target while running. A target of 30 gives
    // 30; -1 on a 144 Hz display gives 144.
    s.fps = engine.app.targetFrameRate > 0 ? engine.app.targetFrameRate : s.displayHz;
    Clock::time_point now = Clock::now();
    // The first frame has no predecessor to measure from, so it is given one nominal frame: at 60
    // fps, 1/60 s or about 16.7 ms.
    float realDt = s.first ? 1.0f / float(s.fps) : std::chrono::duration<float>(now - s.last).count();
    s.last = now;
    s.first = false;
    float dt = s.fixed ? 1.0f / 60.0f : realDt;
    if (s.hooks.beforeFrame && !s.hooks.beforeFrame(engine, dt))
        return end();
    if (RunStats* stats = engine.GetService<RunStats>()) {
        // The time covers drawing, which happens in the engine's Render phase, but not the swap or
        // the wait in Pace.
        const Clock::time_point start = Clock::now();
        engine.Frame(dt);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        int drawCalls = 0;
#if FP_HAVE_RENDER
        if (const Renderer* renderer = engine.GetService<Renderer>())
            drawCalls = renderer->LastFrameStats().drawCalls;
#endif
        stats->AddFrame(ms, drawCalls);
    } else {
        engine.Frame(dt);
    }
    ++s.result.frames;
    if (s.inspector)
        s.inspector->RecordFrameTime(realDt * 1000.0f);

    // Asked after each frame until it first says yes. If that is after frame 200 and shotFrames is
    // 30, the picture is frame 230; with 1 it is frame 201.
    if (s.shooting && !s.momentReached && s.hooks.screenshotMoment(engine)) {
        s.momentReached = true;
        s.shotFrame = s.result.frames + s.shotFrames;
    }
    if (s.shooting && s.result.frames == s.shotFrame) {
        s.result.exitCode = WriteScreenshot(engine, s.metrics, options.screenshot) ? 0 : 1;
        return end();
    }
    s.window.SwapBuffers();
    // With no display nothing holds the next frame back until this one is drawn: the software renderer
    // would queue frame after frame (hundreds of megabytes over a long screenshot run) and the frame times
    // would measure only the queuing. Finish each frame here, as a display's swap would.
    if (!s.displayPaced)
        glFinish();
    if (s.hooks.shouldQuit && s.hooks.shouldQuit(engine))
        return end();
    return true;
}

// On a 60 Hz display with vsync, a target of 30 fails 30 >= 60 and the pacer waits, while 60 or
// 120 leaves the timing to the swap. The rate comes from the last Step, so Pace belongs after one.
void WindowRun::Pace()
{
    State& s = *_s;
    // Vsync already holds the display's rate; the pacer caps every other case (Xvfb, offscreen, a target
    // below the display's rate).
    if (!s.fixed && !(s.vsync && s.fps >= s.displayHz))
        s.pacer.Wait(s.fps);
    else
        s.pacer.Reset();
}

void WindowRun::SetFocus(bool focused)
{
    if (focused)
        _s->engine.SetFocus(true);
    else
        _s->LoseFocus();
}

// The first call does the reports and the clean-up and later ones return the stored result, so a
// caller's own call and the destructor's do not clash.
WindowRunResult WindowRun::Finish()
{
    State& s = *_s;
    if (s.finished)
        return s.result;
    s.finished = true;
    s.over = true;
    // Tested first because shotFrame is still the largest int64 until the moment comes, and the
    // other message would print that number.
    if (s.shooting && !s.momentReached) {
        std::fprintf(
            stderr,
            "flushpoint: --screenshot: the run ended after %lld frames before the moment to shoot came; "
            "nothing written\n",
            static_cast<long long>(s.result.frames));
        s.result.exitCode = 1;
    } else if (s.shooting && s.result.frames < s.shotFrame) {
        std::fprintf(stderr,
                     "flushpoint: --screenshot: the run ended after %lld of %lld frames; nothing written\n",
                     static_cast<long long>(s.result.frames), static_cast<long long>(s.shotFrame));
        s.result.exitCode = 1;
    }
    s.engine.RemoveHook(s.hook);
#if FP_HAVE_RENDER
    if (s.statsPanel >= 0)
        s.inspector->RemovePanel(s.statsPanel);
#endif
    if (!s.screenSaverAllowed)
        s.window.SetScreenSaverAllowed(true);
    return s.result;
}

WindowRunResult RunWindowLoop(Engine& engine, AppWindow& window, const AppOptions& options,
                              const GameHooks& hooks, const std::function<bool()>& stopRequested)
{
    WindowRun run(engine, window, options, hooks, stopRequested);
    // Pace runs only after a Step that answered true, so the end of a run is not delayed by one
    // more wait.
    while (run.Step())
        run.Pace();
    return run.Finish();
}

} // namespace platform
