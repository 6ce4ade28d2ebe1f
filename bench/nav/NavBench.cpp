// Navigation costs: baking a shipped level part, built from assets/data/levels.json by the game's own
// template (again, and for the first time with its crowd; arg 0: part 0, the first level's; arg 1: the
// longest part, the most cover on it breaking ties), and the per-frame crowd step with agents chasing a
// moving target over the longest shipped part, round its cover (each agent's destination set every frame,
// as the chasing AI does; the crowd steps at the game's rate, every second frame, the others coast).
// Allocation counters cover the timed loops only, after warm-up: "allocs" counts operator new, "lib_allocs"
// the heap blocks Recast and Detour take.

#include "content/GameData.h"
#include "content/GameTemplates.h"
#include "flow/LevelPart.h"
#include "platform/app/EngineServices.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/nav/Navigation.h"
#include "support/AllocCounter.h"
#include "support/BenchServices.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using platform::Vector3;

platform::EngineConfig QuietConfig()
{
    platform::EngineConfig c;
    c.seed = 7;
    c.logToStderr = false;
    return c;
}

/// An engine as the game's, with the designer data loaded (once per process, as the game does) and its
/// physics layers applied. False with `error` set when the data does not load.
bool SetUpGameEngine(platform::Engine& engine, std::string& error)
{
    static std::string loadError;
    static bool loaded = false;
    benchsupport::InstallSceneServices(engine);
    if (!platform::InstallEngineServices(engine, {}, error))
        return false;
    if (!loaded) {
        loaded = true;
        game::LoadGameData(loadError);
    }
    error = loadError;
    return error.empty() && game::ApplyPhysicsData(game::Data().physics);
}

/// Which shipped part a bake benchmark stands on: 0 the first one, 1 the longest (ties: the most cover).
size_t ShippedPartIndex(int64_t which)
{
    const std::vector<game::LevelPartData>& levels = game::Data().levels;
    if (which == 0)
        return 0;
    size_t best = 0;
    for (size_t i = 1; i < levels.size(); ++i) {
        const game::LevelPartData& a = levels[i];
        const game::LevelPartData& b = levels[best];
        if (a.length > b.length || (a.length == b.length && a.cover.size() > b.cover.size()))
            best = i;
    }
    return best;
}

/// The shipped part `index` as the level track places it (its template), with its navigation surface.
platform::NavMeshSurface* MakeShippedPart(size_t index)
{
    platform::GameObject* go = platform::Instantiate(game::Templates().levelParts[index], Vector3(0.0f));
    return go->GetComponent<game::LevelPart>()->navMesh;
}

std::string PartLabel(size_t index)
{
    const game::LevelPartData& d = game::Data().levels[index];
    return "part " + std::to_string(d.index) + ", " + std::to_string(static_cast<int>(d.length)) + " m, " +
           std::to_string(d.cover.size()) + " cover";
}

