/*
 * Runs the engine in an already opened window until something asks it to stop or a limit is
 * reached. Each pass feeds SDL events to the input, refreshes the sizes, works out the time step
 * and calls engine.Frame, during which a hook draws the scene and then the inspector; after that
 * the buffers are swapped and the rate is held. LoopState carries what the event handling and the
 * draw hook share. In a screenshot run one chosen frame is read back instead of being swapped, and
 * the exit code reports whether the file was written.
 */
#include "platform/app/WindowLoop.h"

#include "platform/app/FramePacer.h"
#include "platform/app/InputLayer.h"
#include "platform/app/Inspector.h"
#include "platform/app/InspectorGui.h"
#include "platform/app/Png.h"
#include "platform/app/Window.h"
#include "platform/core/Log.h"

#if FP_HAVE_RENDER
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#endif

#include <GLES3/gl3.h>
#include <SDL.h>
#include <imgui.h>

#include <cstdio>
#include <limits>
#include <vector>

namespace platform {

namespace {
constexpr int kRenderHookOrder = 1000; // after every other Render-phase hook: the frame is drawn last
// Stands in when the display's refresh rate is unknown, so the frame rate used for pacing is never
// zero.
constexpr int kFallbackRefreshHz = 60;

struct LoopState {
    LoopState(Engine& e, AppWindow& w) : engine(e), window(w) {}

    // Held by reference: the engine and the window must outlive the loop.
    Engine& engine;
    AppWindow& window;
    Inspector* inspector = nullptr;
    InspectorGui gui;
    InputLayer input;
    ScreenMetrics metrics;
    bool quit = false;
    bool guiFailed = false;

    // Visibility alone is not enough, because the inspector can be visible while ImGui has not
    // started or has failed to. A true result also means `inspector` is not null, which Draw
    // relies on.
    bool GuiShown() const { return inspector && inspector->IsVisible() && gui.IsStarted(); }

