// Balance-simulation speed: simulated levels per second on one core for the first ten levels of a fresh
// install (goal: at least 10).
//
// BM_BotLevelsInProcess: the game as a simulator's child plays it (fresh engine and save, the shipped data,
// the real scene and the bot, fixed 1/60 s steps), seeds 1..4 in turn, on this thread; the engine's start-up
// and the scene build count, the data is read once per process as the game does.
// BM_SimulateCommand/J: the real `flushpoint simulate --jobs J` with 4 J runs (a child process per run,
// forked from the simulator with the data read, each opening its save and analytics files; the summary and
// the charts written at the end), so the whole cost a designer waits for. "of_in_process" (J = 1): its
// levels per second against BM_BotLevelsInProcess's (goal: at least 0.9); "of_linear" (J > 1): against J
// times the one-job figure of the same process (goal: at least 0.9 at 8 jobs; give the benchmark J cores,
// e.g. taskset -c 0-7). The in-process games and the one-job simulation run on the first of those cores
// only: one job's figure is one core's, its games' save thread and the simulator sharing it. The "_cpu"
// figures divide by CPU time instead of wall time (user and system, the simulator's and its games'), for
// a machine busy with other work; "cores_busy" is that CPU time over the wall time.

#include "bot/Bot.h"
#include "sim/LevelRows.h"

#include "content/GameData.h"
#include "content/GameScene.h"
#include "platform/app/EngineServices.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "support/BenchServices.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

constexpr int kLevels = 10;

double g_inProcessRate = 0.0;    ///< [Units: levels/s] BM_BotLevelsInProcess's figure, when it ran
double g_inProcessCpuRate = 0.0; ///< [Units: levels per CPU second] the same on this process's CPU time
double g_oneJobRate = 0.0;       ///< [Units: levels/s] BM_SimulateCommand/1's figure, when it ran

/// [Units: s] CPU time (user and system) of this process, or of its children that have been waited for.
double CpuSeconds(int who)
{
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

/// While it lives, this thread (and what it starts) runs on the first core it may run on: the one-job
/// simulation on one core, however many the benchmark was given, so that its figure is one core's.
class OneCore {
public:
    OneCore()
    {
        CPU_ZERO(&_saved);
        if (sched_getaffinity(0, sizeof _saved, &_saved) != 0)
            return;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &_saved)) {
                cpu_set_t one;
                CPU_ZERO(&one);
                CPU_SET(cpu, &one);
                _pinned = sched_setaffinity(0, sizeof one, &one) == 0;
                return;
            }
    }
    ~OneCore()
    {
        if (_pinned)
            sched_setaffinity(0, sizeof _saved, &_saved);
    }
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;

private:
    cpu_set_t _saved;
    bool _pinned = false;
};

/// Plays up to kLevels levels with the bot; returns the levels played (won or lost).
int PlayRun(uint32_t seed, std::string& error)
{
    static bool loaded = false;
    static std::string loadError;
    if (!loaded) {
        loaded = true;
        game::LoadGameData(loadError);
    }
    if (!loadError.empty()) {
        error = loadError;
        return 0;
    }
    EngineConfig config;
    config.seed = seed;
    config.logToStderr = false;
    Engine engine(config);
    benchsupport::InstallSceneServices(engine);
    engine.app.headless = true;
    if (!InstallEngineServices(engine, {}, error))
        return 0;
    engine.input.screenWidth = 540;
    engine.input.screenHeight = 960;
    Camera::SetScreenSize(540, 960);
    int levels = 0;
    engine.RegisterScene(0, [&levels] {
        game::BuildGameScene();
        auto* bot = GameObject::Create("Bot")->AddComponent<game::Bot>();
        bot->levelsToPlay = kLevels;
        bot->onReport = [&levels](const char*) { ++levels; };
    });
    engine.BuildScene(0);
    // Prints its line per level like the game: keep standard output quiet while measuring.
    for (int64_t frame = 0; frame < 60LL * 60 * 60 && !engine.app.quitRequested; ++frame)
        engine.Frame(1.0f / 60.0f);
    return levels;
}

