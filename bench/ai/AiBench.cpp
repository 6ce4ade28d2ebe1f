// Enemy brains in steady combat: 10 or 30 toilets on a baked road walking up to and striking a player who
// stands still, with the shipped brain. Reports simulated frames per second and heap allocations per run of
// frames after a warm-up (the goal is none).

#include "ai/AIBrains.h"
#include "ai/AICharacter.h"
#include "ai/PlayerQuery.h"
#include "flow/GameController.h"
#include "platform/app/EngineServices.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSourceBox.h"
#include "platform/nav/NavMeshSurface.h"
#include "support/AllocCounter.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Stands in for the player: every query gets the same living target at z = 2. The first enemy row
// starts at z = 10, so each enemy has at least 8 m to walk before it can strike.
bool StandingPlayer(game::PlayerView& out)
{
    out.position = platform::Vector3(0.0f, 0.0f, 2.0f);
    out.isDead = false;
    return true;
}

// Strikes only raise a counter and incoming hits are ignored, so the fight wears neither side down
// and the load stays the same for as long as the benchmark runs.
class BenchEnemy final : public game::AICharacter {
public:
    int attacks = 0;
    void Attack() override { ++attacks; }
    void StopAttack() override {}
    platform::GameObject& SceneObject() override { return gameObject(); }
    float Height() const override { return 1.6f; }
    void OnTargeted(game::ITargetable*) override {}
    void OnUntargeted(game::ITargetable*) override {}
    void GetHit(game::Weapon*, const platform::Vector3&, float) override {}
};

void BM_EnemyBrains(benchmark::State& state)
{
    const int enemies = static_cast<int>(state.range(0));
    platform::EngineConfig config;
    config.seed = 1;
    config.logToStderr = false;
    platform::Engine engine(config);
    std::string error;
    if (!platform::InstallEngineServices(engine, {}, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    platform::GameObject* controllerObject = platform::GameObject::Create("GameController");
    controllerObject->SetActive(false);
    game::GameController::instance = controllerObject->AddComponent<game::GameController>();
    game::SetPlayerSource(&StandingPlayer);

    platform::GameObject* part = platform::GameObject::Create("Part");
    auto* box =
        platform::GameObject::Create("Road", &part->transform())->AddComponent<platform::NavMeshSourceBox>();
    // The top face must lie at y = 0, the height at which the enemies and the player are placed:
    // centre -0.05 plus half of the 0.1 height. The box spans x from -5 to 5 and z from 0 to 40,
    // which covers all of them.
    box->center = platform::Vector3(0.0f, -0.05f, 20.0f);
    box->size = platform::Vector3(10.0f, 0.1f, 40.0f);
    // Bake only after the box has its size and parent, and before the enemies get their agents.
    part->AddComponent<platform::NavMeshSurface>()->BuildNavMesh();

    game::BrainLibrary library;
    if (!library.LoadFile(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto brain = library.FindBrain("Toilet");
    for (int i = 0; i < enemies; ++i) {
        platform::GameObject* go = platform::GameObject::Create("Enemy");
        // Rows of nine, 1 m apart across and 2.5 m deep. Enemy 29 gets column 2 and row 3, so x =
        // -2 and z = 17.5. With a radius of 0.4, neighbours start 0.2 m clear of each other.
        go->transform().SetPosition(platform::Vector3(-4.0f + static_cast<float>(i % 9), 0.0f,
                                                      10.0f + static_cast<float>(i / 9) * 2.5f));
        go->AddComponent<platform::NavMeshAgent>()->radius = 0.4f;
        auto* e = go->AddComponent<BenchEnemy>();
        e->aIBrains = brain;
    }
    // Ten simulated seconds outside the timed loop, so the approach and first-use allocations are
    // not measured.
    for (int i = 0; i < 600; ++i)
        engine.Frame(1.0f / 60.0f);

    constexpr int kFrames = 600;
    uint64_t allocs = 0;
    uint64_t mallocs = 0;
    for (auto _ : state) {
        // A fresh scope for each iteration; the sums are divided by the iteration count below,
        // giving allocations per 600 frames rather than per frame.
        benchsupport::AllocScope scope;
        for (int i = 0; i < kFrames; ++i)
            engine.Frame(1.0f / 60.0f);
        allocs += scope.Count();
        mallocs += scope.Mallocs();
    }
    // The rate flag divides the total by the measured time: 5 iterations are 3,000 frames, which
    // over 2 s gives 1,500 frames/s.
    state.counters["frames/s"] = benchmark::Counter(
        static_cast<double>(kFrames) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["allocs"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.counters["mallocs"] = static_cast<double>(mallocs) / static_cast<double>(state.iterations());
    // Both settings are program-wide while the engine is local to this call, so they are cleared
    // here to keep them from carrying over into the next run.
    game::SetPlayerSource(nullptr);
    game::GameController::instance = nullptr;
}
BENCHMARK(BM_EnemyBrains)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
