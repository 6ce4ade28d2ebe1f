#pragma once
// A small world for enemy tests: engine services, a stand-in for the game's list of live enemies, a
// stand-in player, and brains built in code from recording states. It stands on the ai folder alone.

#include "ai/AIBrains.h"
#include "ai/AICharacter.h"
#include "ai/IEnemyRegistry.h"
#include "ai/PlayerQuery.h"
#include "platform/app/EngineServices.h"
#include "platform/core/GameObject.h"
#include "platform/nav/NavMeshAgent.h"
#include "support/EngineFixture.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace aitest {

inline game::PlayerView g_player;
inline bool g_hasPlayer = true;

inline bool StandInPlayer(game::PlayerView& out)
{
    out = g_player;
    return g_hasPlayer;
}

/// A state that records its calls and answers its entry rule as told.
class RecordingState final : public game::State {
public:
    testsupport::Recorder* rec = nullptr;
    bool answer = false;         ///< what ChekRules returns
    bool completeOnTick = false; ///< UpdateState sets IsComplete
    int asks = 0;
    int ticks = 0;

    std::unique_ptr<State> Clone() const override { return std::make_unique<RecordingState>(*this); }
    const char* TypeName() const override { return "RecordingState"; }
    bool ChekRules() override
    {
        ++asks;
        Log("ask");
        return answer;
    }
    void ExecuteState() override { Log("enter"); }
    void UpdateState() override
    {
        ++ticks;
        Log("tick");
        if (completeOnTick)
            _isComplete = true;
    }
    void ExitState() override
    {
        Log("exit");
        _isComplete = false;
    }

private:
    void Log(const char* what)
    {
        if (rec)
            rec->Add(name + ":" + what);
    }
};

/// The smallest enemy: records attacks, takes hits as plain hit-point loss.
class TestCharacter final : public game::AICharacter {
public:
    testsupport::Recorder* rec = nullptr;
    void Attack() override
    {
        if (rec)
            rec->Add("Attack");
    }
    void StopAttack() override
    {
        if (rec)
            rec->Add("StopAttack");
    }
    platform::GameObject& SceneObject() override { return gameObject(); }
    float Height() const override { return 1.0f; }
    void OnTargeted(game::ITargetable*) override {}
    void OnUntargeted(game::ITargetable*) override {}
    void GetHit(game::Weapon*, const platform::Vector3&, float) override {}
};

/// One brain state for BrainBuilder: a shared state, its conditions and its own navigation (or none).
struct StateEntry {
    std::shared_ptr<const game::State> state;
    std::vector<std::pair<int, bool>> conditions; ///< (stateId, hasExit) in order
    std::shared_ptr<const game::AgentProperties> properties;
};

inline std::shared_ptr<const game::AgentProperties> MakeProperties(std::string name, float speed)
{
    auto p = std::make_shared<game::AgentProperties>();
    p->name = std::move(name);
    p->speed = speed;
    return p;
}

inline std::shared_ptr<const game::AIBrains> MakeBrain(std::vector<StateEntry> entries, int defaultState = 0)
{
    auto brain = std::make_shared<game::AIBrains>();
    brain->name = "Test";
    brain->defaultAgentProperties = MakeProperties("Default", 1.0f);
    brain->defaultStateId = defaultState;
    for (StateEntry& s : entries) {
        game::Transition t;
        t.state = s.state;
        t.agentProperties = s.properties;
        for (auto [id, exit] : s.conditions) {
            game::TransitionCondition c;
            c.stateId = id;
            c.hasExit = exit;
            t.transitions.push_back(c);
        }
        brain->transitions.push_back(std::move(t));
    }
    brain->RefreshNames();
    return brain;
}

inline std::shared_ptr<RecordingState> Recording(std::string name, testsupport::Recorder* rec,
                                                 bool answer = false)
{
    auto s = std::make_shared<RecordingState>();
    s->name = std::move(name);
    s->rec = rec;
    s->answer = answer;
    return s;
}

/// The game's list of live enemies, as a stand-in for the game controller: registration order, no door.
class EnemyList final : public game::IEnemyRegistry {
public:
    void AddEnemy(game::AICharacter* enemy) override { _enemies.push_back(enemy); }
    void RemoveEnemy(game::AICharacter* enemy) override
    {
        if (auto it = std::find(_enemies.begin(), _enemies.end(), enemy); it != _enemies.end())
            _enemies.erase(it);
    }
    /// No enemy table: the models' own numbers stand.
    const game::EnemyConfig::EnemyValues* CurrentEnemyValues() const override { return nullptr; }
    const std::vector<game::AICharacter*>& Enemies() const { return _enemies; }

private:
    std::vector<game::AICharacter*> _enemies;
};

class AiFixture : public testsupport::EngineFixture {
protected:
    AiFixture()
    {
        std::string error;
        EXPECT_TRUE(platform::InstallEngineServices(engine, {}, error)) << error;
        // The enemy list is all of the game the enemies meet.
        game::IEnemyRegistry::Install(&enemies);
        g_player = game::PlayerView{};
        g_hasPlayer = true;
        game::SetPlayerSource(&StandInPlayer);
    }
    ~AiFixture() override
    {
        game::SetPlayerSource(nullptr);
        game::IEnemyRegistry::Install(nullptr);
    }

    /// An enemy of class T at `position` with `brain`; its start-up runs on the next frame.
    template <class T = TestCharacter>
    T* MakeEnemy(std::shared_ptr<const game::AIBrains> brain,
                 platform::Vector3 position = platform::Vector3(0.0f))
    {
        platform::GameObject* go = platform::GameObject::Create("Enemy");
        go->transform().SetPosition(position);
        go->AddComponent<platform::NavMeshAgent>();
        T* enemy = go->AddComponent<T>();
        enemy->aIBrains = std::move(brain);
        if constexpr (std::is_same_v<T, TestCharacter>)
            enemy->rec = &rec;
        return enemy;
    }

    template <class S> S& Clone(game::AICharacter& c, int index)
    {
        return *static_cast<S*>(c.InitializedTransitions()[index].get());
    }

    EnemyList enemies;
};

} // namespace aitest
