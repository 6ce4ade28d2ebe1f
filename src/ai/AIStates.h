#pragma once
// The concrete brain states. Each is a value type cloned per character, so every timer here belongs to one
// character. "Arrived" means the agent's remaining distance is below its stopping distance + 0.001 m.

#include "ai/State.h"
#include "platform/math/Math.h"

#include <vector>

namespace platform {
class Transform;
}

namespace game {

/// Attacks the player while nearer than attackRange, turning to face it.
class StateAttack final : public State {
public:
    float attackRange = 1.5f;    ///< [Units: m] the player must be strictly nearer than this
    float attackDuration = 1.0f; ///< [Units: s] length of one attack

    /// The entry rule: the player is nearer than attackRange and alive.
    bool PlayerIsVisible() const;
    float AttackTimer() const { return _attackTimer; }

    std::unique_ptr<State> Clone() const override { return std::make_unique<StateAttack>(*this); }
    bool ChekRules() override { return PlayerIsVisible(); }
    void ExecuteState() override;
    void UpdateState() override;
    void ExitState() override;

private:
    float _attackTimer = 0.0f;
};

/// Breaks a stalemate: the player has stayed within reach for stallSeconds while this character lost no hit
/// points (its blows miss a player standing too close or behind cover, and the player cannot see it to
/// shoot). It then steps round to the side of the player nearer the middle of the road, stepDistance from
/// it, and completes on arrival or after stepSeconds. A fight in which either side is landing hits never
/// enters it.
class StateStepRound final : public State {
public:
    float reach = 3.4f;        ///< [Units: m] the player counts as within reach strictly nearer than this
    float stallSeconds = 6.0f; ///< [Units: s] unhurt with the player within reach this long
    float stepDistance = 2.8f; ///< [Units: m] from the player, across the line between the two
    float stepSeconds = 2.5f;  ///< [Units: s] the step gives up after this long
    platform::Vector3 StepTarget() const { return _target; }

    std::unique_ptr<State> Clone() const override { return std::make_unique<StateStepRound>(*this); }
    /// Asked every frame the character chases; tracks its hit points and whether the player is within reach.
    bool ChekRules() override;
    void ExecuteState() override;
    void UpdateState() override;
    void ExitState() override;

private:
    float _calmSince = -1.0f; ///< [Units: s] game time since which nothing has changed the stalemate
    float _lastHp = -1.0f;    ///< hit points at the last check
    float _stepTimer = 0.0f;
    platform::Vector3 _target{0.0f};
};

/// Waits at its destination; reached only as a default state (its rule never holds).
class StateChase final : public State {
public:
    float distanceForChase = 5.0f;       ///< [Units: m] unused
    float waitAfterReachPosition = 1.0f; ///< [Units: s] unused
    float _waitTimer = 0.0f;             ///< [Units: s] counted down after arrival; starts from data

    std::unique_ptr<State> Clone() const override { return std::make_unique<StateChase>(*this); }
    bool ChekRules() override { return false; }
    void ExecuteState() override {}
    void UpdateState() override;
    void ExitState() override { _isComplete = false; }
};

/// Becomes enterable after being asked for timeToChase seconds, then stays chaseTime seconds.
class StateChaseHoldTarget final : public State {
public:
    float timeToChase = 1.0f; ///< [Units: s] asking time before the rule holds
    float chaseTime = 2.0f;   ///< [Units: s] time in the state before it completes
    float timer = 0.0f;       ///< [Units: s] runtime countdown (asking) / count-up (active)

    std::unique_ptr<State> Clone() const override { return std::make_unique<StateChaseHoldTarget>(*this); }
    void Initialize(AICharacter* enemy) override;
    bool ChekRules() override;
    void ExecuteState() override { timer = 0.0f; }
    void UpdateState() override;
    void ExitState() override;
};

/// Walks to a check point given by SetTriggered and waits there.
class StateChekPoint final : public State {
public:
    float waitAfterReachPosition = 1.0f; ///< [Units: s] wait after arriving

