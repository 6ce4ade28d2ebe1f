#include "platform/pool/ObjectPool.h"
#include "support/AllocCounter.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace platform;

namespace {

class Poolable final : public Component, public IPoolable {
public:
    int spawns = 0;

private:
    void OnSpawn() override { ++spawns; }
    void OnDespawn() override {}
};

// A bullet-like template: a root with two components and a child with one, reused through the pool.
void BM_SpawnDespawnReused(benchmark::State& state)
{
    EngineConfig config;
    config.logToStderr = false;
    Engine engine(config);
    ObjectPool::Install(engine);
    Template bullet{"Bullet", [](GameObject& root) {
                        root.AddComponent<Poolable>();
                        root.AddComponent<Poolable>();
                        GameObject* trail = GameObject::Create("Trail", &root.transform());
                        trail->AddComponent<Poolable>();
                    }};
    GameObject* garbage = GameObject::Create("Garbage");
    // Warm up: the pool's lists, the parents' child lists and the notification list reach their size.
    for (int i = 0; i < 4; ++i)
        Pool::Despawn(
            Pool::Spawn(bullet, Vector3(0.0f), Quaternion(1.0f, 0.0f, 0.0f, 0.0f), &garbage->transform()));

    benchsupport::AllocScope allocs;
    float x = 0.0f;
    for (auto _ : state) {
        GameObject* b = Pool::Spawn(bullet, Vector3(x, 1.0f, 2.0f), Quaternion(1.0f, 0.0f, 0.0f, 0.0f),
                                    &garbage->transform());
        Pool::Despawn(b);
        x += 0.5f;
        benchmark::DoNotOptimize(b);
    }
    const double mallocs = static_cast<double>(allocs.Mallocs()); // before the counters map allocates
    state.counters["allocs"] = static_cast<double>(allocs.Count());
    state.counters["mallocs"] = mallocs;
}
BENCHMARK(BM_SpawnDespawnReused);

// The same with a delayed despawn that fires one frame later: the timer list's path.
void BM_SpawnDelayedDespawnFrame(benchmark::State& state)
{
    EngineConfig config;
    config.logToStderr = false;
    Engine engine(config);
    ObjectPool::Install(engine);
    Template bullet{"Bullet", [](GameObject& root) { root.AddComponent<Poolable>(); }};
    GameObject* garbage = GameObject::Create("Garbage");
    constexpr int kPerFrame = 16;
    auto frame = [&] {
        for (int i = 0; i < kPerFrame; ++i)
            Pool::Despawn(
                Pool::Spawn(bullet, Vector3(0.0f), Quaternion(1.0f, 0.0f, 0.0f, 0.0f), &garbage->transform()),
                0.01f);
        engine.Frame(1.0f / 60.0f);
    };
    for (int i = 0; i < 4; ++i)
        frame();

    benchsupport::AllocScope allocs;
    for (auto _ : state)
        frame();
    const double mallocs = static_cast<double>(allocs.Mallocs()); // before the counters map allocates
    state.counters["allocs"] = static_cast<double>(allocs.Count());
    state.counters["mallocs"] = mallocs;
    state.counters["spawns_per_frame"] = kPerFrame;
}
BENCHMARK(BM_SpawnDelayedDespawnFrame);

// A fight where, long after its instances were made, more of them rest at once than ever before (the
// shooting stops and every bullet, flash and impact comes back): the free list must already have room.
// Warm-up: 24 out at once (all made then), then never more than 12 resting. Measured: all 24 back, all 24
// out again.
void BM_AllRestAtOnceAfterWarmUp(benchmark::State& state)
{
    EngineConfig config;
    config.logToStderr = false;
    Engine engine(config);
    ObjectPool::Install(engine);
    Template bullet{"Bullet", [](GameObject& root) { root.AddComponent<Poolable>(); }};
    GameObject* garbage = GameObject::Create("Garbage");
    constexpr int kInstances = 24;
    std::vector<GameObject*> out;
    out.reserve(kInstances);
    auto spawn = [&](int n) {
        for (int i = 0; i < n; ++i)
            out.push_back(Pool::Spawn(bullet, Vector3(0.0f), Quaternion(1.0f, 0.0f, 0.0f, 0.0f),
                                      &garbage->transform()));
    };
    auto despawn = [&](int n) {
        for (int i = 0; i < n && !out.empty(); ++i) {
            Pool::Despawn(out.back());
            out.pop_back();
        }
    };
    spawn(kInstances);
    despawn(kInstances / 2);
    spawn(kInstances / 2);
    engine.Frame(1.0f / 60.0f);

    benchsupport::AllocScope allocs;
    for (auto _ : state) {
        despawn(kInstances);
        spawn(kInstances);
    }
    const double mallocs = static_cast<double>(allocs.Mallocs()); // before the counters map allocates
    state.counters["allocs"] = static_cast<double>(allocs.Count());
    state.counters["mallocs"] = mallocs;
}
BENCHMARK(BM_AllRestAtOnceAfterWarmUp);

} // namespace

BENCHMARK_MAIN();
