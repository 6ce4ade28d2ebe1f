// The whole game headless, built from the shipped data with the real scene builder: start-up to the first
// simulated frame, the memory high-water mark of a bot run, and steady combat with 10, 30 and 100 live
// enemies (frames per wall-clock second on one core; heap allocations of 3,000 frames after a 600-frame
// warm-up, both operator new's and every malloc-family call of any library; the crowd's steps per frame
// and, per step, the agents sampling avoidance velocities and the samples they score),
// and the menu's screen switches and floating messages under a hammering thumb.
//
// Steady combat: the level is started from the menu as a player would; the part's own spawn points fill
// it, then more toilets from the same template are placed on the part's road up to the wanted count. The
// player stands where the level begins with the joystick released; the auto-aim searches, turns and
// fires, bullets fly and strike, damage numbers and health bars run, enemies walk up and strike. To keep
// the fight going for ever, every strike lands for 0 hit points (the hit, its sound and the health bar
// still run) and an enemy below half health is healed to full between frames (never dies, so the count
// stays fixed). Nothing else is changed.

#include "bot/Bot.h"

#include "ai/AICharacter.h"
#include "content/GameData.h"
#include "content/GameScene.h"
#include "content/GameTemplates.h"
#include "flow/GameController.h"
#include "flow/LevelGenerator.h"
#include "flow/LevelPart.h"
#include "platform/app/EngineServices.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/nav/Navigation.h"
#include "platform/render/Camera.h"
#include "player/PlayerController.h"
#include "support/AllocCounter.h"
#include "support/BenchServices.h"
#include "support/GameRun.h"
#include "ui/CanvasController.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

using namespace platform;

/// True while a measured run of frames is going (a debugger can break on operator new when it is set).
volatile bool gBenchMeasuring = false;

namespace {

using namespace benchsupport;

/// [Units: kB] a "VmHWM:"-style line of /proc/self/status, or -1.
long ProcStatusKb(const char* key)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long value = -1;
    size_t keyLen = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, keyLen) == 0) {
            value = std::strtol(line + keyLen, nullptr, 10);
            break;
        }
    std::fclose(f);
    return value;
}

