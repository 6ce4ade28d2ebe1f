/*
 * Runs one character from a shared, read-only brain. Start clones the brain's states, and the
 * clones keep the brain's order, so one index serves both the clone and its conditions and
 * navigation settings. Each tick updates the active state and then tests its outgoing conditions,
 * which may switch to another state through SetState. The class also turns and steers the
 * character, borrows a health bar on demand, and on death leaves the registry and drops its loot
 * over time.
 */
#include "ai/AICharacter.h"

#include "session/EventConstants.h"
#include "session/EventManager.h"
#include "session/IGameSession.h"

#include "ai/IEnemyRegistry.h"
#include "ai/IEnemyViews.h"
#include "combat/IHpBar.h"
#include "economy/Pickup.h"
#include "platform/audio/AudioManager.h"
#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/pool/ObjectPool.h"

namespace game {

// Null when the index lies outside the clones. SetState and StatesChekRules test for that;
// UpdateTick does not and relies on _isInitialized instead.
State* AICharacter::ActiveState() const
{
    if (_activeStateId < 0 || _activeStateId >= static_cast<int32_t>(_initializedTransitions.size()))
        return nullptr;
    return _initializedTransitions[_activeStateId].get();
}

// The order matters: SetState needs the clones and writes navigation settings to the agent, so
// both must exist first. Ticks are ignored until _isInitialized is set, and the character is
// registered only once it is ready to run.
void AICharacter::Start()
{
    FP_ASSERT(aIBrains != nullptr, "an AICharacter needs a brain before its first frame");
    Agent = GetComponent<platform::NavMeshAgent>();
    FP_ASSERT(Agent != nullptr, "an AICharacter needs a NavMeshAgent on its own object");
    Agent->avoidancePriority = platform::Random::Range(0, 100);
    _currHp = maxHp;
    InitializeTransitions();
    SetState(aIBrains->DefaultStateId());
    _isInitialized = true;
    if (IEnemyRegistry* registry = IEnemyRegistry::Current())
        registry->AddEnemy(this);
}

void AICharacter::Update()
{
    // With any other updateType this does nothing, and UpdateTick has to be called from elsewhere.
    if (updateType == UpdateType::Mono)
        UpdateTick();
}

void AICharacter::InitializeTransitions()
{
    const auto& transitions = aIBrains->Transitions();
    _initializedTransitions.clear();
    _initializedTransitions.reserve(transitions.size());
    for (const Transition& t : transitions) {
        std::unique_ptr<State> clone = t.GetState().Clone();
        clone->name = t.GetState().name;
        // Room for the active marker, so that state changes never reallocate the name.
        clone->name.reserve(clone->name.size() + 2);
        clone->Initialize(this);
        _initializedTransitions.push_back(std::move(clone));
    }
}

// Leaves the old state before entering the new one. Entering the state that is already active is
// allowed and runs both its exit and its start again.
void AICharacter::SetState(int32_t transitionId)
{
    FP_ASSERT(transitionId >= 0 && transitionId < static_cast<int32_t>(_initializedTransitions.size()),
              "a brain condition points past the brain's states");
    if (State* active = ActiveState()) {
        active->ExitState();
        // Strips the "- " marker added on entry, so "- Rest" becomes "Rest" again. The length 2
        // has to match the marker inserted below and the room reserved in InitializeTransitions.
        active->name.erase(0, 2);
    }
    _activeStateId = transitionId;
    State* next = _initializedTransitions[transitionId].get();
    next->ExecuteState();
    next->name.insert(0, "- ");
    // Applied after ExecuteState, so the speeds and stopping distance from the brain replace any
    // that the state wrote to the agent while starting.
    SetAgentProperties(aIBrains->Transitions()[transitionId].GetAgentProperties());
}

void AICharacter::UpdateTick()
{
    if (!_isInitialized || _currHp <= 0.0f)
        return;
    ActiveState()->UpdateState();
    // Conditions are tested after the update, so a state that completes in this tick can also be
    // left in it.
    StatesChekRules();
}

// A condition fires on the ChekRules of the state it points to, not of the active one. At most one
// switch happens per call; the return is needed because the list being walked belongs to the state
// just left.
void AICharacter::StatesChekRules()
{
    State* active = ActiveState();
    if (!active)
        return;
    for (const TransitionCondition& c : aIBrains->Transitions()[_activeStateId].Transitions()) {
        if (c.HasExit() && !active->IsComplete())
            continue;
        if (_initializedTransitions[c.StateId()]->ChekRules()) {
            SetState(c.StateId());
            return;
        }
    }
}

void AICharacter::SetAgentProperties(const AgentProperties* newProperties)
{
    // A state without settings gets the brain's default, so the values of the previous state do
    // not linger.
    const AgentProperties& p = newProperties ? *newProperties : aIBrains->DefaultAgentProperties();
    if (Agent)
        p.ApplyProperties(*Agent);
}

void AICharacter::RotateToDestination()
{
    if (Agent)
        RotateToPoint(Agent->destination());
}

// Turns on the ground plane only, as the height difference is dropped. The offset is not
// normalized, so distant points turn the character faster: facing (0, 0, 1) with k = 0.1, a point
// 4 m to the side gives (0.4, 0, 0.9), about 24 degrees, while one at 1 m gives about 6.
void AICharacter::RotateToPoint(const platform::Vector3& point)
{
    platform::Transform& t = transform();
    const platform::Vector3 pos = t.position();
    const platform::Vector3 d(point.x - pos.x, 0.0f, point.z - pos.z);
    if (platform::Magnitude(d) <= 0.01f)
        return;
    // Clamped so that a long frame ends at the target direction instead of swinging past it.
    const float k = platform::Clamp(platform::Time::deltaTime() * rotateSpeed, 0.0f, 1.0f);
    const platform::Vector3 fwd = t.forward();
    const platform::Vector3 next = fwd + (d - fwd) * k;
    // A point directly behind can cancel the forward vector: (0, 0, 1) and (0, 0, -1) with k = 0.5
    // give zero, which has no direction, so the facing is kept for this frame.
    if (platform::SqrMagnitude(next) > 1e-12f)
        t.SetForward(platform::Normalized(next));
}

void AICharacter::MovePosition(const platform::Vector3& targetPosition)
{
    if (Agent && Agent->enabled())
        Agent->SetDestination(
            platform::Vector3(targetPosition.x, transform().position().y, targetPosition.z));
}

IHpBar* AICharacter::GetHpBar(ITargetable* target)
{
    (void)target;
    if (hpBarType != HpBarType::NPC)
        return nullptr;
    if (!_currHpBar) {
        if (IEnemyViews* views = IEnemyViews::Current())
            _currHpBar = views->InitializeWorldHpBar(this);
        // A failed creation is not remembered, so the next call tries again.
        if (!_currHpBar)
            return nullptr;
        _currHpBar->SetTarget(hpBarTarget, 0.0f);
    }
    _currHpBar->BarObject().transform().SetAsLastSibling();
    return _currHpBar;
}

void AICharacter::RemoveHpBar()
{
    if (!_currHpBar)
        return;
    platform::Pool::Despawn(&_currHpBar->BarObject());
    _currHpBar->UpdateBar(0.0f, 0.0f, 0.0f);
    // Clearing the pointer makes a repeated call do nothing and lets GetHpBar request a new bar.
    _currHpBar = nullptr;
}

void AICharacter::Death()
{
    if (auto* audio = platform::AudioManager::Current())
        audio->PlaySound("Death", "Enemy", 1.0f, 0.0f);
    if (Agent)
        Agent->SetEnabled(false);
    StartCoroutine(PickupDrop());
    if (IEnemyRegistry* registry = IEnemyRegistry::Current())
        registry->RemoveEnemy(this);
    // Raised after the registry call, so listeners run once this enemy has been asked to be
    // removed.
    EventManager::Raise(GameEvents::ENEMY_KILLED);
}

platform::Routine AICharacter::PickupDrop()
{
    for (const PickupSlot& slot : loot.Pickups()) {
        const auto [countMin, countMax] = slot.Count();
        // The + 1 makes the upper count reachable: a slot of 1 to 3 calls Range(1, 4).
        const int n = platform::Random::Range(countMin, countMax + 1);
        for (int i = 0; i < n; ++i) {
            if (slot.Pickup()) {
                // Looked up for each pickup because the session may change while the coroutine
                // waits.
                const IGameSession* session = IGameSession::Current();
                platform::Transform* parent = session ? session->TransientParent() : nullptr;
                platform::GameObject* obj =
                    platform::Pool::Spawn(*slot.Pickup(), transform().position(),
                                          platform::Quaternion(1.0f, 0.0f, 0.0f, 0.0f), parent);
                if (Pickup* p = obj->GetComponent<Pickup>())
                    p->Drop(transform().position(), lootRadius);
            }
            // Spreads the drops out: four pickups take between 0.2 and 0.4 seconds, and a slot
            // without a pickup still waits.
            co_await platform::WaitForSeconds(platform::Random::Range(0.05f, 0.1f));
        }
    }
}

} // namespace game
