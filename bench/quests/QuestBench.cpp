// The event bus on the kill path: a raise nobody listens to, and a raise that a quest goal counts (and
// saves). Every enemy death pays one of these.

#include "platform/core/Engine.h"
#include "platform/save/SaveStore.h"
#include "quests/EventManager.h"
#include "quests/QuestManager.h"
#include "support/AllocCounter.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace game;

namespace {

struct BusFixture {
    BusFixture() : engine(Config())
    {
        platform::InstallSaveServices(engine, platform::SaveDatabase::CreateInMemory());
        bus = EventManager::Instance();
        // A bus as the game fills it: a dozen names with listeners.
        for (int i = 0; i < 12; ++i)
            bus->StartListening("Name" + std::to_string(i), [] {});
    }
    static platform::EngineConfig Config()
    {
        platform::EngineConfig c;
        c.logToStderr = false;
        return c;
    }
    platform::Engine engine;
    EventManager* bus = nullptr;
};

void BM_BusRaiseUnheard(benchmark::State& state)
{
    BusFixture fx;
    EventManager::Raise(GameEvents::LEVEL_WON);
    benchsupport::AllocScope allocs;
    for (auto _ : state)
        EventManager::Raise(GameEvents::LEVEL_WON);
    const double mallocs = static_cast<double>(allocs.Mallocs()); // before the counters map allocates
    state.counters["allocs"] = static_cast<double>(allocs.Count());
    state.counters["mallocs"] = mallocs;
}
BENCHMARK(BM_BusRaiseUnheard);

void BM_BusRaiseCountedByAGoal(benchmark::State& state)
{
    BusFixture fx;
    QuestChain chain;
    auto quest = std::make_unique<Quest>();
    quest->Info.Name = "Endless";
    auto goal = std::make_unique<EventsGoal>();
    goal->events.assign(200000, {std::string(GameEvents::ENEMY_KILLED), false});
    quest->Goals.push_back(std::move(goal));
    chain.quests.push_back(std::move(quest));
    QuestManager* manager = platform::GameObject::Create("Quests")->AddComponent<QuestManager>();
    manager->AddQuestChain(chain);
    for (int i = 0; i < 100; ++i)
        EventManager::Raise(GameEvents::ENEMY_KILLED);
    benchsupport::AllocScope allocs;
    for (auto _ : state) {
        EventManager::Raise(GameEvents::ENEMY_KILLED);
        fx.engine.Frame(1.0f / 60); // the save store's writer takes each count at the frame's end
    }
    const double mallocs = static_cast<double>(allocs.Mallocs()); // before the counters map allocates
    state.counters["allocs"] = static_cast<double>(allocs.Count()) / static_cast<double>(state.iterations());
    state.counters["mallocs"] = mallocs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BusRaiseCountedByAGoal)->Iterations(50000); // fewer than the goal's 200000

} // namespace

BENCHMARK_MAIN();
