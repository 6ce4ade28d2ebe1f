// Physics costs: casts among a level's worth of colliders, steps of many dynamic bodies, Swept
// projectiles and the character controller, with the heap allocations of operator new and of Bullet
// counted over the measured loop (after warm-up): the goal is 0 for both.

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "support/AllocCounter.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace platform;

namespace {

constexpr float kStep = 1.0f / 60.0f;

struct World {
    World() : engine(MakeConfig()), physics(Physics::Install(engine)) {}
    static EngineConfig MakeConfig()
    {
        EngineConfig c;
        c.logToStderr = false;
        return c;
    }
    Engine engine;
    Physics& physics;
};

/// Counts both allocators over a measured region.
struct Allocs {
    benchsupport::AllocScope heap;
    uint64_t bulletStart = PhysicsStats::BulletAllocations();
    void Report(benchmark::State& state) const
    {
        const double mallocs = static_cast<double>(heap.Mallocs()); // before the counters map allocates
        state.counters["allocs"] = static_cast<double>(heap.Count());
        state.counters["mallocs"] = mallocs;
        state.counters["bullet_allocs"] =
            static_cast<double>(PhysicsStats::BulletAllocations() - bulletStart);
    }
};

GameObject* Place(const char* name, const Vector3& p, int layer = 0)
{
    GameObject* go = GameObject::Create(name);
    go->transform().SetPosition(p);
    go->SetLayer(layer);
    return go;
}

// A level's worth of colliders along a 10 × 100 m track: a road, walls, props (boxes), enemies (capsules
// with a sphere head), pickups (trigger spheres). 200 colliders in all.
void BuildLevel()
{
    Place("road", {0, -0.5f, 50})->AddComponent<BoxCollider>()->SetSize({10, 1, 100});
    Place("wallL", {-5.5f, 1.5f, 50})->AddComponent<BoxCollider>()->SetSize({1, 3, 100});
    Place("wallR", {5.5f, 1.5f, 50})->AddComponent<BoxCollider>()->SetSize({1, 3, 100});
    RandomGenerator rng(7);
    int made = 3;
    for (int i = 0; made < 200; ++i) {
        Vector3 p(rng.Range(-4.0f, 4.0f), 0.0f, rng.Range(2.0f, 98.0f));
        switch (i % 3) {
        case 0:
            Place("prop", p + Vector3(0, 0.5f, 0))->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
            ++made;
            break;
        case 1: {
            GameObject* enemy = Place("enemy", p + Vector3(0, 1, 0), 8);
            enemy->AddComponent<CapsuleCollider>()->SetRadius(0.4f);
            GameObject* head = GameObject::Create("head", &enemy->transform());
            head->transform().SetLocalPosition({0, 1.2f, 0});
            head->AddComponent<SphereCollider>()->SetRadius(0.3f);
            enemy->AddComponent<Rigidbody>()->SetKinematic(true);
            made += 2;
            break;
        }
        default: {
            auto* s = Place("pickup", p + Vector3(0, 0.3f, 0))->AddComponent<SphereCollider>();
            s->SetRadius(0.3f);
            s->SetTrigger(true);
            ++made;
            break;
        }
        }
    }
}

// The enemy sight cast: radius 0.2, 10 m, triggers ignored, from varying points along the track.
void BM_SphereCast200(benchmark::State& state)
{
    World w;
    BuildLevel();
    w.physics.Step(kStep);
    RaycastHit hit;
    int hits = 0;
    auto cast = [&](int i) {
        Vector3 origin(float(i % 7) - 3.0f, 1.35f, float(i % 90));
        Vector3 dir = Normalized(Vector3(float(i % 5) - 2.0f, -0.1f, 10.0f));
        hits +=
            Physics::SphereCast(origin, 0.2f, dir, hit, 10.0f, kAllLayers, QueryTriggerInteraction::Ignore);
    };
    for (int i = 0; i < 100; ++i)
        cast(i);
    Allocs allocs;
    int i = 0;
    for (auto _ : state)
        cast(i++);
    allocs.Report(state);
    state.counters["hit_ratio"] = double(hits) / double(i + 100);
}
BENCHMARK(BM_SphereCast200);

void BM_Raycast200(benchmark::State& state)
{
    World w;
    BuildLevel();
    w.physics.Step(kStep);
    RaycastHit hit;
    auto cast = [&](int i) {
        Vector3 origin(float(i % 7) - 3.0f, 1.0f, float(i % 90));
        return Physics::Raycast(origin, {0.1f, 0, 1}, hit, 10.0f);
    };
    for (int i = 0; i < 100; ++i)
        cast(i);
    Allocs allocs;
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(cast(i++));
    allocs.Report(state);
}
BENCHMARK(BM_Raycast200);

void BM_OverlapSphere200(benchmark::State& state)
{
    World w;
    BuildLevel();
    w.physics.Step(kStep);
    Collider* found[32];
    auto query = [&](int i) { return Physics::OverlapSphere({0, 1, float(i % 90)}, 2.0f, found); };
    for (int i = 0; i < 100; ++i)
        query(i);
    Allocs allocs;
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(query(i++));
    allocs.Report(state);
}
BENCHMARK(BM_OverlapSphere200);

// 100 dynamic boxes and spheres in a heap on the road, kicked up every second so that they keep falling
// onto and against each other: a step with every body awake and in contact.
void BM_Step100Dynamic(benchmark::State& state)
{
    World w;
    BuildLevel();
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 100; ++i) {
        GameObject* go = Place("crate", {float(i % 5) * 1.1f - 2.2f, 0.6f + float(i / 25) * 1.1f,
                                         10.0f + float((i / 5) % 5) * 1.1f});
        if (i % 2)
            go->AddComponent<BoxCollider>();
        else
            go->AddComponent<SphereCollider>();
        bodies.push_back(go->AddComponent<Rigidbody>());
    }
    int step = 0;
    auto tick = [&] {
        if (step++ % 60 == 0)
            for (size_t i = 0; i < bodies.size(); ++i)
                bodies[i]->AddForce({float(i % 3) - 1.0f, 4.0f, float(i % 5) - 2.0f},
                                    ForceMode::VelocityChange);
        w.physics.Step(kStep);
    };
    for (int i = 0; i < 600; ++i) // pairs, manifolds and Bullet's arrays reach their working size
        tick();
    Allocs allocs;
    for (auto _ : state)
        tick();
    allocs.Report(state);
    state.counters["pairs"] = w.physics.stats().touchingPairs;
}
BENCHMARK(BM_Step100Dynamic)->Unit(benchmark::kMicrosecond);

