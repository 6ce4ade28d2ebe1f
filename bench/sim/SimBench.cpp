// Balance-simulation speed: simulated levels per second on one core for the first ten levels of a fresh
// install (goal: at least 10).
//
// BM_BotLevelsInProcess: the game as a simulator's child plays it (fresh engine and save, the shipped data,
// the real scene and the bot, fixed 1/60 s steps), seeds 1..4 in turn, on this thread; the engine's start-up
// and the scene build count, the data is read once per process as the game does.
// BM_SimulateCommand: the real `flushpoint simulate --jobs 1` (fork and exec of a child per run, each
// reading the data, opening its save and analytics files), so the whole cost a designer waits for.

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
#include <string>
#include <sys/wait.h>

using namespace platform;

namespace {

constexpr int kLevels = 10;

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
    state.counters["levels"] = static_cast<double>(levels);
    state.counters["levels/s/core"] =
        benchmark::Counter(static_cast<double>(levels), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BotLevelsInProcess)->Iterations(4)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef FP_GAME_BINARY
void BM_SimulateCommand(benchmark::State& state)
{
    namespace fs = std::filesystem;
    const fs::path out = fs::temp_directory_path() / "fp-bench-sim";
    int64_t levels = 0;
    for (auto _ : state) {
        std::string cmd = std::string("'") + FP_GAME_BINARY + "' simulate --runs 4 --levels " +
                          std::to_string(kLevels) + " --jobs 1 --quiet --out '" + out.string() + "'";
        int st = std::system(cmd.c_str());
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
    std::error_code ec;
    fs::remove_all(out, ec);
    state.counters["levels"] = static_cast<double>(levels);
    state.counters["levels/s/core"] =
        benchmark::Counter(static_cast<double>(levels), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimulateCommand)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

} // namespace

BENCHMARK_MAIN();