    /// Gives the state a check point (world position) and arms its entry rule.
    void SetTriggered(const platform::Vector3& pointPosition);
    /// Damage handler; does nothing.
    void GetDamageTrigger() {}

    std::unique_ptr<State> Clone() const override;
    void Initialize(AICharacter* enemy) override;
    bool ChekRules() override { return _isTriggerred; }
    void ExecuteState() override;
    void UpdateState() override;
    void ExitState() override { _isComplete = false; }

private:
    float _waitTimer = 0.0f;
    bool _isTriggerred = false;
    platform::Vector3 _targetPosition{0.0f};
};

/// Stops the agent; its rule (hit points <= 0) never holds while the brain ticks.
class StateDie final : public State {
public:
    std::unique_ptr<State> Clone() const override { return std::make_unique<StateDie>(*this); }
    bool ChekRules() override;
    void ExecuteState() override;
    void UpdateState() override {}
    void ExitState() override {}
};

/// Walks along world +z for ever, enterable once asked for moveDelay seconds in total.
class StateMoveFwd final : public State {
public:
    float moveDelay = 0.0f; ///< [Units: s] asking time before the rule holds (never reset)

    std::unique_ptr<State> Clone() const override { return std::make_unique<StateMoveFwd>(*this); }
    bool ChekRules() override;
    void ExecuteState() override {}
    void UpdateState() override;
    void ExitState() override { _isComplete = false; }

private:
    float _delayTimer = 0.0f;
};

/// Walks between patrol points, resting at each.
class StatePatrol final : public State {
public:
    enum class PatrolType : int32_t { Loop = 0, PingPong = 1, Random = 2 };

    PatrolType patrolType = PatrolType::Loop;
    float restTime = 1.0f;                               ///< [Units: s] rest at each point
    bool applyRotation = false;                          ///< turn to the point's facing before resting
    std::vector<platform::Transform*> _currPatrolPoints; ///< the points (at least one before entry)

    int32_t GetNearestPointId() const;
    int32_t GetNextPointId();
    void SetAgentDestination();
    int32_t CurrPointId() const { return _currPointId; }

    std::unique_ptr<State> Clone() const override { return std::make_unique<StatePatrol>(*this); }
    bool ChekRules() override;
    void ExecuteState() override;
    void UpdateState() override;
    void ExitState() override {}

private:
    int32_t _currPointId = 0;
    float _restTimer = 0.0f;
    int32_t _pingPongDirection = 1;
};

/// Waits a random time in waitDuration; always enterable.
class StateWait final : public State {
public:
    platform::Vector2 waitDuration{1.0f, 1.0f}; ///< [Units: s] (min, max) of the wait

    float WaitTimer() const { return _waitTimer; }

    std::unique_ptr<State> Clone() const override { return std::make_unique<StateWait>(*this); }
    bool ChekRules() override { return true; }
    void ExecuteState() override;
    void UpdateState() override;
    void ExitState() override { _isComplete = false; }

private:
    float _waitTimer = 0.0f;
};

/// Stops the agent and attacks toward its destination; reached only as a default state.
class PlayerStateAttack final : public State {
public:
    float attackDuration = 1.0f; ///< [Units: s] length of one attack

    std::unique_ptr<State> Clone() const override { return std::make_unique<PlayerStateAttack>(*this); }
    bool ChekRules() override { return false; }
    void ExecuteState() override;
    void UpdateState() override;
    void ExitState() override;

private:
    float _attackTimer = 0.0f;
};

/// Walks up to the player; completes on arrival. Always enterable.
class PlayerStateMoveToTarget final : public State {
public:
    std::unique_ptr<State> Clone() const override { return std::make_unique<PlayerStateMoveToTarget>(*this); }
    bool ChekRules() override { return true; }
    void ExecuteState() override {}
    void UpdateState() override;
    void ExitState() override { _isComplete = false; }
};

} // namespace game
