#pragma once
// The windowed loop: SDL events into the engine, one engine frame, the renderer and the inspector in the
// Render phase, the swap, then the frame cap. With --screenshot it runs at a fixed 1/60 s without waiting
// and writes the last frame to a PNG.

#include "platform/app/Application.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

class AppWindow;

/// How a windowed run ended.
struct WindowRunResult {
    int64_t frames = 0; ///< frames run
    int exitCode = 0;   ///< 0, or 1 when the screenshot could not be made
};

/// One windowed run, a frame at a time. The desktop loop below calls Step() until it answers false and paces
/// between frames; the browser calls Step() once per animation frame and paces nothing.
class WindowRun {
public:
    WindowRun(Engine& engine, AppWindow& window, const AppOptions& options, const GameHooks& hooks,
              std::function<bool()> stopRequested);
    ~WindowRun(); ///< Finish()
    WindowRun(const WindowRun&) = delete;
    WindowRun& operator=(const WindowRun&) = delete;

    /// One frame: the window's events, the engine frame, the swap (or the screenshot); where no display
    /// paces the swap (offscreen, dummy) the frame is finished before Step returns. False once the run is
    /// over (a limit reached, a quit, the screenshot written); it then stays false.
    bool Step();
    /// Waits until the next frame is due: vsync where it is real, else the frame cap; nothing with
    /// --fixed-dt or --screenshot.
    void Pace();
    /// Focus lost or gained from outside the event queue (a browser page hidden or shown).
    void SetFocus(bool focused);
    /// Ends the run (reports a screenshot that never came) and gives its result; later calls repeat it.
    WindowRunResult Finish();

private:
    struct State;
    std::unique_ptr<State> _s;
};

/// Runs frames in the open `window` until --frames or --seconds is reached, the game asks to quit, the
/// window is closed, `stopRequested()` turns true or the game's shouldQuit says so. Frames are capped at
/// AppState::targetFrameRate (the display's rate, else 60, when it is -1) unless --fixed-dt or
/// --screenshot is given; the screen saver follows AppState::screenNeverSleeps.
WindowRunResult RunWindowLoop(Engine& engine, AppWindow& window, const AppOptions& options,
                              const GameHooks& hooks, const std::function<bool()>& stopRequested);

} // namespace platform
