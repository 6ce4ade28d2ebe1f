#pragma once
// Routines: C++20 coroutines that wait and resume on later frames, on the main thread.
//
//   platform::Routine Blink(Image* img) { while (true) { Toggle(img); co_await
//   platform::WaitForSeconds(0.5f); } } RoutineHandle h = StartCoroutine(Blink(img));   // runs at once up to
//   the first wait
//
// Waits: WaitForSeconds (scaled time), WaitForSecondsRealtime, NextFrame, WaitForEndOfFrame, WaitUntil(pred),
// WaitForRoutine(handle). A routine belongs to the component that started it: disabling or destroying the
// component's object stops it for good. Frames come from a block pool: no heap in steady state.
// Take routine parameters by value: a reference can dangle across a co_await.
// This is the only header that includes <coroutine>.

#include "platform/core/InplaceFunction.h"

#if __has_include(<coroutine>)
#include <coroutine>
#else
// The browser build's libc++ keeps coroutines in <experimental/coroutine>; clang looks them up there too.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace std
#endif
#include <cstdint>
#include <exception>
#include <utility>

namespace platform {

class Component;
class RoutineScheduler;

/// Identifies a started routine. Stale handles (finished, stopped) are safe to use and do nothing.
struct RoutineHandle {
    uint32_t slot = 0;
    uint32_t generation = 0; ///< 0 means "no routine"
    explicit operator bool() const { return generation != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

/// The return type of a routine function. Move-only; hand it to StartCoroutine.
class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        uint32_t slot = 0;

        Routine get_return_object()
        {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : _h(h) {}
    Routine(Routine&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Routine& operator=(Routine&& o) noexcept
    {
        if (this != &o) {
            Reset();
            _h = std::exchange(o._h, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(_h); }
    /// Gives up ownership of the coroutine (the scheduler takes it).
    Handle Release() { return std::exchange(_h, {}); }

private:
    void Reset()
    {
        if (_h)
            _h.destroy();
        _h = {};
    }
    Handle _h;
};

namespace detail {
enum class WaitKind : uint8_t { None, NextFrame, Seconds, SecondsRealtime, EndOfFrame, Until, Routine };
void SuspendOn(Routine::Handle h, WaitKind kind, double seconds, const void* waitable);
} // namespace detail

/// Resumes in the next frame, after Update and before LateUpdate.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const
    {
        detail::SuspendOn(h, detail::WaitKind::NextFrame, 0.0, nullptr);
    }
    void await_resume() const noexcept {}
};

/// Resumes in the first later frame, after Update, at which `seconds` of scaled time have passed.
struct WaitForSeconds {
    explicit WaitForSeconds(float s) : seconds(s) {}
    float seconds; ///< [Units: s]
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const
    {
        detail::SuspendOn(h, detail::WaitKind::Seconds, seconds, nullptr);
    }
    void await_resume() const noexcept {}
};

/// As WaitForSeconds, counting unscaled (real) time.
struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    float seconds; ///< [Units: s]
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const
    {
        detail::SuspendOn(h, detail::WaitKind::SecondsRealtime, seconds, nullptr);
    }
    void await_resume() const noexcept {}
};

/// Resumes after this frame has been drawn (headless: after LateUpdate), in the same frame.
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const
    {
        detail::SuspendOn(h, detail::WaitKind::EndOfFrame, 0.0, nullptr);
    }
    void await_resume() const noexcept {}
};

/// Tests `pred` once a frame after Update, from the next frame on, and resumes when it is true.
struct WaitUntil {
    explicit WaitUntil(InplaceFunction<bool(), 48> p) : pred(std::move(p)) {}
    InplaceFunction<bool(), 48> pred;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SuspendOn(h, detail::WaitKind::Until, 0.0, this); }
    void await_resume() const noexcept {}
};

/// Resumes once another routine has finished or been stopped (tested once a frame after Update).
struct WaitForRoutine {
    explicit WaitForRoutine(RoutineHandle r) : routine(r) {}
    RoutineHandle routine;
    bool await_ready() const noexcept;
    void await_suspend(Routine::Handle h) const
    {
        detail::SuspendOn(h, detail::WaitKind::Routine, 0.0, this);
    }
    void await_resume() const noexcept {}
};

} // namespace platform
