// flushpoint: the game's entry point. The command line goes to the application layer; the game plugs in
// its scene and its options.

#include "platform/app/Application.h"
#include "platform/core/GameObject.h"

#include <cstdio>

namespace {

// Until the game's own scene exists: a small scene that spins an object, to show the loop runs.
class Spinner final : public platform::Component {
public:
    float degreesPerSecond = 90.0f;

private:
    void Update() override
    {
        transform().Rotate({0.0f, degreesPerSecond * platform::Time::deltaTime(), 0.0f});
    }
};

int SetUp(platform::Engine& engine, const platform::AppOptions&)
{
    engine.RegisterScene(0, [] {
        platform::GameObject* go = platform::GameObject::Create("Spinner");
        go->AddComponent<Spinner>();
    });
    engine.BuildScene(0);
    return 0;
}

int Finish(platform::Engine& engine, const platform::AppOptions& options)
{
    platform::GameObject* spinner = engine.scene.Find("Spinner");
    float yaw = spinner ? spinner->transform().eulerAngles().y : 0.0f;
    std::printf("%s run: %lld frames, %.2f s of game time, %d objects, spinner at %.1f degrees, data in %s\n",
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
