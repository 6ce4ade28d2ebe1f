/*
 * Tests frame pacing and the inspector's bookkeeping without a window or any real waiting. The
 * pacer is given made-up times and returns the next deadline; the inspector is driven through its
 * panel list and its ring of frame times.
 */
#include "platform/app/FramePacer.h"
#include "platform/app/Inspector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::FramePacer;
using namespace std::chrono_literals;

TEST(FramePacer, KeepsTheRhythmButDoesNotRushAfterAStall)
{
    const FramePacer::Clock::time_point t0{};
    const auto period = FramePacer::PeriodOf(60);
    EXPECT_NEAR(std::chrono::duration<double>(period).count(), 1.0 / 60.0, 1e-9);
    struct Case {
        const char* name;
        FramePacer::Clock::duration now; // after t0, the previous deadline
        FramePacer::Clock::time_point expected;
    };
    // At 60 frames a second the period is about 16.7 ms. A frame 5 ms late still gets the deadline
    // at 16.7 ms, already past, so the lost time is made up. After 3 s the same rule would leave
    // about 180 frames to rush through, so the rhythm restarts from now.
    const Case cases[] = {
        {"early: wait a whole period", 1ms, t0 + period},
        {"a little late: the old rhythm holds", period + 5ms, t0 + period},
        {"a stall of seconds: start again from now", 3s, t0 + 3s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FramePacer::NextDeadline(t0, t0 + c.now, period), c.expected);
    }
}

TEST(Inspector, PanelsMayAddAndRemovePanelsWhileTheyDraw)
{
    platform::Inspector inspector;
    std::vector<std::string> drawn;
    // Declared ahead and captured by reference, because the id is known only after the first panel
    // has been added.
    int second = 0;
    inspector.AddPanel("first", [&] {
        drawn.push_back("first");
        inspector.RemovePanel(second);
        inspector.AddPanel("late", [&] { drawn.push_back("late"); });
    });
    second = inspector.AddPanel("second", [&] { drawn.push_back("second"); });
    int self = 0;
    self = inspector.AddPanel("once", [&] {
        drawn.push_back("once");
        inspector.RemovePanel(self);
    });
    inspector.ForEachPanel([](const platform::Inspector::Panel& p) { p.draw(); });
    // A panel removed before its turn is skipped, and one added during the pass waits for the
    // next. "once" removes itself while its own callback is running, so that callback must outlive
    // its removal.
    EXPECT_EQ(drawn, (std::vector<std::string>{"first", "once"}));
    EXPECT_EQ(inspector.PanelCount(), 2); // first and late

    drawn.clear();
    // Relies on ids being handed out from 1 in a new inspector.
    inspector.RemovePanel(1); // "first"
    inspector.ForEachPanel([](const platform::Inspector::Panel& p) { p.draw(); });
    EXPECT_EQ(drawn, (std::vector<std::string>{"late"}));
}

TEST(Inspector, FrameTimeRingKeepsTheLatestFrames)
{
    platform::Inspector inspector;
    // Five frames more than fit, so the values 0 to 4 are overwritten.
    for (int i = 0; i < platform::Inspector::kFrameHistory + 5; ++i)
        inspector.RecordFrameTime(float(i));
    EXPECT_EQ(inspector.FrameTimeCount(), platform::Inspector::kFrameHistory);
    // The oldest kept frame is number 5, at the ring's offset.
    EXPECT_EQ(inspector.FrameTimes()[inspector.FrameTimeOffset()], 5.0f);
}

} // namespace
