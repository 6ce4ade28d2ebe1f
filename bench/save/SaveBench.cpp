#include "platform/save/SaveStore.h"
#include "support/AllocCounter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

/// A fresh save directory under /tmp for one benchmark run, removed afterwards.
struct TempDir {
    std::string path;
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "fp-save-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

double Percentile(std::vector<double>& v, double p)
{
    if (v.empty())
        return 0.0;
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(i), v.end());
    return v[i];
}

// The game thread's cost of one SaveInt of an existing key while the writer sleeps (the usual case: a save
// now and then). state.range(0) = 0: the save wakes the writer itself (a futex wake, a few microseconds);
// 1: deferred wake, as installed in an engine, where the end of the frame wakes the writer once for all of
// the frame's saves. Only the call is timed; the commit is awaited after it.
void BM_SaveIntGameThread(benchmark::State& state)
{
    TempDir dir;
    SaveOpenResult r = SaveDatabase::Open(dir.path);
    if (!r.database) {
        state.SkipWithError(r.error.c_str());
        return;
    }
    SaveStore store(r.database);
    r.database->DeferWriterWake(state.range(0) != 0);
    store.SaveInt("CurrMoney", 0);
    r.database->WaitForCommits();
    uint64_t allocs = 0;
    uint64_t mallocs = 0;
    int value = 0;
    for (auto _ : state) {
        const benchsupport::AllocScope scope;
        const auto t0 = Clock::now();
        store.SaveInt("CurrMoney", ++value);
        const auto t1 = Clock::now();
        allocs += scope.Count();
        mallocs += scope.Mallocs();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        r.database->WaitForCommits();
    }
    state.counters["allocs"] = static_cast<double>(allocs);
    state.counters["mallocs"] = static_cast<double>(mallocs);
}
BENCHMARK(BM_SaveIntGameThread)->Arg(0)->Arg(1)->UseManualTime()->Iterations(5000);

// A burst of saves in one frame (an upgrade purchase writes a few keys): the writer is awake after the first.
void BM_SaveIntBurstOf8(benchmark::State& state)
{
    TempDir dir;
    SaveOpenResult r = SaveDatabase::Open(dir.path);
    if (!r.database) {
        state.SkipWithError(r.error.c_str());
        return;
    }
    SaveStore store(r.database);
    const char* keys[8] = {"CurrMoney",      "Upgrade[Health]", "Upgrade[Damage]", "Upgrade[Income]",
                           "CurrExperience", "CurrLevelChests", "CountSimpleBox",  "CountADBox"};
    for (const char* k : keys)
        store.SaveInt(k, 0);
    r.database->WaitForCommits();
    uint64_t allocs = 0;
    uint64_t mallocs = 0;
    int value = 0;
    for (auto _ : state) {
        const benchsupport::AllocScope scope;
        const auto t0 = Clock::now();
        for (const char* k : keys)
            store.SaveInt(k, ++value);
        const auto t1 = Clock::now();
        allocs += scope.Count();
        mallocs += scope.Mallocs();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count() / 8.0);
        r.database->WaitForCommits();
    }
    state.counters["allocs"] = static_cast<double>(allocs);
    state.counters["mallocs"] = static_cast<double>(mallocs);
}
BENCHMARK(BM_SaveIntBurstOf8)->UseManualTime()->Iterations(1000);

// From SaveInt on the game thread to the end of its commit on the writer thread (the commit observer's
// call). state.range(0): microseconds between saves; 0 waits for each commit before the next save.
// Checkpoints run at the default period, so the streamed runs include commits queued behind one.
void BM_CommitLatency(benchmark::State& state)
{
    TempDir dir;
    SaveOpenResult r = SaveDatabase::Open(dir.path);
    if (!r.database) {
        state.SkipWithError(r.error.c_str());
        return;
    }
    SaveStore store(r.database);
    const int64_t intervalUs = state.range(0);
    const size_t n = static_cast<size_t>(state.max_iterations);
    std::vector<Clock::time_point> enqueued(n + 1), committed(n + 1);
    store.SetCommitObserver([&](std::string_view, int64_t value) {
        if (value >= 0 && static_cast<size_t>(value) <= n)
            committed[static_cast<size_t>(value)] = Clock::now();
    });
    int value = 0;
    auto next = Clock::now();
    for (auto _ : state) {
        if (intervalUs > 0) {
            next += std::chrono::microseconds(intervalUs);
            while (Clock::now() < next) {
            }
        }
        ++value;
        enqueued[static_cast<size_t>(value)] = Clock::now();
        store.SaveInt("CurrExperience", value);
        if (intervalUs == 0)
            r.database->WaitForCommits();
    }
    r.database->WaitForCommits();
    store.SetCommitObserver({});
    std::vector<double> us;
    us.reserve(n);
    for (int i = 1; i <= value; ++i) {
        // A value changed again before the writer took it is written only as its newer value.
        if (committed[static_cast<size_t>(i)] == Clock::time_point{})
            continue;
        us.push_back(std::chrono::duration<double, std::micro>(committed[static_cast<size_t>(i)] -
                                                               enqueued[static_cast<size_t>(i)])
                         .count());
    }
    const double worst = us.empty() ? 0.0 : *std::max_element(us.begin(), us.end());
    state.counters["p50_us"] = Percentile(us, 0.50);
    state.counters["p99_us"] = Percentile(us, 0.99);
    state.counters["max_us"] = worst;
}
BENCHMARK(BM_CommitLatency)->Arg(0)->Iterations(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommitLatency)->Arg(1000)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// What Sync costs the thread that calls it (level end, focus loss): one checkpoint with fsync.
void BM_SyncAfterTenSaves(benchmark::State& state)
{
    TempDir dir;
    SaveOpenResult r = SaveDatabase::Open(dir.path);
    if (!r.database) {
        state.SkipWithError(r.error.c_str());
        return;
    }
    SaveStore store(r.database);
    int value = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 10; ++i)
            store.SaveInt("CurrLevelLocation", ++value);
        r.database->WaitForCommits();
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.Sync());
    }
}
BENCHMARK(BM_SyncAfterTenSaves)->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
