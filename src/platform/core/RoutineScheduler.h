#pragma once
// Runs the engine's routines: starts them, keeps their waits, resumes them in the frame phases of the
// engine's frame, stops them one by one or by owner. Owned by the Engine; components use StartCoroutine.

#include "platform/core/Routine.h"

#include <vector>

namespace platform {

struct TimeState;

class RoutineScheduler {
public:
    explicit RoutineScheduler(const TimeState& time);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Runs `routine` at once up to its first wait. `owner` may be null (an engine routine).
    RoutineHandle Start(Routine routine, Component* owner);
    /// Ends one routine; a finished or stopped handle does nothing. A routine may stop itself.
    void Stop(RoutineHandle handle);
    /// Ends every routine started by `owner`.
    void StopAllOf(const Component* owner);
    /// Ends every routine.
    void StopAll();
    bool IsRunning(RoutineHandle handle) const;
    int RunningCount() const { return _running; }

    /// Frame phase after Update: resumes routines whose frame, time or condition wait is over.
    void RunFrameWaits();
    /// Frame phase after drawing: resumes routines waiting for the end of the frame.
    void RunEndOfFrame();

    /// Called by the awaitables as a routine suspends.
    void Suspend(uint32_t slot, detail::WaitKind kind, double seconds, const void* waitable);

private:
    struct Slot {
        Routine::Handle h;
        const Component* owner = nullptr;
        uint32_t generation = 0;
        detail::WaitKind kind = detail::WaitKind::None;
        double resumeAt = 0.0;
        int64_t frame = 0;
        const void* waitable = nullptr;
        bool inUse = false;
        bool executing = false;
        bool stopRequested = false;
    };
    struct Ref {
        uint32_t slot;
        uint32_t generation;
    };
    void Resume(uint32_t slot);
    void Release(uint32_t slot);
    bool IsReady(const Slot& s) const;

    const TimeState& _time;
    std::vector<Slot> _slots;
    std::vector<uint32_t> _free;
    std::vector<Ref> _waiting;
    std::vector<Ref> _endOfFrame;
    std::vector<Ref> _scratch;
    uint32_t _nextGeneration = 1;
    int _running = 0;
};

} // namespace platform
