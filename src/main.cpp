// flushpoint: the game's entry point. The command line goes to the application layer; the game plugs in
// its scenes and its options.

#include "content/Bot.h"
#include "content/GameData.h"
#include "content/GameScene.h"
#include "content/ScreenPreview.h"
#include "content/ShowcaseScene.h"
#include "platform/app/Application.h"
#include "platform/app/TestScene.h"
#include "platform/core/GameObject.h"

#include <CLI/CLI.hpp>

#include <cstdio>

namespace {

struct BotOptions {
    bool bot = false;
    int levels = -1;
    std::string show; ///< an economy screen to open for a screenshot
};
BotOptions gBot;

void AddOptions(CLI::App& app)
{
    app.add_flag("--bot", gBot.bot, "play with the bot (through the joystick and buttons only)");
    app.add_option("--levels", gBot.levels, "with --bot: end the run after N finished levels (or at death)")
        ->check(CLI::PositiveNumber);
    app.add_option(
           "--show", gBot.show,
           "open an economy screen shortly after start-up: loot (deals a box), loot-grid, inventory, chests")
        ->check(CLI::IsMember({"loot", "loot-grid", "inventory", "chests"}));
}

game::Bot* FindBot(platform::Engine& engine)
{
    return engine.scene.FindObjectOfType<game::Bot>(true);
}

int SetUp(platform::Engine& engine, const platform::AppOptions& options)
{
    if (!options.scene.empty() && options.scene != "test" && options.scene != "models") {
        std::fprintf(stderr, "flushpoint: --scene: expected 'test' or 'models', got '%s'\n",
                     options.scene.c_str());
        return 2;
    }
    if (options.scene == "models") {
        engine.RegisterScene(0, [] { game::BuildShowcaseScene(); });
    } else if (options.scene == "test") {
        engine.RegisterScene(0, [] { platform::BuildTestScene(); });
    } else {
        std::string error;
        if (!game::LoadGameData(error)) {
            std::fprintf(stderr, "flushpoint: %s\n", error.c_str());
            return 2;
        }
        engine.RegisterScene(0, [] {
            game::BuildGameScene();
            if (!gBot.show.empty()) {
                auto* preview =
                    platform::GameObject::Create("ScreenPreview")->AddComponent<game::ScreenPreview>();
                preview->screen = gBot.show;
            }
            if (gBot.bot)
                platform::GameObject::Create("Bot")->AddComponent<game::Bot>()->levelsToPlay = gBot.levels;
        });
    }
    engine.BuildScene(0);
    return 0;
}

int Finish(platform::Engine& engine, const platform::AppOptions& options)
{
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

} // namespace

int main(int argc, char** argv)
{
    platform::GameHooks hooks;
    hooks.addOptions = AddOptions;
    hooks.setUp = SetUp;
    hooks.finish = Finish;
    return platform::RunApplication(argc, argv, hooks);
}
