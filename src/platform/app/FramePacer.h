#pragma once
// The frame cap: sleeps until the next frame's deadline at a target rate. Under Xvfb and on the offscreen
// driver vsync does nothing, so the window loop paces itself with this.

#include <chrono>

namespace platform {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    /// The deadline that follows `previous` at `period`: one period later; when that lies more than a
    /// period before `now` (a stall: a load, a debugger), `now`, so frames do not rush to catch up.
    static Clock::time_point NextDeadline(Clock::time_point previous, Clock::time_point now,
                                          Clock::duration period);
    /// The period of `fps` frames per second [Limit: fps > 0].
    static Clock::duration PeriodOf(int fps);

    /// Sleeps until the next deadline at `fps` [Limit: > 0]; the first call only starts the clock.
    void Wait(int fps);
    /// Forgets the deadline (pacing switched off for a while).
    void Reset() { _started = false; }

private:
    Clock::time_point _deadline{};
    bool _started = false;
};

} // namespace platform
