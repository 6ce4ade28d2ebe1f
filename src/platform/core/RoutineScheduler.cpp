/*
 * Drives each routine from start to release through a table of reusable slots. A started routine
 * runs at once; its co_await records the wait in the slot and queues a slot and generation pair,
 * and the two frame phases later take the queues and resume what is due. A routine that finishes
 * or is stopped gives its slot back and its frame is destroyed. Generations make old handles and
 * queue entries harmless, so stopping a routine need not search the queues.
 */
#include "platform/core/RoutineScheduler.h"

#include "platform/core/Assert.h"
#include "platform/core/BlockPool.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace platform {

void Routine::promise_type::unhandled_exception()
{
    // Rethrown only to learn its type for the log. The exception goes no further, so the routine
    // counts as finished and is released like any other.
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error("a routine ended with an exception: {}", e.what());
    } catch (...) {
        Log::Error("a routine ended with an unknown exception");
    }
}

void* Routine::promise_type::operator new(std::size_t size)
{
    return BlockPool::Allocate(size);
}
void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept
{
    BlockPool::Free(p, size);
}

void detail::SuspendOn(Routine::Handle h, WaitKind kind, double seconds, const void* waitable)
{
    Routine::promise_type& p = h.promise();
    // Start fills in the scheduler and slot before the body first runs, so a null here means the
    // coroutine was resumed some other way.
    FP_ASSERT(p.scheduler != nullptr, "a routine was awaited without StartCoroutine");
    p.scheduler->Suspend(p.slot, kind, seconds, waitable);
}

bool WaitForRoutine::await_ready() const noexcept
{
    Engine* e = Engine::Current();
    // True means no suspension at all: waiting for a routine that has already ended continues at
    // once in the same frame.
    return e == nullptr || !e->routines.IsRunning(routine);
}

RoutineScheduler::RoutineScheduler(const TimeState& time) : _time(time)
{
    _slots.reserve(256);
    _free.reserve(256);
    _waiting.reserve(256);
    _endOfFrame.reserve(64);
    _scratch.reserve(256);
}

RoutineScheduler::~RoutineScheduler()
{
    StopAll();
}

RoutineHandle RoutineScheduler::Start(Routine routine, Component* owner)
{
    if (!routine.Valid())
        return {};
    uint32_t slot;
    if (!_free.empty()) {
        slot = _free.back();
        _free.pop_back();
    } else {
        slot = static_cast<uint32_t>(_slots.size());
        _slots.emplace_back();
    }
    Slot& s = _slots[slot];
    s.h = routine.Release();
    s.owner = owner;
    // The counter skips 0 when it wraps, because 0 means "no routine" in a handle.
    s.generation = _nextGeneration++;
    if (_nextGeneration == 0)
        _nextGeneration = 1;
    s.kind = detail::WaitKind::None;
    s.inUse = true;
    s.executing = false;
    s.stopRequested = false;
    s.h.promise().scheduler = this;
    s.h.promise().slot = slot;
    ++_running;
    if (owner)
        owner->_routineCount++;
    RoutineHandle handle{slot, s.generation};
    // The body may finish before this returns, so the handle given back can already be stale. It
    // is built beforehand because a release clears the slot's generation.
    Resume(slot);
    return handle;
}

void RoutineScheduler::Resume(uint32_t slot)
{
    // A copy of the coroutine handle, since the slot's address may change during the resume.
    Routine::Handle h = _slots[slot].h;
    _slots[slot].kind = detail::WaitKind::None;
    _slots[slot].executing = true;
    h.resume();
    // The slot vector may have grown while the routine ran: index again.
    Slot& s = _slots[slot];
    s.executing = false;
    // A routine stopped while it ran is destroyed only now, after control has left its frame. If
    // it had queued another wait, that entry no longer matches a generation and is skipped.
    if (h.done() || s.stopRequested)
        Release(slot);
}

void RoutineScheduler::Release(uint32_t slot)
{
    Slot& s = _slots[slot];
    if (!s.inUse)
        return;
    Routine::Handle h = s.h;
    if (s.owner)
        const_cast<Component*>(s.owner)->_routineCount--;
    // The slot is cleared and freed before the frame is destroyed, so a destructor that starts a
    // routine may take this very slot. Nothing may touch `s` after the destroy.
    s.inUse = false;
    s.h = {};
    s.owner = nullptr;
    s.generation = 0;
    s.kind = detail::WaitKind::None;
    --_running;
    _free.push_back(slot);
    // Destroying the frame runs the locals' destructors, which may start or stop other routines.
    h.destroy();
}

