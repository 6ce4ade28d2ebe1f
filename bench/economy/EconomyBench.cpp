// Pickups in the whole game headless (the shipped data and the real scene builder): a kill that drops 10
// pickups (5 coins and 5 experience orbs) and the pickups flying into the character. A toilet is placed on
// the road ahead of the character outside the measured region; the measured region starts with the
// killing hit and ends when the last pickup has credited its reward and returned to its pool: the death,
// the drop routine, the drops' bounce and shadows, the grab (called as the grabber's touch calls it), the
// homing flight, the money and experience credits with their saves, the HUD counter and bar. Heap
// allocations are counted per kill after sixteen warm-up kills. Measured (release): 0 allocations per kill
// without a level gained; a level gained costs 3, all in the "level_up" analytics report.

#include "ai/AICharacter.h"
#include "content/GameData.h"
#include "content/GameTemplates.h"
#include "economy/Pickup.h"
#include "economy/PlayerManager.h"
#include "flow/GameController.h"
#include "flow/LevelGenerator.h"
#include "flow/LevelPart.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/math/Rotation.h"
#include "player/PlayerController.h"
#include "support/AllocCounter.h"
#include "support/GameRun.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace platform;

/// True while a measured kill runs (a debugger can break on operator new when it is set).
volatile bool gBenchMeasuring = false;

namespace {

/// Kills before measuring: the pools (pickups, impacts, labels, boxes) and the tween records fill up.
constexpr int kWarmUpKills = 16;

using benchsupport::Game;

/// Pickups out of their pool: active children of the garbage container that carry a Pickup.
int LivePickups()
{
    Transform* garbage = game::GameController::instance->garbageContainer;
    int n = 0;
    for (int i = 0; i < garbage->childCount(); ++i) {
        GameObject& obj = garbage->GetChild(i)->gameObject();
        n += obj.activeSelf() && obj.GetComponent<game::Pickup>() ? 1 : 0;
    }
    return n;
}

void GrabAll()
{
    Transform* garbage = game::GameController::instance->garbageContainer;
    for (int i = 0; i < garbage->childCount(); ++i)
        if (auto* p = garbage->GetChild(i)->gameObject().GetComponent<game::Pickup>())
            if (p->gameObject().activeSelf())
                p->Grab();
}

/// One toilet beside the character, its loot set to 5 coins and 5 orbs; returns it once registered.
game::AICharacter* PlaceToilet(Game& g)
{
    game::GameController* gc = game::GameController::instance;
    Transform& player = gc->playerController->transform();
    GameObject* obj = Instantiate(game::Templates().toilet, player.position() + Vector3(1.0f, 0.0f, 0.3f),
                                  QuatIdentity(), nullptr);
    auto* enemy = obj->GetComponent<game::AICharacter>();
    enemy->loot.pickups = {{&game::Templates().coin, 5, 5}, {&game::Templates().experience, 5, 5}};
    enemy->lootRadius = 0.5f;
    for (int i = 0; i < 3; ++i)
        g.Frame();
    return enemy;
}

// range(0) = 0: the experience needed per level is set out of reach for the measured kills, so the
// region is the pickups alone; 1: the shipped curve, so most kills also raise the player level (a box
// earned and queued, the "level_up" report, whose analytics parameters and log line allocate).
void BM_KillDropsTenPickupsThatFlyIn(benchmark::State& state)
{
    const bool levelUps = state.range(0) != 0;
    Game g(false);
    if (!g.ok) {
        state.SkipWithError(g.error.c_str());
        return;
    }
    game::GameController* gc = game::GameController::instance;
    for (int i = 0; i < 200 && !gc->IsCanStart(); ++i)
        g.Frame();
    gc->ButtonStartGame();
    for (int i = 0; i < 60; ++i)
        g.Frame();
    // The part's own enemies are parked far down the road so that only the bench's toilet fights.
    for (game::AICharacter* e : gc->EnemyList())
        e->gameObject().SetActive(false);
    gc->playerController->maxHp = 1e9f;

    uint64_t measured = 0, dropAllocs = 0, deathAllocs = 0;
    int kills = 0, frames = 0;
    bool failed = false;
    auto killOnce = [&](bool measure) {
        game::AICharacter* enemy = PlaceToilet(g);
        gBenchMeasuring = measure;
        benchsupport::AllocScope scope;
        enemy->GetHit(nullptr, enemy->transform().position(), 1e6f);
        g.Frame();
        if (measure)
            deathAllocs += scope.Count();
        int f = 1;
        // The drop takes about 1.5 s; then each pickup is grabbed as the grabber's touch would (the
        // toilet's agent stands it on the part's road, a few metres ahead of the character).
        while (f < 600 && (f < 120 || LivePickups() > 0)) {
            if (f == 100) {
                if (measure)
                    dropAllocs += scope.Count();
                GrabAll();
            }
            g.Frame();
            ++f;
        }
        gBenchMeasuring = false;
        GameObject::Destroy(&enemy->gameObject()); // outside the measure: the corpse leaves the scene
        if (measure) {
            measured += scope.Count();
            frames += f;
            ++kills;
        }
        failed = failed || LivePickups() > 0;
    };
    for (int i = 0; i < kWarmUpKills; ++i)
        killOnce(false);
    game::PlayerManager* progress = game::PlayerManager::instance;
    if (!levelUps)
        progress->curves.curves = {{"ExpBar", 0, {1e9f}}};
    const int levelBefore = progress->CurrLevel();
    for (auto _ : state)
        killOnce(true);
    state.counters["level_ups"] = progress->CurrLevel() - levelBefore;
    if (failed)
        state.SkipWithError("pickups were left on the road");
    state.counters["allocs_per_kill"] = kills ? static_cast<double>(measured) / kills : -1.0;
    state.counters["allocs_in_death_frame"] = kills ? static_cast<double>(deathAllocs) / kills : -1.0;
    state.counters["allocs_in_kill_and_drop"] = kills ? static_cast<double>(dropAllocs) / kills : -1.0;
    state.counters["frames_per_kill"] = kills ? static_cast<double>(frames) / kills : -1.0;
}
BENCHMARK(BM_KillDropsTenPickupsThatFlyIn)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
