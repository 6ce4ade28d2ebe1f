// Game-flow costs: the nearest-visible-enemy query the player's auto-aim runs ten times a second, with the
// heap allocations of the measured loop (goal: 0): on the first level's shipped part with 10 and 30 real
// toilets (the game scene built from the shipped data, the level started from the menu), and over a toy
// part of 30 still enemies and cover walls that isolates the query's pruning.

#include "ai/AICharacter.h"
#include "analytics/AppMetricaWrapper.h"
#include "combat/MyBullet.h"
#include "combat/Rifle.h"
#include "flow/GameController.h"
#include "items/ItemWeapon.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/pool/ObjectPool.h"
#include "platform/save/SaveStore.h"
#include "platform/tween/Tween.h"
#include "player/PlayerController.h"
#include "player/PlayerMoveController.h"
#include "support/AllocCounter.h"
#include "support/BenchServices.h"
#include "support/GameRun.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

using namespace platform;

namespace {

/// An enemy that keeps still: only what the query reads (hit points, position, height, a collider).
class BenchEnemy final : public game::AICharacter {
public:
    GameObject& SceneObject() override { return gameObject(); }
    float Height() const override { return 1.6f; }
    void OnTargeted(game::ITargetable*) override {}
    void OnUntargeted(game::ITargetable*) override {}
    void GetHit(game::Weapon*, const Vector3&, float) override {}
    void Attack() override {}
    void StopAttack() override {}

protected:
    void Start() override {}
    void Update() override {}
};

struct Scene {
    /// 30 enemies at random spots between `nearZ` and `farZ` m ahead of the player.
    Scene(float nearZ, float farZ) : engine(MakeConfig())
    {
        Physics::Install(engine);
        // The controller's start-up opens the start gate with a delayed call.
        Tweens::Install(engine);
        benchsupport::InstallSceneServices(engine);
        controller = GameObject::Create("Game")->AddComponent<game::GameController>();
        controller->playerController = GameObject::Create("Player")->AddComponent<game::PlayerController>();
        // Cover: four walls across the part, each hiding some of the enemies behind it.
        for (int i = 0; i < 4; ++i) {
            GameObject* wall = GameObject::Create("Cover");
            wall->transform().SetPosition(
                Vector3(-3.0f + 2.0f * static_cast<float>(i), 1.0f, 6.0f + 5.0f * i));
            wall->AddComponent<BoxCollider>()->SetSize(Vector3(1.5f, 2.0f, 0.5f));
        }
        for (int i = 0; i < 30; ++i) {
            GameObject* go = GameObject::Create("Enemy");
            go->transform().SetPosition(
                Vector3(Random::Range(-3.5f, 3.5f), 0.0f, Random::Range(nearZ, farZ)));
            auto* box = go->AddComponent<BoxCollider>();
            box->SetSize(Vector3(0.8f, 1.6f, 0.8f));
            box->SetCenter(Vector3(0.0f, 0.8f, 0.0f));
            auto* enemy = go->AddComponent<BenchEnemy>();
            enemy->SetCurrHp(100.0f);
            controller->AddEnemy(enemy);
        }
        engine.Frame(1.0f / 60.0f);
    }
    static EngineConfig MakeConfig()
    {
        EngineConfig c;
        c.logToStderr = false;
        c.seed = 1;
        return c;
    }
    Engine engine;
    game::GameController* controller = nullptr;
};

// Range 15 m. Arg 0: enemies spread over the whole part (3-30 m, half beyond the range, each of those still
// cast for); arg 1: enemies closing in (3-14 m), where the nearer-than-best rule prunes most casts.
void BM_GetNearestEnemy30(benchmark::State& state)
{
    Scene scene(3.0f, state.range(0) == 0 ? 30.0f : 14.0f);
    for (int i = 0; i < 10; ++i)
        benchmark::DoNotOptimize(scene.controller->GetNearestEnemy(15.0f));
    benchsupport::AllocScope allocs;
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.controller->GetNearestEnemy(15.0f));
    const double mallocs = static_cast<double>(allocs.Mallocs()); // before the counters map allocates
    state.counters["allocs"] = static_cast<double>(allocs.Count());
    state.counters["mallocs"] = mallocs;
}
BENCHMARK(BM_GetNearestEnemy30)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The query as the character asks it (its own attack range, from player.json) on the first level's shipped
// part, its cover and its door, against `range(0)` real toilets. Arg 1: 0 the moment the level has filled
// (most toilets still beyond the range at their spawn points), 1 after 4 s of the fight (they have walked
// up; the fight is kept going with the count fixed, see GameRun.h). Nothing moves while the query is timed.
void BM_GetNearestEnemyOnPart(benchmark::State& state)
{
    const int enemies = static_cast<int>(state.range(0));
    benchsupport::Game g(false);
    std::string error = g.error;
    if (!g.ok || !benchsupport::StartCombat(g, enemies, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    if (state.range(1) == 1)
        for (int i = 0; i < 240; ++i) {
            benchsupport::KeepFighting();
            g.Frame();
        }
    game::GameController* gc = game::GameController::instance;
    const float range = gc->playerController->attackRange;
    int inRange = 0;
    const Vector3 at = gc->playerController->transform().position();
    for (game::AICharacter* e : gc->EnemyList())
        inRange += Distance(at, e->transform().position()) < range ? 1 : 0;
    for (int i = 0; i < 10; ++i)
        benchmark::DoNotOptimize(gc->GetNearestEnemy(range));
    benchsupport::AllocScope allocs;
    for (auto _ : state)
        benchmark::DoNotOptimize(gc->GetNearestEnemy(range));
    const double mallocs = static_cast<double>(allocs.Mallocs()); // before the counters map allocates
    state.counters["allocs"] = static_cast<double>(allocs.Count());
    state.counters["mallocs"] = mallocs;
    state.counters["in_range"] = inRange;
    char label[64];
    std::snprintf(label, sizeof label, "part %d, range %.1f m",
                  game::LevelGenerator::instance->CurrentPart()->Index(), static_cast<double>(range));
    state.SetLabel(label);
}
BENCHMARK(BM_GetNearestEnemyOnPart)
    ->Args({10, 0})
    ->Args({30, 0})
    ->Args({10, 1})
    ->Args({30, 1})
    ->Unit(benchmark::kMicrosecond);

// Steady fire: the player's search, turning, aim glide and rifle (a bullet every 0.1 s from the pool, each
// spent on an enemy or a wall and returned 3 s later) against 10 enemies that never die. Frames per second of
// wall-clock time and the heap allocations of 3,000 frames after a 600-frame warm-up (goal: 0).
void BM_SteadyFire(benchmark::State& state)
{
    EngineConfig config;
    config.logToStderr = false;
    config.seed = 1;
    Engine engine(config);
    benchsupport::InstallSceneServices(engine);
    InstallSaveServices(engine, SaveDatabase::CreateInMemory());
    Tweens::Install(engine);
    ObjectPool::Install(engine);
    Physics::Install(engine);
    Navigation::Install(engine);
    AudioManager::Install(engine);
    game::AppMetricaWrapper::SetLevelCount(1);

    game::ItemWeapon item;
    item.rate = 0.1f;
    // No shot sound: the headless audio output keeps a log of every request, whose growth is not the game's.
    item.ShotAudio = "";
    Template bullet{"Bullet", [](GameObject& root) {
                        root.AddComponent<SphereCollider>()->SetRadius(0.05f);
                        auto* body = root.AddComponent<Rigidbody>();
                        body->SetMass(0.1f);
                        body->SetUseGravity(false);
                        body->SetCollisionDetectionMode(CollisionDetectionMode::Swept);
                        root.AddComponent<game::MyBullet>()->moveSpeed = 3.0f;
                    }};
    auto* controller = GameObject::Create("Game")->AddComponent<game::GameController>();
    controller->garbageContainer = &GameObject::Create("Garbage")->transform();
    GameObject* playerObj = GameObject::Create("Player");
    playerObj->AddComponent<game::PlayerMoveController>();
    auto* player = playerObj->AddComponent<game::PlayerController>();
    player->attackRange = 20.0f;
    player->aimTarget = &GameObject::Create("Aim", &playerObj->transform())->transform();
    GameObject* gun = GameObject::Create("Rifle", &playerObj->transform());
    gun->transform().SetLocalPosition(Vector3(0.0f, 1.3f, 0.5f));
    auto* rifle = gun->AddComponent<game::Rifle>();
    rifle->item = &item;
    rifle->bullet = &bullet;
    rifle->effectPos = &GameObject::Create("Muzzle", &gun->transform())->transform();
    player->defaultWeapon = rifle;
    controller->playerController = player;
    GameObject* back = GameObject::Create("Backstop");
    back->transform().SetPosition(Vector3(0.0f, 2.0f, 25.0f));
    back->AddComponent<BoxCollider>()->SetSize(Vector3(20.0f, 4.0f, 1.0f));
    for (int i = 0; i < 10; ++i) {
        GameObject* go = GameObject::Create("Enemy");
        go->transform().SetPosition(Vector3(-4.0f + 0.9f * static_cast<float>(i), 0.0f, 8.0f + i));
        auto* box = go->AddComponent<BoxCollider>();
        box->SetSize(Vector3(0.8f, 1.6f, 0.8f));
        box->SetCenter(Vector3(0.0f, 0.8f, 0.0f));
        auto* enemy = go->AddComponent<BenchEnemy>();
        enemy->SetCurrHp(100.0f);
        controller->AddEnemy(enemy);
    }
    constexpr float kDt = 1.0f / 60.0f;
    engine.Frame(kDt);
    controller->ButtonStartGame();
    for (int i = 0; i < 600; ++i)
        engine.Frame(kDt);
    uint64_t allocs = 0;
    uint64_t mallocs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        benchsupport::AllocScope scope;
        for (int i = 0; i < 3000; ++i)
            engine.Frame(kDt);
        allocs += scope.Count();
        mallocs += scope.Mallocs();
        frames += 3000;
    }
    state.counters["allocs"] =
        static_cast<double>(allocs) / static_cast<double>(std::max<int64_t>(frames / 3000, 1));
    state.counters["mallocs"] =
        static_cast<double>(mallocs) / static_cast<double>(std::max<int64_t>(frames / 3000, 1));
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SteadyFire)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
