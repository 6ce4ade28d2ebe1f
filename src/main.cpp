// flushpoint: the game's entry point. The command line goes to the application layer; the game plugs in
// its scenes and its options.

#include "platform/app/Application.h"
#include "platform/app/TestScene.h"
#include "platform/core/GameObject.h"

#include <cstdio>

namespace {

int SetUp(platform::Engine& engine, const platform::AppOptions& options)
{
    if (!options.scene.empty() && options.scene != "test") {
        std::fprintf(stderr, "flushpoint: --scene: expected 'test', got '%s'\n", options.scene.c_str());
        return 2;
    }
    // Until the game's own scene lands, build index 0 is the engine's test scene.
    engine.RegisterScene(0, [] { platform::BuildTestScene(); });
    engine.BuildScene(0);
    return 0;
}

int Finish(platform::Engine& engine, const platform::AppOptions& options)
{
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
    hooks.setUp = SetUp;
    hooks.finish = Finish;
    return platform::RunApplication(argc, argv, hooks);
}
