#pragma once
// Enemy AI: the character every enemy is, driven by a data-defined brain whose states it clones, and the
// types through which the rest of the game sees enemies. It reaches the flow, player and UI only through
// GameController::instance and their public operations.

#include "ai/AIBrains.h"
#include "ai/State.h"
#include "combat/ITargetable.h"
#include "economy/PickupContainer.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/math/Math.h"

#include <memory>
#include <vector>

namespace platform {
class NavMeshAgent;
class Transform;
} // namespace platform

namespace game {

class IHpBar;

/// A target a character pays attention to (kept for designers; nothing fills it yet).
struct TargetData {
    ITargetable* target = nullptr;
    float attentionPoints = 0.0f;
};

/// The base of every enemy: a navigation agent driven by a brain of cloned states, with hit points, a
/// health bar and loot. Registers with the game controller at start-up and unregisters when it dies.
class AICharacter : public platform::Component, public ITargetable {
public:
    enum class HpBarType : int32_t { None = 0, Player = 1, NPC = 2, Boss = 3 };
    enum class UpdateType : int32_t { Mono = 0, UpdateManager = 1 };

    /// Raised by nothing yet; check-point states listen to it.
    platform::Event<> OnGetDamageEvent;
    /// The navigation agent on the same object; fetched at start-up.
    platform::NavMeshAgent* Agent = nullptr;

    UpdateType updateType = UpdateType::Mono;   ///< Mono: the character ticks its own brain each frame
    std::shared_ptr<const AIBrains> aIBrains;   ///< the brain (required before start-up)
    float rotateSpeed = 5.0f;                   ///< [Units: 1/s] [Limit: >= 0] turn-rate factor
    TargetType targetType = TargetType::Toilet; ///< returned by type()
    std::vector<TargetData> targetList;         ///< unused by the brain
    platform::Vector2 damage{10.0f, 10.0f};     ///< (min, max) hit points of one strike on the player
    PickupContainer loot;                       ///< dropped on death, slot by slot
    float lootRadius = 1.0f;                    ///< [Units: m] scatter radius of dropped pickups
    HpBarType hpBarType = HpBarType::NPC;       ///< only NPC gets a world health bar
    float maxHp = 100.0f;                       ///< [Limit: > 0] replaced from the enemy table
    platform::Transform* hpBarTarget = nullptr; ///< anchor of the health bar and damage numbers

    platform::Transform* Target() const { return _currTarget; } ///< unused by the brain
    void SetTarget(platform::Transform* target) { _currTarget = target; }

    TargetType type() const override { return targetType; }
    float CurrHp() const override { return _currHp; }
    void SetCurrHp(float hp) { _currHp = hp; }
    bool IsDead() const { return _currHp <= 0.0f; }
    bool IsInitialized() const { return _isInitialized; }

    /// One tick of the brain: the active state's UpdateState, then the transition check. Nothing before
    /// start-up or once dead.
    void UpdateTick();
    /// Leaves the active state (if any) and enters the one at `transitionId`, then applies its navigation.
    void SetState(int32_t transitionId);
    /// Evaluates the active state's conditions in order; the first that passes its gate and whose
    /// candidate's entry rule holds fires. At most one SetState per call.
    void StatesChekRules();
    /// Clones the brain's states for this character and initialises them.
    void InitializeTransitions();
    /// Applies `newProperties` to the agent, or the brain's default when null.
    void SetAgentProperties(const AgentProperties* newProperties);
    /// Turns (about the vertical only) toward the agent's destination; see RotateToPoint.
    void RotateToDestination();
    /// Turns toward `point` about the vertical: forward += (d - forward) * clamp(dt * rotateSpeed, 0, 1)
    /// with d the unnormalised flat offset; nothing when d is 0.01 m or shorter.
    void RotateToPoint(const platform::Vector3& point);
    /// Sends the agent to (targetPosition.x, own y, targetPosition.z).
    void MovePosition(const platform::Vector3& targetPosition);
    /// This character's health bar (taken from the canvas on first use and drawn above the others), or
    /// null when hpBarType is not NPC or there is no canvas.
    IHpBar* GetHpBar(ITargetable* target);
    /// Returns the bar to the pool (showing 0) and forgets it; nothing without a bar.
    void RemoveHpBar();

    /// Index of the active state, -1 before the first SetState.
    int32_t ActiveStateId() const { return _activeStateId; }
    /// The active clone, or null.
    State* ActiveState() const;
    /// This character's clones, same indices as the brain's transitions.
    const std::vector<std::unique_ptr<State>>& InitializedTransitions() const
    {
        return _initializedTransitions;
    }

    /// Common death: sound, agent off, loot drop started, unregistered. Enemies extend it.
    virtual void Death();
    /// Raises the attack; called by attack states.
    virtual void Attack() = 0;
    /// Ends the attack; called by attack states.
    virtual void StopAttack() = 0;

protected:
    /// The start-up step: agent, hit points, state clones, default state, registration. Enemies extend it
    /// by calling it first.
    void Start() override;
    /// Ticks the brain when updateType is Mono.
    void Update() override;

    /// Drops the loot one pickup at a time, 0.05-0.1 s apart; runs to its first wait inside Death.
    platform::Routine PickupDrop();

    float _moveSpeedAnimation = 1.0f; ///< unused
    float _currHp = 0.0f;
    IHpBar* _currHpBar = nullptr;
    bool _isInitialized = false;

private:
    platform::Transform* _currTarget = nullptr;
    std::vector<std::unique_ptr<State>> _initializedTransitions;
    int32_t _activeStateId = -1;
};

} // namespace game
