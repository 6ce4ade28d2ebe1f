#include "platform/app/FramePacer.h"

#include <thread>

namespace platform {

FramePacer::Clock::time_point FramePacer::NextDeadline(Clock::time_point previous, Clock::time_point now,
                                                       Clock::duration period)
{
    Clock::time_point next = previous + period;
    // A little late keeps the old rhythm (the average rate holds); a whole period late restarts from now.
    return next < now - period ? now : next;
}

FramePacer::Clock::duration FramePacer::PeriodOf(int fps)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / double(fps)));
}

void FramePacer::Wait(int fps)
{
    Clock::time_point now = Clock::now();
    if (!_started) {
        _started = true;
        _deadline = now;
        return;
    }
    _deadline = NextDeadline(_deadline, now, PeriodOf(fps));
    std::this_thread::sleep_until(_deadline);
}

} // namespace platform
