#include "platform/pool/ObjectPool.h"
#include "support/AllocCounter.h"

#include <benchmark/benchmark.h>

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
    state.counters["allocs"] = static_cast<double>(allocs.Count());
}
BENCHMARK(BM_SpawnDespawnReused);

// The same with a delayed despawn that fires one frame later: the timer list's path.
void BM_SpawnDelayedDespawnFrame(benchmark::State& state)
{
    EngineConfig config;
    config.logToStderr = false;
    Engine engine(config);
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
    state.counters["allocs"] = static_cast<double>(allocs.Count());
    state.counters["spawns_per_frame"] = kPerFrame;
}
BENCHMARK(BM_SpawnDelayedDespawnFrame);

} // namespace

BENCHMARK_MAIN();
