/*
 * Gives game code a handle on one crowd agent while the Navigation service does the path work.
 * OnEnable registers with the current service and OnDisable lets go of it; in between, requests
 * are forwarded, and path queries read the crowd's target state through the slot and index.
 */
#include "platform/nav/NavMeshAgent.h"

#include "NavInternal.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/nav/Navigation.h"

namespace platform {

NavMeshAgent::NavMeshAgent() = default;
NavMeshAgent::~NavMeshAgent() = default;

void NavMeshAgent::OnEnable()
{
    _nav = Navigation::Current();
    if (!_nav) {
        Log::Warning("NavMeshAgent '{}': no navigation service is installed", gameObject().name());
        return;
    }
    _nav->AgentEnabled(*this);
}

void NavMeshAgent::OnDisable()
{
    if (_nav)
        _nav->AgentDisabled(*this);
    _nav = nullptr;
}

bool NavMeshAgent::SetDestination(const Vector3& target)
{
    if (!_nav) {
        Log::Warning("NavMeshAgent '{}': SetDestination on a disabled agent", gameObject().name());
        return false;
    }
    return _nav->AgentDestination(*this, target);
}

bool NavMeshAgent::hasPath() const
{
    // A queued request has not started yet, so no path is reported whatever target state the crowd
    // holds.
    if (!_slot || !_hasDestination || _queued)
        return false;
    return _slot->crowd->getAgent(_crowdIndex)->targetState == DT_CROWDAGENT_TARGET_VALID;
}

bool NavMeshAgent::pathPending() const
{
    if (!_slot || !_hasDestination)
        return false;
    // While `_slot` is set, its crowd must exist and `_crowdIndex` must be valid; neither is
    // checked here.
    const unsigned char state = _slot->crowd->getAgent(_crowdIndex)->targetState;
    return _queued || state == DT_CROWDAGENT_TARGET_REQUESTING ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE || state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavMeshAgent::Warp(const Vector3& position)
{
    if (!_nav) {
        Log::Warning("NavMeshAgent '{}': Warp on a disabled agent", gameObject().name());
        return false;
    }
    return _nav->AgentWarp(*this, position);
}

void NavMeshAgent::ResetPath()
{
    if (_nav)
        _nav->AgentResetPath(*this);
    // Runs even without a service, so a disabled agent also forgets its destination.
    _hasDestination = false;
    _destination = _simulatedPosition;
    _remainingDistance = 0.0f;
}

NavMeshSurface* NavMeshAgent::surface() const
{
    return _slot ? _slot->surface : nullptr;
}

} // namespace platform
