#include "platform/sdk/LocalAnalyticsSdk.h"
#include "support/AllocCounter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace platform;
namespace fs = std::filesystem;

namespace {

/// A fresh data directory under /tmp for one benchmark run, removed afterwards.
struct TempDir {
    std::string path;
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "fp-analytics-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// The biggest event the game sends: level_finish with its eight parameters.
AnalyticsParams LevelFinishParams()
{
    AnalyticsParams p;
    p.Add("level_number", 12).Add("level_name", "12").Add("level_count", 40).Add("level_loop", 2);
    p.Add("level_random", 1).Add("level_type", "normal").Add("result", "win").Add("time", 74);
    return p;
}

// An engine for the SDK's log lines (the torn-tail warnings), kept off standard error.
EngineConfig QuietEngine()
{
    EngineConfig c;
    c.logToStderr = false;
    return c;
}

LocalAnalyticsDef Def(const std::string& dir, int maxBuffered)
{
    LocalAnalyticsDef def;
    def.dataDir = dir;
    def.maxBufferedEvents = maxBuffered;
    def.clock = [] { return int64_t{1714555800250}; };
    return def;
}

// Encoding one event into the buffer (what a non-urgent event costs the frame). The buffer is written out,
// untimed, every 1024 events.
void BM_ReportEventBuffered(benchmark::State& state)
{
    Engine engine(QuietEngine());
    TempDir dir;
    LocalAnalyticsSdk sdk(Def(dir.path, 1 << 20));
    const AnalyticsParams params = LevelFinishParams();
    uint64_t allocs = 0;
    uint64_t mallocs = 0;
    int64_t n = 0;
    for (auto _ : state) {
        benchsupport::AllocScope scope;
        sdk.ReportEvent("level_finish", params);
        allocs += scope.Count();
        mallocs += scope.Mallocs();
        if (++n % 1024 == 0) {
            state.PauseTiming();
            sdk.Flush();
            state.ResumeTiming();
        }
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
    state.counters["mallocs"] =
        benchmark::Counter(static_cast<double>(mallocs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ReportEventBuffered);

// An urgent event: encode, append and fsync (what a level start or finish costs the frame it happens in).
void BM_ReportAndFlush(benchmark::State& state)
{
    Engine engine(QuietEngine());
    TempDir dir;
    LocalAnalyticsSdk sdk(Def(dir.path, 64));
    const AnalyticsParams params = LevelFinishParams();
    uint64_t allocs = 0;
    uint64_t mallocs = 0;
    for (auto _ : state) {
        benchsupport::AllocScope scope;
        sdk.ReportEvent("level_finish", params);
        sdk.Flush();
        allocs += scope.Count();
        mallocs += scope.Mallocs();
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
    state.counters["mallocs"] =
        benchmark::Counter(static_cast<double>(mallocs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ReportAndFlush)->Unit(benchmark::kMicrosecond);

// Opening a file of `range(0)` lines that ends in a torn line: the tail scan reads only the end.
void BM_OpenWithTornTail(benchmark::State& state)
{
    Engine engine(QuietEngine());
    TempDir dir;
    {
        LocalAnalyticsSdk sdk(Def(dir.path, 1 << 20));
        const AnalyticsParams params = LevelFinishParams();
        for (int64_t i = 0; i < state.range(0); ++i)
            sdk.ReportEvent("level_finish", params);
    }
    const std::string file = dir.path + "/analytics.jsonl";
    const auto wholeSize = fs::file_size(file);
    for (auto _ : state) {
        state.PauseTiming();
        fs::resize_file(file, wholeSize + 20); // zeros: a torn tail
        state.ResumeTiming();
        LocalAnalyticsSdk sdk(Def(dir.path, 64));
        benchmark::DoNotOptimize(sdk.NextSeq());
    }
}
BENCHMARK(BM_OpenWithTornTail)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
