// flushpoint: the game's entry point. The command line goes to the application layer; the game plugs in
// its scenes and its options.

#if FP_HAVE_SIMULATOR
#include "sim/LevelRows.h"
#include "sim/Simulator.h"
#endif

#include "bot/Bot.h"

#include "content/AssetWatch.h"
#include "content/GameData.h"
#include "content/GameScene.h"
#include "content/ModelFiles.h"
#include "content/RewardedAdDemo.h"
#include "content/ScreenPreview.h"
#include "content/ShowcaseScene.h"
#include "flow/GameController.h"
#include "flow/LevelGenerator.h"
#include "platform/app/Application.h"
#include "platform/app/Probes.h"
#include "platform/app/TestScene.h"
#include "platform/core/GameObject.h"
#include "platform/data/DataReader.h"
#include "platform/save/SaveStore.h"
#include "platform/ui/Button.h"
#include "player/PlayerController.h"
#include "ui/BossBar.h"
#include "ui/CanvasController.h"
#include "ui/ChestOpening.h"
#include "ui/LevelCompletePanel.h"
#include "ui/PausePanel.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

struct BotOptions {
    bool bot = false;
    int levels = -1;
    bool lose = false;
    int startLevel = 0; ///< 0: where the save left off
    std::string
        screenshotAt; ///< "", "play", "boss", "lose", "win", "pause", "menu", "damage", "chest" or "unlocked"
    int simRows = -1; ///< a simulated run's row stream (the simulator's child games only)
    std::string simFault; ///< test only: "crash", "hang" or "report" when the second level starts
    std::string data;     ///< another copy of assets/data
    bool keepGoing = false;
    bool reportRss = false;
    std::string show; ///< an economy screen to open for a screenshot
};
BotOptions gBot;
std::string gProgram = "flushpoint"; ///< how this binary was called, for the commands it suggests

constexpr int kNoDisplayLevels = 3; ///< what the bot plays when there is no display for the window

/// No display for the window: the bot plays a few levels headless, so that a first run shows the game
/// working. A run that asked for something else (a scene, a replay, limits of its own) keeps the engine's
/// short run.
std::string NoDisplayRun(platform::AppOptions& options)
{
    if (!options.scene.empty() || !options.replay.empty() || options.frames >= 0 || options.seconds >= 0.0)
        return {};
    gBot.bot = true;
    if (gBot.levels < 0)
        gBot.levels = kNoDisplayLevels;
    options.headless = true;
    options.fixedDt = true;
    if (!options.network)
        options.network = true; // as for every bot run (afterParse ran before the bot was chosen here)
    return fmt::format(
        "no display found: the bot plays {} level{} headless instead (--headless chooses this; "
        "--help lists more)",
        gBot.levels, gBot.levels == 1 ? "" : "s");
}

/// The end of the no-display run: where its files went and how to see the game.
void PrintNoDisplayEnding(const platform::AppOptions& options)
{
    const std::string& dir = options.dataDir;
    std::fprintf(
        stderr,
        "flushpoint: the log is in %s/flushpoint.log, the saves in %s/save.db and the analytics in "
        "%s/analytics.jsonl\n"
        "flushpoint: to see the game without a display, render a screenshot:\n"
        "    %s --screenshot /tmp/flushpoint.png --bot --screenshot-at play --frames 260\n"
        "flushpoint: or play it in a browser: make web, then make web-serve (it prints the address)\n",
        dir.c_str(), dir.c_str(), dir.c_str(), gProgram.c_str());
}

void AddOptions(CLI::App& app)
{
    app.add_flag("--bot", gBot.bot, "play with the bot (through the joystick and buttons only)");
    app.add_option("--levels", gBot.levels, "with --bot: end the run after N finished levels (or at death)")
        ->check(CLI::PositiveNumber);
    app.add_flag(
        "--bot-lose", gBot.lose,
        "with --bot: play to lose (walk into the enemies and stay among them), to reach the lose panel; the "
        "character still shoots, so a fight may be won: give a --seed that loses");
    app.add_option("--start-level", gBot.startLevel,
                   "start at level N (1-based): stores the level counter in the data directory's save first")
        ->check(CLI::PositiveNumber);
    app.add_option(
           "--screenshot-at", gBot.screenshotAt,
           "with --screenshot: count --frames from the first frame of play, from the boss bar's "
           "first showing (give a boss level: --start-level 5), or (with --bot) from the opening of the "
           "lose panel, of a won level's results, of the pause panel (the bot pauses 2 s into its "
           "first level), of the menu after its first won level, of the first moment with three "
           "damage numbers on the screen, from a chest bursting open or from a weapon's UNLOCKED! "
           "(the bot watches each step of its chests)")
        ->check(
            CLI::IsMember({"play", "boss", "lose", "win", "pause", "menu", "damage", "chest", "unlocked"}));
    // Applied at once: a replay's data check and the loaders both read the data through AssetPath().
    app.add_option("--data", gBot.data, "read the designer data from this copy of assets/data")
        ->check(CLI::ExistingDirectory)
        ->each([](const std::string& dir) { platform::SetDataDirOverride(dir); });
    app.add_option("--sim-rows", gBot.simRows, "")->group(""); // the simulator's child games
    app.add_option("--sim-fault", gBot.simFault, "")
        ->group("")
        ->check(CLI::IsMember({"crash", "hang", "report"}));
    app.add_flag("--keep-going", gBot.keepGoing,
                 "with --bot: restart after a death; --levels counts levels played, won or lost");
    app.add_flag("--report-rss", gBot.reportRss,
                 "with --bot: end each level's line with the resident memory");
    app.add_option(
           "--show", gBot.show,
           "open an economy screen shortly after start-up: loot (deals a box), loot-grid, inventory, chests")
        ->check(CLI::IsMember({"loot", "loot-grid", "inventory", "chests"}));
}