    // Held pointers are cancelled as well, since a release that happens while the window has no
    // focus may not be reported here.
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
            // A failed start is not tried again: the flag makes later calls return early, and
            // GuiShown stays false even if F1 makes the inspector visible once more.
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
        while (SDL_PollEvent(&e)) {
            // Inside this switch `continue` moves on to the next event, so neither the inspector
            // nor the game's input sees the current one; `break` only leaves the switch and lets
            // both have it.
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
                // Key repeats are skipped, or holding F1 down would flip the inspector on and off.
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
                // Only the press is withheld; the key's release still reaches the game, so a key
                // pressed before the inspector took the keyboard does not stay down.
                if (e.type == SDL_KEYDOWN && gui.WantsKeyboard())
                    continue;
            }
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
        // Drawn after the scene so that it lies on top.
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

WindowRunResult RunWindowLoop(Engine& engine, AppWindow& window, const AppOptions& options,
                              const GameHooks& hooks, const std::function<bool()>& stopRequested)
{
    using Clock = FramePacer::Clock;
    WindowRunResult result;
    LoopState state(engine, window);
    state.inspector = engine.GetService<Inspector>();
    // Read before the loop because the first PumpEvents already maps pointers with it. Later
    // passes map events with the sizes taken in the pass before.
    state.metrics = window.Metrics();

    const bool shooting = !options.screenshot.empty();
    // In a screenshot run the frame count says which frame to shoot, counted from 1; an unset or
    // zero count means the first.
    const int64_t shotFrames = options.frames > 0 ? options.frames : 1;
    // Counted from the start, or from the moment the game names; until then no frame is the one.
    bool momentReached = !hooks.screenshotMoment;
    // The largest value acts as "not yet": no frame number equals it, so nothing is shot until the
    // moment sets a real one.
    int64_t shotFrame = momentReached ? shotFrames : std::numeric_limits<int64_t>::max();
    // Screenshots and --fixed-dt run as fast as the machine goes; otherwise vsync where it is real.
    const bool vsync = !shooting && !options.fixedDt && window.SetVsync(true) && !window.IsOffscreen();
    // The expression above skips its SetVsync call in these cases, so the swap interval is turned
    // off explicitly.
    if (shooting || options.fixedDt)
        window.SetVsync(false);
    const int displayHz = window.DisplayRefreshRate() > 0 ? window.DisplayRefreshRate() : kFallbackRefreshHz;

#if FP_HAVE_RENDER
    // Stays -1 when no panel was added, which the clean-up after the loop tests. The panel's
    // callback keeps a plain pointer to the renderer.
    int statsPanel = -1;
    if (state.inspector)
        if (Renderer* renderer = engine.GetService<Renderer>())
            statsPanel = state.inspector->AddPanel("Renderer", [renderer] {
                const RenderStats& s = renderer->LastFrameStats();
                ImGui::Text("draw calls %d, triangles %d", s.drawCalls, s.triangles);
                ImGui::Text("visible objects %d, CPU %.2f ms", s.visibleObjects, s.cpuMs);
            });
#endif
    // The callback refers to the local `state`, so the hook has to be removed before this function
    // returns.
    int hook = engine.AddHook(
        Phase::Render, [&state] { state.Draw(); }, kRenderHookOrder);

    FramePacer pacer;
    // Matches the state AppWindow::Open leaves, where the hint allows the screen saver, so the
    // first pass calls SDL only if the game wants the screen kept on.
    bool screenSaverAllowed = true;
    Clock::time_point last = Clock::now();
    bool first = true;
    while (!stopRequested() && !engine.app.quitRequested && !state.quit) {
        // A negative count means no limit, and 0 ends the run before its first frame. Screenshot
        // runs skip this test because they stop at shotFrame, but the time limit below still
        // applies to them.
        if (options.frames >= 0 && !shooting && result.frames >= options.frames)
            break;
        if (options.seconds >= 0.0 && engine.time.time >= options.seconds)
            break;

        state.PumpEvents();
        if (state.quit)
            break;
        state.StartGuiWhenShown();
        // Taken again after the events, so a resize handled just now already counts for this
        // frame's input and drawing.
        state.metrics = window.Metrics();
        engine.input.screenWidth = state.metrics.drawableWidth;
        engine.input.screenHeight = state.metrics.drawableHeight;
#if FP_HAVE_RENDER
        Camera::SetScreenSize(state.metrics.drawableWidth, state.metrics.drawableHeight);
#endif
        bool allowSaver = !engine.app.screenNeverSleeps;
        if (allowSaver != screenSaverAllowed) {
            window.SetScreenSaverAllowed(allowSaver);
            screenSaverAllowed = allowSaver;
        }

        // With a target of 30 on a 60 Hz display vsync alone would run too fast, so the pacer
        // waits at the end of the pass; with a target of 60 or more and working vsync, the swap
        // does the waiting.
        const int fps = engine.app.targetFrameRate > 0 ? engine.app.targetFrameRate : displayHz;
        Clock::time_point now = Clock::now();
        // The first frame has no predecessor to measure from, so it is given one nominal frame,
        // 1/60 s at 60 fps.
        float realDt = first ? 1.0f / float(fps) : std::chrono::duration<float>(now - last).count();
        last = now;
        first = false;
        const bool fixed = shooting || options.fixedDt;
        // Only the engine's step is fixed; the inspector is still given the measured time.
        float dt = fixed ? 1.0f / 60.0f : realDt;
        // A false result ends the run before this frame is run or counted.
        if (hooks.beforeFrame && !hooks.beforeFrame(engine, dt))
            break;
        engine.Frame(dt);
        // Counted after the frame has run, so from here on this is the number of the frame just
        // drawn, starting at 1.
        ++result.frames;
        if (state.inspector)
            state.inspector->RecordFrameTime(realDt * 1000.0f);

        if (shooting && !momentReached && hooks.screenshotMoment(engine)) {
            momentReached = true;
            // If the moment comes after frame 200 and 30 frames were asked for, frame 230 is shot.
            // As shotFrames is at least 1, the frame that met the condition is never the one
            // taken.
            shotFrame = result.frames + shotFrames;
        }
        if (shooting && result.frames == shotFrame) {
            result.exitCode = WriteScreenshot(engine, state.metrics, options.screenshot) ? 0 : 1;
            // Leaves before SwapBuffers, so the frame that was shot is not presented.
            break;
        }
        window.SwapBuffers();
        if (hooks.shouldQuit && hooks.shouldQuit(engine))
            break;
        // Vsync already holds the display's rate; the pacer caps every other case (Xvfb, offscreen, a
        // target below the display's rate).
        if (!fixed && !(vsync && fps >= displayHz))
            pacer.Wait(fps);
        else
            pacer.Reset();
    }
    // Reached by each way out of the loop. A quit or the time limit may come before the moment
    // does, or after it but before shotFrame; both count as failure. When a write was attempted,
    // the frame count equals shotFrame, so neither branch applies and the exit code set there
    // stands.
    if (shooting && !momentReached) {
        std::fprintf(
            stderr,
            "flushpoint: --screenshot: the run ended after %lld frames before the moment to shoot came; "
            "nothing written\n",
            static_cast<long long>(result.frames));
        result.exitCode = 1;
    } else if (shooting && result.frames < shotFrame) {
        std::fprintf(stderr,
                     "flushpoint: --screenshot: the run ended after %lld of %lld frames; nothing written\n",
                     static_cast<long long>(result.frames), static_cast<long long>(shotFrame));
        result.exitCode = 1;
    }
    engine.RemoveHook(hook);
#if FP_HAVE_RENDER
    if (statsPanel >= 0)
        state.inspector->RemovePanel(statsPanel);
#endif
    // Undoes the block this loop placed, so the screen saver is allowed again even if the window
    // stays open.
    if (!screenSaverAllowed)
        window.SetScreenSaverAllowed(true);
    return result;
}

} // namespace platform