void BM_BakeLevelPart(benchmark::State& state)
{
    platform::Engine engine(QuietConfig());
    std::string error;
    if (!SetUpGameEngine(engine, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const size_t index = ShippedPartIndex(state.range(0));
    state.SetLabel(PartLabel(index));
    platform::NavMeshSurface* surface = MakeShippedPart(index);
    for (int i = 0; i < 3; ++i)
        surface->BuildNavMesh(); // warm-up: the scratch reaches its size
    benchsupport::AllocScope allocs;
    const uint64_t libStart = platform::Navigation::LibraryAllocationCount();
    int64_t bakes = 0;
    for (auto _ : state) {
        if (!surface->BuildNavMesh())
            state.SkipWithError("bake failed");
        ++bakes;
    }
    const double mallocs = static_cast<double>(allocs.Mallocs()); // before the counters map allocates
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocs.Count()) / static_cast<double>(bakes));
    state.counters["mallocs"] = benchmark::Counter(mallocs / static_cast<double>(bakes));
    state.counters["lib_allocs"] =
        benchmark::Counter(static_cast<double>(platform::Navigation::LibraryAllocationCount() - libStart) /
                           static_cast<double>(bakes));
    state.counters["polys"] = surface->PolygonCount();
}
BENCHMARK(BM_BakeLevelPart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What a level start costs the first time a part is used: baking a fresh surface, then the first agent
// joining it (which makes the surface's crowd). Building and destroying the objects is not timed.
void BM_FirstBakeAndCrowd(benchmark::State& state)
{
    platform::Engine engine(QuietConfig());
    std::string error;
    if (!SetUpGameEngine(engine, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const size_t index = ShippedPartIndex(state.range(0));
    state.SetLabel(PartLabel(index));
    platform::NavMeshSurface* warm = MakeShippedPart(index);
    warm->BuildNavMesh(); // warm-up: the bake arena reaches its size
    platform::GameObject::Destroy(&warm->gameObject());
    engine.Frame(1.0f / 60.0f);
    uint64_t allocs = 0, mallocs = 0, libAllocs = 0;
    int64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        platform::NavMeshSurface* surface = MakeShippedPart(index);
        platform::GameObject* enemy = platform::GameObject::Create("Enemy");
        enemy->transform().SetPosition(Vector3(0.0f, 0.0f, 4.0f));
        enemy->SetActive(false);
        enemy->AddComponent<platform::NavMeshAgent>();
        benchsupport::AllocScope scope;
        const uint64_t libStart = platform::Navigation::LibraryAllocationCount();
        state.ResumeTiming();

        surface->BuildNavMesh();
        enemy->SetActive(true);

        state.PauseTiming();
        allocs += scope.Count();
        mallocs += scope.Mallocs();
        libAllocs += platform::Navigation::LibraryAllocationCount() - libStart;
        ++n;
        platform::GameObject::Destroy(&surface->gameObject());
        platform::GameObject::Destroy(enemy);
        engine.Frame(1.0f / 60.0f);
        state.ResumeTiming();
    }
    state.counters["allocs"] = static_cast<double>(allocs) / static_cast<double>(n);
    state.counters["mallocs"] = static_cast<double>(mallocs) / static_cast<double>(n);
    state.counters["lib_allocs"] = static_cast<double>(libAllocs) / static_cast<double>(n);
}
BENCHMARK(BM_FirstBakeAndCrowd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CrowdChase(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    platform::Engine engine(QuietConfig());
    std::string error;
    if (!SetUpGameEngine(engine, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The game's navigation service, as the engine services install it (its crowd size and step rate).
    platform::Navigation& nav = *platform::Navigation::Current();
    const size_t index = ShippedPartIndex(1);
    const float length = game::Data().levels[index].length;
    state.SetLabel(PartLabel(index));
    if (!MakeShippedPart(index)->BuildNavMesh()) {
        state.SkipWithError("bake failed");
        return;
    }
    std::vector<platform::NavMeshAgent*> agents;
    for (int i = 0; i < count; ++i) {
        // A grid over the road from its near end, each place moved onto the mesh (off the cover).
        const Vector3 place(-3.2f + 0.8f * static_cast<float>(i % 9), 0.0f,
                            2.0f + (length - 4.0f) * static_cast<float>(i / 9) /
                                       static_cast<float>((count + 8) / 9));
        platform::NavMeshHit hit;
        if (!platform::Navigation::SamplePosition(place, hit, 2.0f)) {
            state.SkipWithError("an agent's place is off the part's mesh");
            return;
        }
        platform::GameObject* go = platform::GameObject::Create("Enemy");
        go->transform().SetPosition(hit.position);
        auto* a = go->AddComponent<platform::NavMeshAgent>();
        a->radius = 0.4f; // the toilet's agent
        a->height = 1.5f;
        a->speed = 2.0f + 0.01f * static_cast<float>(i % 50);
        a->stoppingDistance = 0.8f;
        a->avoidancePriority = engine.random.Range(0, 100);
        agents.push_back(a);
    }
    // The target walks round a loop over the whole road, like a player dodging between the cover.
    float t = 0.0f;
    const float dt = 1.0f / 60.0f;
    auto frame = [&] {
        t += dt;
        const Vector3 target(3.0f * std::sin(t * 0.7f), 0.0f,
                             0.5f * length + (0.5f * length - 3.0f) * std::sin(t * 0.23f));
        for (platform::NavMeshAgent* a : agents)
            a->SetDestination(target);
        nav.Update(dt);
    };
    for (int i = 0; i < 600; ++i)
        frame(); // warm-up: paths found, crowd settled around the target
    benchsupport::AllocScope allocs;
    const uint64_t libStart = platform::Navigation::LibraryAllocationCount();
    const int64_t replansStart = nav.stats().replans;
    const int64_t stepsStart = nav.stats().crowdSteps;
    int64_t frames = 0;
    for (auto _ : state) {
        frame();
        ++frames;
    }
    const double mallocs = static_cast<double>(allocs.Mallocs()); // before the counters map allocates
    state.counters["allocs"] = static_cast<double>(allocs.Count());
    state.counters["mallocs"] = mallocs;
    state.counters["lib_allocs"] =
        static_cast<double>(platform::Navigation::LibraryAllocationCount() - libStart);
    state.counters["agents"] = nav.AgentCount();
    state.counters["replans_per_frame"] =
        static_cast<double>(nav.stats().replans - replansStart) / static_cast<double>(frames);
    state.counters["crowd_steps/frame"] =
        static_cast<double>(nav.stats().crowdSteps - stepsStart) / static_cast<double>(frames);
    // Seconds of frame per agent (shown with an SI prefix: 4.4u is 4.4 microseconds).
    state.counters["per_agent"] = benchmark::Counter(
        static_cast<double>(frames) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CrowdChase)->Arg(10)->Arg(30)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