void RoutineScheduler::Stop(RoutineHandle handle)
{
    if (!IsRunning(handle))
        return;
    Slot& s = _slots[handle.slot];
    // A running coroutine must not be destroyed under itself, so only a request is left for
    // Resume. IsRunning answers false from here on.
    if (s.executing) {
        s.stopRequested = true;
        return;
    }
    Release(handle.slot);
}

void RoutineScheduler::StopAllOf(const Component* owner)
{
    if (!owner || owner->_routineCount == 0)
        return;
    // Walked by index because a release can run destructors that grow the slot table. The owner's
    // count ends the walk early once its last routine is gone.
    for (uint32_t i = 0; i < _slots.size() && owner->_routineCount > 0; ++i) {
        if (_slots[i].inUse && _slots[i].owner == owner)
            Stop(RoutineHandle{i, _slots[i].generation});
    }
}

void RoutineScheduler::StopAll()
{
    for (uint32_t i = 0; i < _slots.size(); ++i) {
        if (_slots[i].inUse)
            Stop(RoutineHandle{i, _slots[i].generation});
    }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const
{
    if (!handle || handle.slot >= _slots.size())
        return false;
    const Slot& s = _slots[handle.slot];
    return s.inUse && s.generation == handle.generation && !s.stopRequested;
}

void RoutineScheduler::Suspend(uint32_t slot, detail::WaitKind kind, double seconds, const void* waitable)
{
    Slot& s = _slots[slot];
    s.kind = kind;
    // The frame number holds the wait back until a later frame, even for a wait of zero seconds.
    s.frame = _time.frameCount;
    s.waitable = waitable;
    switch (kind) {
    case detail::WaitKind::Seconds:
        // Waiting 0.5 s from time 2.0 stores 2.5: a frame at 2.49 keeps waiting and one at 2.51
        // resumes.
        s.resumeAt = _time.time + seconds;
        break;
    case detail::WaitKind::SecondsRealtime:
        s.resumeAt = _time.unscaledTime + seconds;
        break;
    default:
        s.resumeAt = 0.0;
        break;
    }
    Ref r{slot, s.generation};
    // End-of-frame waits have their own queue because they may resume in the frame they began in,
    // without the frame test of IsReady.
    if (kind == detail::WaitKind::EndOfFrame)
        _endOfFrame.push_back(r);
    else
        _waiting.push_back(r);
}

bool RoutineScheduler::IsReady(const Slot& s) const
{
    if (s.frame >= _time.frameCount)
        return false; // every wait lasts into a later frame
    switch (s.kind) {
    case detail::WaitKind::NextFrame:
        return true;
    // A wait that began at time t resumes at the first frame whose time is at least t + seconds; the small
    // tolerance keeps float sums of the frame deltas from adding a frame.
    case detail::WaitKind::Seconds:
        return _time.time + 1e-7 >= s.resumeAt;
    case detail::WaitKind::SecondsRealtime:
        return _time.unscaledTime + 1e-7 >= s.resumeAt;
    case detail::WaitKind::Until:
        // The pointer leads to the awaitable inside the suspended coroutine's frame, so it holds
        // only until that routine resumes or is destroyed.
        return static_cast<const WaitUntil*>(s.waitable)->pred();
    case detail::WaitKind::Routine:
        return !IsRunning(static_cast<const WaitForRoutine*>(s.waitable)->routine);
    default:
        return false;
    }
}

void RoutineScheduler::RunFrameWaits()
{
    _scratch.clear();
    // The swap empties _waiting, so waits begun by resumed routines gather there and not in the
    // list being walked. Both phases share _scratch, so neither may run from inside the other.
    _scratch.swap(_waiting);
    for (size_t i = 0; i < _scratch.size(); ++i) {
        Ref r = _scratch[i];
        if (r.slot >= _slots.size() || !_slots[r.slot].inUse || _slots[r.slot].generation != r.generation)
            continue; // stopped while it waited
        if (_slots[r.slot].stopRequested)
            continue;
        // Entries not yet due are queued again in their old order.
        if (IsReady(_slots[r.slot]))
            Resume(r.slot);
        else
            _waiting.push_back(r);
    }
    _scratch.clear();
}

void RoutineScheduler::RunEndOfFrame()
{
    _scratch.clear();
    // A routine that waits for the end of the frame again during this loop lands in the emptied
    // queue and resumes at the next call, so a loop of such waits runs once per call.
    _scratch.swap(_endOfFrame);
    for (size_t i = 0; i < _scratch.size(); ++i) {
        Ref r = _scratch[i];
        if (r.slot >= _slots.size() || !_slots[r.slot].inUse || _slots[r.slot].generation != r.generation)
            continue;
        Resume(r.slot);
    }
    _scratch.clear();
}

} // namespace platform