void BM_BotLevelsInProcess(benchmark::State& state)
{
    int64_t levels = 0;
    uint32_t seed = 1;
    std::FILE* saved = stdout;
    const OneCore pin;
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = CpuSeconds(RUSAGE_SELF);
    for (auto _ : state) {
        std::string error;
        stdout = std::fopen("/dev/null", "w");
        int n = PlayRun(seed++, error);
        std::fclose(stdout);
        stdout = saved;
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        levels += n;
    }
    g_inProcessRate = static_cast<double>(levels) /
                      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    g_inProcessCpuRate = static_cast<double>(levels) / (CpuSeconds(RUSAGE_SELF) - cpu0);
    state.counters["levels/cpu_s"] = g_inProcessCpuRate;
    state.counters["levels"] = static_cast<double>(levels);
    state.counters["levels/s/core"] =
        benchmark::Counter(static_cast<double>(levels), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BotLevelsInProcess)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef FP_GAME_BINARY
void BM_SimulateCommand(benchmark::State& state)
{
    namespace fs = std::filesystem;
    const fs::path out = fs::temp_directory_path() / ("fp-bench-sim-" + std::to_string(getpid()));
    const int jobs = static_cast<int>(state.range(0));
    int64_t levels = 0;
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = CpuSeconds(RUSAGE_CHILDREN);
    for (auto _ : state) {
        std::string cmd = std::string("'") + FP_GAME_BINARY + "' simulate --runs " +
                          std::to_string(4 * jobs) + " --levels " + std::to_string(kLevels) + " --jobs " +
                          std::to_string(jobs) + " --quiet --out '" + out.string() + "'";
        std::optional<OneCore> pin;
        if (jobs == 1)
            pin.emplace();
        int st = std::system(cmd.c_str());
        pin.reset();
        if (!WIFEXITED(st) || WEXITSTATUS(st) > 1) {
            state.SkipWithError("flushpoint simulate failed");
            return;
        }
        // One row per level played, after the header.
        std::FILE* f = std::fopen((out / "levels.csv").c_str(), "r");
        int lines = 0;
        for (int c; f && (c = std::fgetc(f)) != EOF;)
            lines += c == '\n';
        if (f)
            std::fclose(f);
        levels += std::max(0, lines - 1);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double rate = static_cast<double>(levels) / wall;
    std::error_code ec;
    fs::remove_all(out, ec);
    // The simulator and every game it ran (each waited for): what the command cost the machine, however
    // busy the machine is with other work.
    const double cpu = CpuSeconds(RUSAGE_CHILDREN) - cpu0;
    const double cpuRate = static_cast<double>(levels) / cpu;
    state.counters["levels"] = static_cast<double>(levels);
    state.counters["levels/s"] = benchmark::Counter(static_cast<double>(levels), benchmark::Counter::kIsRate);
    state.counters["levels/cpu_s"] = cpuRate;
    state.counters["levels/s/core"] =
        benchmark::Counter(static_cast<double>(levels) / jobs, benchmark::Counter::kIsRate);
    // The cores kept busy on average: below J, games waited for a core (a busy machine) or cores waited for
    // the slowest games at the end.
    state.counters["cores_busy"] = cpu / wall;
    if (jobs == 1) {
        g_oneJobRate = rate;
        if (g_inProcessRate > 0.0) {
            state.counters["of_in_process"] = rate / g_inProcessRate;
            state.counters["of_in_process_cpu"] = cpuRate / g_inProcessCpuRate;
        }
    } else if (g_oneJobRate > 0.0) {
        state.counters["of_linear"] = rate / (jobs * g_oneJobRate);
    }
}
BENCHMARK(BM_SimulateCommand)->Arg(1)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace

BENCHMARK_MAIN();
