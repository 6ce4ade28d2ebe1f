// Event raise, routine start and resume: the per-frame costs every game component pays.

#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "support/AllocCounter.h"

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

struct Counter {
    int hits = 0;
    void On(int v) { hits += v; }
};

void BM_EventRaise10Listeners(benchmark::State& state)
{
    Event<int> ev;
    Counter c[10];
    for (Counter& x : c)
        ev.Add(&x, &Counter::On);
    ev.Raise(1);
    benchsupport::AllocScope allocs;
    for (auto _ : state)
        ev.Raise(1);
    const double mallocs = static_cast<double>(allocs.Mallocs()); // before the counters map allocates
    state.counters["allocs"] = static_cast<double>(allocs.Count());
    state.counters["mallocs"] = mallocs;
    benchmark::DoNotOptimize(c[0].hits);
}
BENCHMARK(BM_EventRaise10Listeners);

struct Host : Component {};

Routine TwoFrames(int* done)
{
    co_await NextFrame();
    co_await NextFrame();
    ++*done;
}

// Starts a routine that lives two frames; each iteration is one start plus one frame of resumes.
void BM_RoutineStartAndResume(benchmark::State& state)
{
    EngineConfig cfg;
    cfg.logToStderr = false;
    Engine engine(cfg);
    Host* host = GameObject::Create("host")->AddComponent<Host>();
    int done = 0;
    for (int i = 0; i < 100; ++i) { // warm-up: grow the pools and lists
        host->StartCoroutine(TwoFrames(&done));
        engine.Frame(1.0f / 60);
    }
    benchsupport::AllocScope allocs;
    for (auto _ : state) {
        host->StartCoroutine(TwoFrames(&done));
        engine.Frame(1.0f / 60);
    }
    const double mallocs = static_cast<double>(allocs.Mallocs()); // before the counters map allocates
    state.counters["allocs"] = static_cast<double>(allocs.Count());
    state.counters["mallocs"] = mallocs;
    benchmark::DoNotOptimize(done);
}
BENCHMARK(BM_RoutineStartAndResume);

// 1,000 live routines each waiting on time: the scheduler's per-frame cost.
void BM_RoutineFrame1000Waiting(benchmark::State& state)
{
    EngineConfig cfg;
    cfg.logToStderr = false;
    Engine engine(cfg);
    Host* host = GameObject::Create("host")->AddComponent<Host>();
    auto forever = []() -> Routine {
        while (true)
            co_await WaitForSeconds(0.1f);
    };
    for (int i = 0; i < 1000; ++i)
        host->StartCoroutine(forever());
    for (int i = 0; i < 60; ++i)
        engine.Frame(1.0f / 60);
    benchsupport::AllocScope allocs;
    for (auto _ : state)
        engine.Frame(1.0f / 60);
    const double mallocs = static_cast<double>(allocs.Mallocs()); // before the counters map allocates
    state.counters["allocs"] = static_cast<double>(allocs.Count());
    state.counters["mallocs"] = mallocs;
}
BENCHMARK(BM_RoutineFrame1000Waiting);

} // namespace

BENCHMARK_MAIN();