game::Bot* FindBot(platform::Engine& engine)
{
    return engine.scene.FindObjectOfType<game::Bot>(true);
}

/// The moment --screenshot-at names has come in the running scene.
bool ScreenshotMoment(platform::Engine& engine)
{
    const game::GameController* game = game::GameController::instance;
    if (gBot.screenshotAt == "play")
        return game && game->CurrentGameState() == game::GameState::Game;
    if (gBot.screenshotAt == "boss") {
        const game::BossBar* bar = game::SceneHandles().bossBar;
        return bar && bar->IsShowing();
    }
    if (gBot.screenshotAt == "win") {
        const game::LevelCompletePanel* results = game::SceneHandles().levelCompletePanel;
        return results && results->IsShown();
    }
    if (gBot.screenshotAt == "pause") {
        const game::PausePanel* pause = game::SceneHandles().pausePanel;
        return pause && pause->IsShown();
    }
    if (gBot.screenshotAt == "damage")
        return game && game->canvasController && game->canvasController->LiveDamageNumbers() >= 3;
    if (gBot.screenshotAt == "menu") {
        const game::Bot* bot = FindBot(engine);
        const game::LevelCompletePanel* results = game::SceneHandles().levelCompletePanel;
        return bot && bot->LevelsFinished() > 0 && game &&
               game->CurrentGameState() == game::GameState::Menu && !(results && results->IsShown());
    }
    if (gBot.screenshotAt == "chest" || gBot.screenshotAt == "unlocked") {
        const game::ChestOpening* opening = game::SceneHandles().economy.chestOpening;
        const game::CanvasController* canvas = game ? game->canvasController : nullptr;
        if (!opening || !canvas || canvas->CurrentLayout() != game::LayoutType::BoxOpen)
            return false;
        return gBot.screenshotAt == "chest" ? opening->HasBurst() : opening->IsUnlockShowing();
    }
    const platform::Button* restart = game::SceneHandles().restartButton;
    return restart && restart->gameObject().activeInHierarchy();
}

/// What tools and tests outside the process may read of the running game (the browser tests do).
void SetGameProbes(platform::Engine& engine)
{
    platform::SetProbe("player", [] {
        const game::GameController* game = game::GameController::instance;
        if (!game || !game->playerController)
            return std::string("null");
        const platform::Vector3 p = game->playerController->transform().position();
        return fmt::format("{{\"x\":{},\"y\":{},\"z\":{}}}", p.x, p.y, p.z);
    });
    platform::SetProbe("state", [&engine] {
        const game::GameController* game = game::GameController::instance;
        const char* state = game ? game::GameStateName(game->CurrentGameState()) : "None";
        const int level = platform::Saves::LoadInt(game::LevelGenerator::KEY_SAVE_LEVEL, 0) + 1;
        // canStart: PLAY answers taps (a first launch keeps it shut for its first seconds).
        return fmt::format("{{\"state\":\"{}\",\"level\":{},\"frames\":{},\"canStart\":{}}}", state, level,
                           static_cast<long long>(engine.time.frameCount),
                           game && game->IsCanStart() ? "true" : "false");
    });
}

