#pragma once
// Stand-ins for the running game as the folders below the flow see it: a session (state, transient parent,
// the character, its death and the part advance) and a character that records what is asked of it. They
// stand on the session folder only, so the items, combat and any higher folder's tests may use them.

#include "session/IGameSession.h"
#include "session/IPlayerCharacter.h"

#include "platform/core/GameObject.h"

#include <vector>

namespace testsupport {

/// A character standing on its own scene object: alive until hit for its hit points, recording each blow.
class StandInPlayer final : public game::IPlayerCharacter {
public:
    explicit StandInPlayer(float hp = 100.0f) : hp(hp) {}

    platform::Transform& CharacterTransform() override { return object->transform(); }
    bool IsDead() const override { return hp <= 0.0f; }
    void ShowAnimation() override { ++recoils; }
    void GetHit(float damage, platform::Vector3) override
    {
        hp -= damage;
        hits.push_back(damage);
    }

    platform::GameObject* object = platform::GameObject::Create("Player");
    float hp;                ///< hit points left
    int recoils = 0;         ///< ShowAnimation calls (one per shot fired)
    std::vector<float> hits; ///< each blow's damage, in order
};

/// A session installed for its lifetime: the state it is given, a transient container and the character.
class StandInSession final : public game::IGameSession {
public:
    StandInSession() { game::IGameSession::Install(this); }
    ~StandInSession() { game::IGameSession::Install(nullptr); }
    StandInSession(const StandInSession&) = delete;
    StandInSession& operator=(const StandInSession&) = delete;

    game::GameState CurrentGameState() const override { return state; }
    platform::Transform* TransientParent() const override { return transientParent; }
    game::IPlayerCharacter* Player() const override { return player; }
    void OnDead() override { ++deathReports; }
    void GoNextPart() override { ++partsAdvanced; }

    /// Changes the state and raises OnChangedGameState, as the game controller does.
    void ChangeState(game::GameState next)
    {
        state = next;
        OnChangedGameState.Raise(next);
    }

    game::GameState state = game::GameState::Game;
    platform::Transform* transientParent = &platform::GameObject::Create("Transient")->transform();
    game::IPlayerCharacter* player = nullptr;
    int deathReports = 0;
    int partsAdvanced = 0;
};

} // namespace testsupport