// 20 tumbling bodies with Bullet's own motion clamp (ContinuousDynamic), dropped from 6 m every second:
// what a ragdoll's bones cost, and whether Bullet's clamp allocates.
void BM_Step20ContinuousDynamic(benchmark::State& state)
{
    World w;
    BuildLevel();
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 20; ++i) {
        GameObject* go = Place("bone", {float(i % 5) - 2.0f, 6.0f, 20.0f + float(i / 5)});
        go->AddComponent<CapsuleCollider>()->SetRadius(0.15f);
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetCollisionDetectionMode(CollisionDetectionMode::ContinuousDynamic);
        bodies.push_back(rb);
    }
    int step = 0;
    auto tick = [&] {
        if (step++ % 60 == 0)
            for (size_t i = 0; i < bodies.size(); ++i) {
                bodies[i]->transform().SetPosition({float(i % 5) - 2.0f, 6.0f, 20.0f + float(i / 5)});
                bodies[i]->SetVelocity({0, -20, 0});
            }
        w.physics.Step(kStep);
    };
    for (int i = 0; i < 600; ++i)
        tick();
    Allocs allocs;
    for (auto _ : state)
        tick();
    allocs.Report(state);
}
BENCHMARK(BM_Step20ContinuousDynamic)->Unit(benchmark::kMicrosecond);

// 30 Swept projectiles at 60 m/s, each spent on a target 15 m away, frozen there (kinematic) and relaunched
// every half second (the pool's cycle: deactivate, place, activate, make dynamic, launch), plus the level.
void BM_Step30Projectiles(benchmark::State& state)
{
    World w;
    BuildLevel();
    Place("target", {0, 1, 15})->AddComponent<BoxCollider>()->SetSize({10, 4, 0.3f});
    struct Shot {
        GameObject* go;
        Rigidbody* rb;
        int age;
    };
    std::vector<Shot> shots;
    for (int i = 0; i < 30; ++i) {
        GameObject* go = Place("bullet", {float(i % 10) - 4.5f, 1.0f, 0});
        go->AddComponent<SphereCollider>()->SetRadius(0.1f);
        auto* rb = go->AddComponent<Rigidbody>();
        rb->SetUseGravity(false);
        rb->SetCollisionDetectionMode(CollisionDetectionMode::Swept);
        shots.push_back({go, rb, i});
    }
    auto tick = [&] {
        for (Shot& s : shots) {
            int phase = s.age++ % 30;
            if (phase == 0) {
                s.go->SetActive(false);
                s.go->transform().SetPosition({s.go->transform().position().x, 1.0f, 0});
                s.go->SetActive(true);
                s.rb->SetKinematic(false);
                s.rb->SetVelocity({0, 0, 60});
            } else if (phase == 20) { // spent on the target by now: frozen, as the game's bullet does
                s.rb->SetVelocity(Vector3(0.0f));
                s.rb->SetKinematic(true);
            }
        }
        w.physics.Step(kStep);
    };
    for (int i = 0; i < 300; ++i)
        tick();
    Allocs allocs;
    for (auto _ : state)
        tick();
    allocs.Report(state);
}
BENCHMARK(BM_Step30Projectiles)->Unit(benchmark::kMicrosecond);

// One controller walking diagonally along the left wall through props and pickups, then back.
void BM_ControllerMove(benchmark::State& state)
{
    World w;
    BuildLevel();
    GameObject* player = Place("player", {-4.0f, 0.1f, 1});
    auto* cc = player->AddComponent<CharacterController>();
    cc->SetCenter({0, 1, 0});
    int frame = 0;
    auto move = [&] {
        float dir = (frame++ / 600) % 2 ? -1.0f : 1.0f;
        cc->Move(Vector3(-0.05f, -0.05f, 0.08f * dir));
    };
    for (int i = 0; i < 200; ++i)
        move();
    Allocs allocs;
    for (auto _ : state)
        move();
    allocs.Report(state);
}
BENCHMARK(BM_ControllerMove);

// A step of the level with nothing moving: the floor of every frame's cost.
void BM_StepIdleLevel(benchmark::State& state)
{
    World w;
    BuildLevel();
    // Past the 2 s after which resting kinematic bodies fall asleep and Bullet's broadphase moves them to
    // its tree of still objects (a one-time allocation per proxy).
    for (int i = 0; i < 300; ++i)
        w.physics.Step(kStep);
    Allocs allocs;
    for (auto _ : state)
        w.physics.Step(kStep);
    allocs.Report(state);
}
BENCHMARK(BM_StepIdleLevel)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
