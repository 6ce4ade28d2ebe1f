/*
 * Checks the decisions around opening a window as pure functions of options and display state, so
 * no display is needed. PlanLaunch picks the loop before anything is opened, JudgeWindowOpen
 * decides what to do with the result of opening, and ApplyNoDisplayFallback rewrites the options
 * for a run without a display. The tables work as a list of priorities, so a new rule should come
 * with a row that sets it against the existing ones.
 */
#include "platform/app/LaunchPlan.h"

#include <gtest/gtest.h>

namespace {

using platform::AppOptions;
using platform::DisplayEnvironment;
using platform::LoopKind;
using platform::OpenOutcome;
using platform::WindowStatus;

AppOptions Options(bool headless, const char* screenshot)
{
    AppOptions o;
    o.headless = headless;
    o.screenshot = screenshot;
    return o;
}

// An empty driver string stands for no driver chosen; the planner treats any name as the user's
// explicit choice.
DisplayEnvironment Env(bool x11, bool wayland, const char* driver)
{
    DisplayEnvironment e;
    e.x11 = x11;
    e.wayland = wayland;
    e.videoDriver = driver;
    return e;
}

TEST(LaunchPlan, ChoosesTheLoopFromOptionsAndDisplay)
{
    struct Case {
        const char* name;
        AppOptions options;
        DisplayEnvironment env;
        LoopKind loop;
        bool offscreen;
        bool fallback;
    };
    // The order of priority is --headless, then a chosen driver, then a screenshot, then a
    // display. A screenshot goes offscreen even where a display exists, unless a driver was
    // chosen. With none of these the run is headless, and this is the one row that sets the
    // fallback flag, which tells it apart from a requested headless run.
    const Case cases[] = {
        {"--headless wins over a display", Options(true, ""), Env(true, false, ""), LoopKind::Headless, false,
         false},
        {"--headless wins over --screenshot", Options(true, "a.png"), Env(false, false, ""),
         LoopKind::Headless, false, false},
        {"X11 display: a window", Options(false, ""), Env(true, false, ""), LoopKind::Window, false, false},
        {"Wayland display: a window", Options(false, ""), Env(false, true, ""), LoopKind::Window, false,
         false},
        {"driver chosen, no display", Options(false, ""), Env(false, false, "offscreen"), LoopKind::Window,
         false, false},
        {"no display at all: short headless run", Options(false, ""), Env(false, false, ""),
         LoopKind::Headless, false, true},
        {"screenshot, no display: offscreen", Options(false, "a.png"), Env(false, false, ""),
         LoopKind::Window, true, false},
        {"screenshot with a display: still offscreen", Options(false, "a.png"), Env(true, false, ""),
         LoopKind::Window, true, false},
        {"screenshot on a chosen driver", Options(false, "a.png"), Env(true, false, "x11"), LoopKind::Window,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::LaunchPlan plan = platform::PlanLaunch(c.options, c.env);
        EXPECT_EQ(plan.loop, c.loop);
        EXPECT_EQ(plan.useOffscreenDriver, c.offscreen);
        EXPECT_EQ(plan.noDisplayFallback, c.fallback);
    }
}

TEST(LaunchPlan, JudgesTheOpenedWindow)
{
    struct Case {
        const char* name;
        AppOptions options;
        DisplayEnvironment env;
        WindowStatus status;
        // Whether the window ended up on the offscreen driver, which can differ from what was
        // asked for.
        bool offscreenDriver;
        OpenOutcome outcome;
    };
    // An offscreen window is fine if a screenshot or the chosen driver called for it; otherwise
    // nobody would see it, so the game falls back to headless. Missing video also falls back, but
    // not if a driver or a screenshot was requested, because a headless run could not honour that.
    // A missing window or GL context is a failure even in a plain run.
    const Case cases[] = {
        {"real display", Options(false, ""), Env(true, false, ""), WindowStatus::Ok, false, OpenOutcome::Run},
        {"DISPLAY unreachable: SDL settled on offscreen", Options(false, ""), Env(true, false, ""),
         WindowStatus::Ok, true, OpenOutcome::FallBackHeadless},
        {"offscreen asked for", Options(false, ""), Env(false, false, "offscreen"), WindowStatus::Ok, true,
         OpenOutcome::Run},
        {"screenshot offscreen", Options(false, "a.png"), Env(false, false, ""), WindowStatus::Ok, true,
         OpenOutcome::Run},
        {"no video driver works", Options(false, ""), Env(true, false, ""), WindowStatus::NoVideo, false,
         OpenOutcome::FallBackHeadless},
        {"chosen driver fails", Options(false, ""), Env(false, false, "x11"), WindowStatus::NoVideo, false,
         OpenOutcome::Fail},
        {"screenshot without video", Options(false, "a.png"), Env(false, false, ""), WindowStatus::NoVideo,
         false, OpenOutcome::Fail},
        {"no GL context", Options(false, ""), Env(true, false, ""), WindowStatus::NoContext, false,
         OpenOutcome::Fail},
        {"no window", Options(false, ""), Env(true, false, ""), WindowStatus::NoWindow, false,
         OpenOutcome::Fail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::JudgeWindowOpen(c.options, c.env, c.status, c.offscreenDriver), c.outcome);
    }
}

TEST(LaunchPlan, FallbackRunIsShortUnlessLimitsWereGiven)
{
    AppOptions none;
    platform::ApplyNoDisplayFallback(none);
    EXPECT_TRUE(none.headless);
    // With no limit given, the run gets one of its own so that it ends without a window to close,
    // and it uses a fixed time step.
    EXPECT_EQ(none.frames, 600);
    EXPECT_TRUE(none.fixedDt);

    AppOptions frames;
    frames.frames = 42;
    platform::ApplyNoDisplayFallback(frames);
    EXPECT_EQ(frames.frames, 42);
    // A limit from the user leaves the time step setting alone as well.
    EXPECT_FALSE(frames.fixedDt);

    AppOptions seconds;
    seconds.seconds = 3.0;
    platform::ApplyNoDisplayFallback(seconds);
    // The time limit is enough by itself; the frame count stays at -1 instead of becoming 600.
    EXPECT_EQ(seconds.frames, -1);
    EXPECT_EQ(seconds.seconds, 3.0);
}

} // namespace