int SetUp(platform::Engine& engine, const platform::AppOptions& options)
{
    const bool rewarded = options.scene == "rewarded";
    if (!options.scene.empty() && options.scene != "test" && options.scene != "models" && !rewarded) {
        std::fprintf(stderr, "flushpoint: --scene: expected 'test', 'models' or 'rewarded', got '%s'\n",
                     options.scene.c_str());
        return 2;
    }
    if (gBot.bot && !options.replay.empty()) {
        std::fprintf(stderr, "flushpoint: --replay plays the recorded input: it cannot take --bot too\n");
        return 2;
    }
    // The game's data, then the models' files: every model is made from its file; a run that draws
    // nothing reads only their node trees.
    std::string error;
    const bool needsData = options.scene != "test";
    if (needsData && !game::GameDataLoaded() && !game::LoadGameData(error)) {
        std::fprintf(stderr, "flushpoint: %s\n", error.c_str());
        return 2;
    }
    if (needsData && !game::LoadModelFiles(error, engine.app.headless ? platform::ModelParts::Nodes
                                                                      : platform::ModelParts::All)) {
        std::fprintf(stderr, "flushpoint: %s\n", error.c_str());
        return 2;
    }
    if (options.scene == "models") {
        engine.RegisterScene(0, [] { game::BuildShowcaseScene(); });
    } else if (options.scene == "test") {
        engine.RegisterScene(0, [] { platform::BuildTestScene(); });
    } else {
        if (gBot.startLevel > 0) {
            // The track is rebuilt from the counter; a fresh shuffle follows the fixed first parts.
            platform::Saves::SaveInt(game::LevelGenerator::KEY_SAVE_LEVEL, gBot.startLevel - 1);
            platform::Saves::SaveInt(game::LevelGenerator::KEY_SAVE_LAST_INDEX, -1);
        }
        // A designer's or artist's window: changed files load while the game runs.
        const bool headless = engine.app.headless, screenshot = !options.screenshot.empty();
        engine.RegisterScene(0, [rewarded, headless, screenshot] {
            static bool watching = false;
            if (!watching) {
                watching = true;
                game::AssetWatch::StartIfWanted(headless, screenshot);
            }
            game::BuildGameScene();
            if (!gBot.show.empty()) {
                auto* preview =
                    platform::GameObject::Create("ScreenPreview")->AddComponent<game::ScreenPreview>();
                preview->screen = gBot.show;
            }
            // The rewarded-ad scene: the game asks for an ad chest's rewarded video as soon as one loads.
            if (rewarded)
                platform::GameObject::Create("RewardedAdDemo")->AddComponent<game::RewardedAdDemo>();
            if (gBot.bot) {
                auto* bot = platform::GameObject::Create("Bot")->AddComponent<game::Bot>();
                bot->levelsToPlay = gBot.levels;
                bot->keepGoing = gBot.keepGoing;
                bot->reportRss = gBot.reportRss;
                if (gBot.lose)
                    bot->PlayToLose();
                // Long enough to catch the panel the screenshot waits for.
                if (gBot.screenshotAt == "win")
                    bot->resultsDelayFrames = 240;
                if (gBot.screenshotAt == "menu")
                    bot->menuDelayFrames = 240;
                if (gBot.screenshotAt == "chest" || gBot.screenshotAt == "unlocked")
                    bot->lootDelayFrames = 150;
                if (gBot.screenshotAt == "pause") {
                    bot->pauseAt = 2.0f;
                    bot->pauseFrames = 240;
                }
#if FP_HAVE_SIMULATOR
                if (gBot.simRows >= 0) {
                    game::sim::Fault fault = game::sim::Fault::None;
                    game::sim::ParseFault(gBot.simFault, fault);
                    game::sim::AttachLevelRows(*bot, gBot.simRows, fault);
                }
#endif
            }
        });
    }
    SetGameProbes(engine);
    engine.BuildScene(0);
    return 0;
}

int Finish(platform::Engine& engine, const platform::AppOptions& options)
{
    if (options.noDisplayRun && gBot.bot)
        PrintNoDisplayEnding(options);
    if (game::Bot* bot = FindBot(engine))
        return bot->Lost() ? 1 : 0;
    if (options.scene != "test")
        return 0;
    platform::GameObject* box = engine.scene.Find("Box");
    float yaw = box ? box->transform().eulerAngles().y : 0.0f;
    std::printf(
        "%s run: %lld frames, %.2f s of game time, %d objects, box turned to %.1f degrees, data in %s\n",
        engine.app.headless ? "headless" : "window", static_cast<long long>(engine.time.frameCount),
        engine.time.time, engine.scene.ObjectCount(), yaw, options.dataDir.c_str());
    return 0;
}

/// The game's own command line (everything but `simulate`); the simulator's child games enter here too.
int RunGame(int argc, char** argv)
{
    if (argc > 0 && argv[0] && *argv[0])
        gProgram = argv[0];
    platform::GameHooks hooks;
    hooks.addOptions = AddOptions;
    hooks.noDisplayRun = NoDisplayRun;
    hooks.afterParse = [](platform::AppOptions& options) {
        // The bot's runs are the same on every machine: its network is up unless --network says otherwise.
        if (gBot.bot && !options.network)
            options.network = true;
    };
    hooks.setUp = SetUp;
    hooks.finish = Finish;
    hooks.screenshotMoment = [](platform::Engine& engine) {
        return gBot.screenshotAt.empty() || ScreenshotMoment(engine);
    };
    return platform::RunApplication(argc, argv, hooks);
}

} // namespace

int main(int argc, char** argv)
{
#if FP_HAVE_SIMULATOR
    if (argc > 1 && std::string_view(argv[1]) == "simulate")
        return game::sim::RunSimulateCommand(argc - 1, argv + 1, &RunGame);
#endif
    return RunGame(argc, argv);
}