// Cold start in this process: reading the data, building the templates, the services and the scene, and
// the first frame (the first iteration pays the data and templates; later ones reuse them, as a reload).
void BM_StartToFirstFrame(benchmark::State& state)
{
    double first = -1.0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        Game g(false);
        if (!g.ok) {
            state.SkipWithError(g.error.c_str());
            return;
        }
        g.Frame();
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (first < 0.0)
            first = ms;
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["cold_ms"] = first;
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The memory high-water mark of the process after the bot plays three levels (the boss comes at the
// fifth), together with the rest of this benchmark process: an upper bound for the game.
void BM_BotRunPeakMemory(benchmark::State& state)
{
    long frames = 0;
    bool lost = false;
    int finished = 0;
    for (auto _ : state) {
        Game g(true, static_cast<int>(state.range(0)));
        if (!g.ok) {
            state.SkipWithError(g.error.c_str());
            return;
        }
        game::Bot* bot = g.engine->scene.FindObjectOfType<game::Bot>(true);
        while (bot && !bot->Done() && frames < 60 * 60 * 20) {
            g.Frame();
            ++frames;
            bot = g.engine->scene.FindObjectOfType<game::Bot>(true);
        }
        lost = !bot || bot->Lost();
        finished = bot ? bot->LevelsFinished() : 0;
    }
    state.counters["levels"] = finished;
    state.counters["lost"] = lost ? 1 : 0;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["VmHWM_MB"] = static_cast<double>(ProcStatusKb("VmHWM:")) / 1024.0;
    state.counters["VmRSS_MB"] = static_cast<double>(ProcStatusKb("VmRSS:")) / 1024.0;
}
BENCHMARK(BM_BotRunPeakMemory)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);

// Steady combat with state.range(0) live enemies: frames per wall-clock second (one thread) and the heap
// allocations of 3,000 frames after a 600-frame warm-up: "allocs" counts operator new, "mallocs" every call
// of the malloc family from any library (Bullet, Detour, SQLite, the C library); the goal is 0 for both.
void BM_SteadyCombat(benchmark::State& state)
{
    const int enemies = static_cast<int>(state.range(0));
    Game g(false);
    std::string error;
    if (!g.ok || !StartCombat(g, enemies, error)) {
        state.SkipWithError((g.ok ? error : g.error).c_str());
        return;
    }
    game::PlayerController* player = game::GameController::instance->playerController;
    for (int i = 0; i < 600; ++i) {
        KeepFighting();
        g.Frame();
    }
    uint64_t allocs = 0;
    uint64_t mallocs = 0;
    int64_t frames = 0;
    int runs = 0;
    const platform::Navigation* nav = platform::Navigation::Current();
    const platform::NavigationStats navBefore = nav ? nav->stats() : platform::NavigationStats{};
    for (auto _ : state) {
        benchsupport::AllocScope scope;
        gBenchMeasuring = true;
        for (int i = 0; i < 3000; ++i) {
            KeepFighting();
            g.Frame();
        }
        gBenchMeasuring = false;
        allocs += scope.Count();
        mallocs += scope.Mallocs();
        frames += 3000;
        ++runs;
    }
    const size_t live = game::GameController::instance->EnemyList().size();
    if (live != static_cast<size_t>(enemies) || player->IsDead())
        state.SkipWithError("the fight did not stay steady");
    state.counters["enemies"] = static_cast<double>(live);
    state.counters["allocs"] = static_cast<double>(allocs) / static_cast<double>(std::max(runs, 1));
    state.counters["mallocs"] = static_cast<double>(mallocs) / static_cast<double>(std::max(runs, 1));
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(frames) / 60.0, benchmark::Counter::kIsRate);
    // The crowd's share of work: its steps per frame, and per step the agents that sampled avoidance
    // velocities and the candidate velocities they scored (what the velocity sampling costs grow with).
    if (nav) {
        const platform::NavigationStats& after = nav->stats();
        const double steps = static_cast<double>(after.crowdSteps - navBefore.crowdSteps);
        const double perStep = std::max(steps, 1.0);
        state.counters["crowd_steps/frame"] = steps / static_cast<double>(std::max<int64_t>(frames, 1));
        state.counters["sampling/step"] =
            static_cast<double>(after.samplingAgents - navBefore.samplingAgents) / perStep;
        state.counters["samples/step"] =
            static_cast<double>(after.velocitySamples - navBefore.velocitySamples) / perStep;
    }
}
BENCHMARK(BM_SteadyCombat)->Arg(10)->Arg(30)->Arg(100)->Iterations(3)->Unit(benchmark::kMillisecond);

// The menu under a hammering thumb: every 10 frames a floating message, and every 45 frames a switch
// between the menu and the chest screen (each panel's slide or fade, their stops mid-way included).
// Heap allocations of 3,000 frames after a 600-frame warm-up (goal: 0) and frames per second.
void BM_MenuScreensAndMessages(benchmark::State& state)
{
    Game g(false);
    if (!g.ok) {
        state.SkipWithError(g.error.c_str());
        return;
    }
    game::CanvasController* canvas = game::GameController::instance->canvasController;
    int frame = 0;
    auto step = [&] {
        if (frame % 10 == 0)
            canvas->ShowMessage("not enough money.", "");
        if (frame % 45 == 0)
            canvas->ShowLayout(canvas->CurrentLayout() == game::LayoutType::Menu ? game::LayoutType::BoxOpen
                                                                                 : game::LayoutType::Menu);
        ++frame;
        g.Frame();
    };
    for (int i = 0; i < 600; ++i)
        step();
    uint64_t allocs = 0;
    uint64_t mallocs = 0;
    int64_t frames = 0;
    int runs = 0;
    for (auto _ : state) {
        benchsupport::AllocScope scope;
        gBenchMeasuring = true;
        for (int i = 0; i < 3000; ++i)
            step();
        gBenchMeasuring = false;
        allocs += scope.Count();
        mallocs += scope.Mallocs();
        frames += 3000;
        ++runs;
    }
    state.counters["allocs"] = static_cast<double>(allocs) / static_cast<double>(std::max(runs, 1));
    state.counters["mallocs"] = static_cast<double>(mallocs) / static_cast<double>(std::max(runs, 1));
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MenuScreensAndMessages)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
