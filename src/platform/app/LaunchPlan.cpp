#include "platform/app/LaunchPlan.h"

#include <cstdlib>

namespace platform {

namespace {
constexpr int kFallbackFrames = 600; // ten seconds of game time at 1/60 s: enough to show the loop runs

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}
} // namespace

DisplayEnvironment ReadDisplayEnvironment()
{
    DisplayEnvironment env;
    env.x11 = IsSet("DISPLAY");
    env.wayland = IsSet("WAYLAND_DISPLAY");
    if (const char* driver = std::getenv("SDL_VIDEODRIVER"))
        env.videoDriver = driver;
#if defined(__EMSCRIPTEN__)
    env.videoDriver = "emscripten"; // the page's canvas is always there
#endif
    return env;
}

LaunchPlan PlanLaunch(const AppOptions& options, const DisplayEnvironment& env)
{
    LaunchPlan plan;
    if (options.headless)
        return plan;
    if (!options.screenshot.empty()) {
        // A screenshot needs a GL context, not a visible window: the offscreen driver works on any machine.
        // A driver the user chose (say x11, to watch it) is kept.
        plan.loop = LoopKind::Window;
        plan.useOffscreenDriver = env.videoDriver.empty();
        return plan;
    }
    if (!env.videoDriver.empty() || env.x11 || env.wayland) {
        plan.loop = LoopKind::Window;
        return plan;
    }
    plan.noDisplayFallback = true;
    return plan;
}

OpenOutcome JudgeWindowOpen(const AppOptions& options, const DisplayEnvironment& env, WindowStatus status,
                            bool offscreenDriver)
{
    const bool driverChosen = !options.screenshot.empty() || !env.videoDriver.empty();
    if (status == WindowStatus::Ok)
        return offscreenDriver && !driverChosen ? OpenOutcome::FallBackHeadless : OpenOutcome::Run;
    if (status == WindowStatus::NoVideo && !driverChosen)
        return OpenOutcome::FallBackHeadless;
    return OpenOutcome::Fail;
}

void ApplyNoDisplayFallback(AppOptions& options)
{
    options.headless = true;
    if (options.frames < 0 && options.seconds < 0.0) {
        options.frames = kFallbackFrames;
        options.fixedDt = true;
    }
}

const char* NoDisplayMessage()
{
    return "no display found: running a short headless run instead (use --headless to choose this)";
}

} // namespace platform
