#pragma once
// Which loop a run gets (a window, an offscreen window for a screenshot, or the headless loop), decided from
// the command line and the environment alone so the rule can be tested without a display.

#include "platform/app/Application.h"
#include "platform/app/Window.h"

#include <string>

namespace platform {

/// What the environment says about displays; read once at start-up.
struct DisplayEnvironment {
    bool x11 = false;        ///< DISPLAY is set and not empty
    bool wayland = false;    ///< WAYLAND_DISPLAY is set and not empty
    std::string videoDriver; ///< SDL_VIDEODRIVER as the user set it; empty: not set
};

enum class LoopKind {
    Headless, ///< no SDL video at all
    Window,   ///< an SDL window with a GLES 3 context (possibly on the offscreen driver)
};

/// The decision for one run.
struct LaunchPlan {
    LoopKind loop = LoopKind::Headless;
    bool useOffscreenDriver = false; ///< set SDL_VIDEODRIVER=offscreen before SDL starts
    bool noDisplayFallback = false;  ///< a window was wanted but there is no display: say so, run short
};

/// The environment of this process.
DisplayEnvironment ReadDisplayEnvironment();
/// --headless runs headless; --screenshot renders offscreen (unless the user chose a video driver); otherwise
/// a window when a display or a chosen video driver exists, else the short headless fallback.
LaunchPlan PlanLaunch(const AppOptions& options, const DisplayEnvironment& env);
enum class OpenOutcome {
    Run,              ///< the window is good: run the windowed loop
    FallBackHeadless, ///< there is no display after all: close the window, run the short headless run
    Fail,             ///< no GL context can be made: exit 1 with the window's error
};
/// What to do once the window tried to open. SDL settles on its offscreen driver when DISPLAY names a
/// server it cannot reach; a run that did not ask for offscreen (a screenshot or a chosen driver) then
/// has no display. No video at all is the same; a window or context that fails is an error.
OpenOutcome JudgeWindowOpen(const AppOptions& options, const DisplayEnvironment& env, WindowStatus status,
                            bool offscreenDriver);
/// Turns `options` into the short headless fallback run: 600 frames at a fixed 1/60 s unless the command
/// line gave --frames or --seconds.
void ApplyNoDisplayFallback(AppOptions& options);
/// The line printed on standard error when the fallback runs.
const char* NoDisplayMessage();

} // namespace platform
