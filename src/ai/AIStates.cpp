/*
 * Runs the concrete behaviours of an enemy's brain: ChekRules decides whether a state may be
 * entered, ExecuteState sets it up, UpdateState advances it each tick and ExitState readies it for
 * the next entry. States act only through their character, turning it, sending its agent somewhere
 * or starting and stopping its attack. Several raise _isComplete when their work is done and clear
 * it on exit, because the same clone is entered again later. Some rules keep time or history of
 * their own, so how often ChekRules is asked affects when they hold.
 */
#include "ai/AIStates.h"

#include "ai/AICharacter.h"
#include "ai/PlayerQuery.h"
#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/math/Rotation.h"
#include "platform/nav/NavMeshAgent.h"

#include <cmath>

namespace game {

namespace {

// Without an agent this is false, so a state that waits for arrival before counting down never
// completes.
bool Arrived(const AICharacter& c)
{
    const platform::NavMeshAgent* agent = c.Agent;
    return agent && agent->remainingDistance() < agent->stoppingDistance + 0.001f;
}

} // namespace

// ---- StateAttack ------------------------------------------------------------------------------------

bool StateAttack::PlayerIsVisible() const
{
    PlayerView player;
    if (!FindPlayer(player) || player.isDead)
        return false;
    return platform::Distance(_character->transform().position(), player.position) < attackRange;
}

void StateAttack::ExecuteState()
{
    _attackTimer = attackDuration;
    _character->Attack();
}

// Range is not checked again once the attack has begun: a player who steps away is still faced,
// and the timer runs to its end even when no player is found.
void StateAttack::UpdateState()
{
    PlayerView player;
    if (FindPlayer(player))
        _character->RotateToPoint(player.position);
    _attackTimer -= platform::Time::deltaTime();
    if (_attackTimer <= 0.0f)
        _isComplete = true;
}

void StateAttack::ExitState()
{
    _isComplete = false;
    _character->StopAttack();
}

// ---- StateChase -------------------------------------------------------------------------------------

void StateChase::UpdateState()
{
    if (!Arrived(*_character))
        return;
    _waitTimer -= platform::Time::deltaTime();
    if (_waitTimer <= 0.0f)
        _isComplete = true;
}

// ---- StateChaseHoldTarget ---------------------------------------------------------------------------

void StateChaseHoldTarget::Initialize(AICharacter* enemy)
{
    State::Initialize(enemy);
    timer = timeToChase;
}

// Asking has a side effect: each call spends one frame's time, so the countdown stands still in
// frames when the rule is not asked. With timeToChase at 1 s and 0.02 s frames, it takes about 50
// calls to hold.
bool StateChaseHoldTarget::ChekRules()
{
    timer -= platform::Time::deltaTime();
    return timer <= 0.0f;
}

void StateChaseHoldTarget::UpdateState()
{
    timer += platform::Time::deltaTime();
    if (timer >= chaseTime)
        _isComplete = true;
}

void StateChaseHoldTarget::ExitState()
{
    // The one timer serves both phases, so it must go back from the count-up to the full asking
    // time here; otherwise the next countdown would start from about chaseTime.
    timer = timeToChase;
    _isComplete = false;
}

// ---- StateChekPoint ---------------------------------------------------------------------------------

std::unique_ptr<State> StateChekPoint::Clone() const
{
    return std::make_unique<StateChekPoint>(*this);
}

void StateChekPoint::Initialize(AICharacter* enemy)
{
    State::Initialize(enemy);
    // The subscription is bound to this object's address, so it belongs to the character's own
    // clone and not to the brain's shared state.
    enemy->OnGetDamageEvent.Add(this, &StateChekPoint::GetDamageTrigger);
}

void StateChekPoint::SetTriggered(const platform::Vector3& pointPosition)
{
    _targetPosition = pointPosition;
    _isTriggerred = true;
}

void StateChekPoint::ExecuteState()
{
    // Disarmed on entry so that one trigger gives one walk. A SetTriggered during the walk arms
    // the rule again for a later entry but does not redirect the agent now.
    _isTriggerred = false;
    _character->MovePosition(_targetPosition);
    _waitTimer = waitAfterReachPosition;
}

void StateChekPoint::UpdateState()
{
    if (!Arrived(*_character))
        return;
    _waitTimer -= platform::Time::deltaTime();
    if (_waitTimer <= 0.0f)
        _isComplete = true;
}

// ---- StateDie ---------------------------------------------------------------------------------------

bool StateDie::ChekRules()
{
    return _character->CurrHp() <= 0.0f;
}

void StateDie::ExecuteState()
{
    if (_character->Agent)
        _character->Agent->isStopped = true;
}

// ---- StateMoveFwd -----------------------------------------------------------------------------------

bool StateMoveFwd::ChekRules()
{
    _delayTimer += platform::Time::deltaTime();
    return _delayTimer >= moveDelay;
}

void StateMoveFwd::UpdateState()
{
    // The goal is renewed each tick one metre ahead of the current position, so it keeps moving
    // away; the direction is the world axis, whatever way the character faces.
    _character->MovePosition(_character->transform().position() + platform::Vector3(0.0f, 0.0f, 1.0f));
}

// ---- StatePatrol ------------------------------------------------------------------------------------

bool StatePatrol::ChekRules()
{
    return _character->CurrHp() > 0.0f;
}

int32_t StatePatrol::GetNearestPointId() const
{
    const platform::Vector3 pos = _character->transform().position();
    int32_t best = 0;
    float bestDistance = 0.0f;
    for (int32_t i = 0; i < static_cast<int32_t>(_currPatrolPoints.size()); ++i) {
        const float d = platform::Distance(pos, _currPatrolPoints[i]->position());
        // The first point always seeds the minimum, and the strict comparison keeps the lower
        // index on a tie.
        if (i == 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

int32_t StatePatrol::GetNextPointId()
{
    const int32_t n = static_cast<int32_t>(_currPatrolPoints.size());
    const int32_t c = _currPointId;
    // A single point must return early: ping-pong would step from 0 to 1, turn round and give
    // index -1.
    if (n <= 1)
        return c;
    switch (patrolType) {
    case PatrolType::Loop:
        return c + 1 == n ? 0 : c + 1;
    case PatrolType::PingPong: {
        const int32_t next = c + _pingPongDirection;
        // At either end the direction flips and the step is taken from the current point, so an
        // end is not visited twice running. With 3 points, at 2 going up, next is 3, the direction
        // becomes -1 and the result is 1.
        if (next == n || next == -1) {
            _pingPongDirection = -_pingPongDirection;
            return c + _pingPongDirection;
        }
        return next;
    }
    case PatrolType::Random:
        return platform::Random::Range(0, n);
    }
    return c;
}

void StatePatrol::SetAgentDestination()
{
    _character->MovePosition(_currPatrolPoints[_currPointId]->position());
}

void StatePatrol::ExecuteState()
{
    FP_ASSERT(!_currPatrolPoints.empty(), "a patrol needs at least one point before it is entered");
    // Each entry joins the route at the closest point instead of resuming the earlier one; the
    // ping-pong direction carries over.
    _currPointId = GetNearestPointId();
    _restTimer = restTime;
    SetAgentDestination();
}

void StatePatrol::UpdateState()
{
    if (!Arrived(*_character))
        return;
    platform::Transform* point = _currPatrolPoints[_currPointId];
    // While the facing differs the method returns early, so the rest countdown begins only after
    // the turn is finished.
    if (applyRotation && platform::Angle(_character->transform().rotation(), point->rotation()) > 0.01f) {
        _character->RotateToPoint(point->position() + point->forward());
        return;
    }
    _restTimer -= platform::Time::deltaTime();
    if (_restTimer <= 0.0f) {
        _currPointId = GetNextPointId();
        SetAgentDestination();
        _restTimer = restTime;
    }
}

// ---- StateStepRound -------------------------------------------------------------------------------

bool StateStepRound::ChekRules()
{
    const float now = platform::Time::time();
    PlayerView player;
    const bool inReach = FindPlayer(player) && !player.isDead &&
                         platform::Distance(_character->transform().position(), player.position) < reach;
    const float hp = _character->CurrHp();
    // Leaving reach, any change in hit points or the initial negative mark restarts the clock. It
    // stores a game time, not a sum of frames, so time also passes between calls: a mark at 10 s
    // with stallSeconds 6 holds from 16 s.
    if (!inReach || hp != _lastHp || _calmSince < 0.0f)
        _calmSince = now;
    _lastHp = hp;
    return now - _calmSince >= stallSeconds;
}

void StateStepRound::ExecuteState()
{
    PlayerView player;
    FindPlayer(player);
    const platform::Vector3 pos = _character->transform().position();
    // The flat offset from player to character, turned a quarter circle. With the player at (1, 0,
    // 0) and the character at (1, 0, 2) it is (-2, 0, 0), so at stepDistance 2.8 the candidates
    // have x -1.8 and 3.8, and the first is chosen.
    platform::Vector3 across(-(pos.z - player.position.z), 0.0f, pos.x - player.position.x);
    // When the two stand on the same spot there is no direction to normalise, so world x is used.
    if (platform::Magnitude(across) < 1e-4f)
        across = platform::Vector3(1.0f, 0.0f, 0.0f);
    across = platform::Normalized(across) * stepDistance;
    const platform::Vector3 a = player.position + across;
    const platform::Vector3 b = player.position - across;
    // Toward the middle of the road: the side walls and the cover along them are what wedge a fight.
    _target = std::abs(a.x) <= std::abs(b.x) ? a : b;
    _stepTimer = stepSeconds;
    _character->MovePosition(_target);
}

void StateStepRound::UpdateState()
{
    _stepTimer -= platform::Time::deltaTime();
    if (_stepTimer <= 0.0f || Arrived(*_character))
        _isComplete = true;
}

void StateStepRound::ExitState()
{
    _isComplete = false;
    // The step itself took time, so the clock restarts here; a full stallSeconds must pass before
    // the next one.
    _calmSince = platform::Time::time();
}

// ---- StateWait --------------------------------------------------------------------------------------

void StateWait::ExecuteState()
{
    _waitTimer = platform::Random::Range(waitDuration.x, waitDuration.y);
}

void StateWait::UpdateState()
{
    _waitTimer -= platform::Time::deltaTime();
    if (_waitTimer <= 0.0f)
        _isComplete = true;
}

// ---- PlayerStateAttack ------------------------------------------------------------------------------

void PlayerStateAttack::ExecuteState()
{
    // Halting keeps the character in place for the strike, while UpdateState still turns it toward
    // the agent's destination.
    if (_character->Agent)
        _character->Agent->isStopped = true;
    _attackTimer = attackDuration;
    _character->Attack();
}

void PlayerStateAttack::UpdateState()
{
    _character->RotateToDestination();
    _attackTimer -= platform::Time::deltaTime();
    if (_attackTimer <= 0.0f)
        _isComplete = true;
}

void PlayerStateAttack::ExitState()
{
    // Released here because the next state may only set a destination, which does not move a
    // stopped agent.
    if (_character->Agent)
        _character->Agent->isStopped = false;
    _isComplete = false;
    _character->StopAttack();
}

// ---- PlayerStateMoveToTarget ------------------------------------------------------------------------

void PlayerStateMoveToTarget::UpdateState()
{
    PlayerView player;
    // The destination follows the player tick by tick; if none is found, the agent carries on to
    // the last one and the state can still complete there.
    if (FindPlayer(player))
        _character->MovePosition(player.position);
    _character->RotateToDestination();
    if (Arrived(*_character))
        _isComplete = true;
}

} // namespace game
