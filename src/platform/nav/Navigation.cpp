#include "platform/nav/Navigation.h"

#include "NavInternal.h"
#include "NavMemory.h"

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/math/Rotation.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSurface.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>

namespace platform {

using navdetail::CrowdSlot;

namespace {

// Query node pool for snapping and sliding path ends: both are local searches.
constexpr int kQueryNodes = 512;
// A slid path end that lands within this of where it was asked (in x/z) counts as reaching it.
constexpr float kSlideTolerance = 0.05f;
// [Units: s] before a path that failed is asked for again.
constexpr float kRetryDelay = 0.5f;
// [Units: m] an agent with a smaller stopping distance this close to its path's end is put on it: the
// crowd's steering creeps over the last centimetres, and avoidance sampling stalls at such low speeds.
constexpr float kArriveDistance = 0.05f;
// Squared distance [m²] a transform may drift from where the agent put it before it counts as moved.
constexpr float kMovedSqr = 1e-6f;

float Distance2D(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

Vector3 ToVec(const float* v)
{
    return Vector3(v[0], v[1], v[2]);
}

bool InExpandedBox(const Vector3& p, const Vector3& bmin, const Vector3& bmax, const Vector3& ext)
{
    return p.x >= bmin.x - ext.x && p.x <= bmax.x + ext.x && p.y >= bmin.y - ext.y && p.y <= bmax.y + ext.y &&
           p.z >= bmin.z - ext.z && p.z <= bmax.z + ext.z;
}

} // namespace

struct Navigation::Impl {
    Impl(Engine& e, const NavigationConfig& c) : engine(e), config(c) {}

    Engine& engine;
    NavigationConfig config;
    int hookId = 0;
    std::vector<std::unique_ptr<CrowdSlot>> slots;
    std::vector<NavMeshAgent*> agents; ///< every enabled agent, on a mesh or not
    navdetail::NavMeshBaker baker;
    NavigationStats stats;
    dtQueryFilter filter;
    uint32_t version = 1; ///< bumped whenever the set of meshes changes
    size_t replanCursor = 0;
    int framesSinceStep = 0;             ///< frames since the crowds last stepped (crowdStepFrames > 1)
    float pendingDt = 0.0f;              ///< [Units: s] game time since the crowds last stepped
    std::vector<NavMeshAgent*> movers;   ///< scratch: agents whose objects were moved from outside
    std::vector<NavMeshAgent*> stranded; ///< scratch: agents to put back on their mesh
    std::vector<NavMeshAgent*> rehome;   ///< scratch: agents of a surface being baked again

    // Surfaces
    CrowdSlot* FindSlot(const NavMeshSurface* s) const
    {
        for (const auto& slot : slots)
            if (slot->surface == s)
                return slot.get();
        return nullptr;
    }
    void SetUpAvoidance(dtCrowd& crowd) const;
    bool EnsureCrowd(CrowdSlot& slot);
    void ReleaseCrowd(CrowdSlot& slot);
    void SurfaceWillChange(NavMeshSurface& s);
    void SurfaceBaked(NavMeshSurface& s);
    void UnregisterSurface(NavMeshSurface& s);

    // Agents
    void RegisterAgent(NavMeshAgent& a);
    void UnregisterAgent(NavMeshAgent& a);
    bool Place(NavMeshAgent& a, const Vector3& position, bool keepOnFailure);
    bool AttachAt(NavMeshAgent& a, CrowdSlot& slot, const Vector3& onMesh);
    void Detach(NavMeshAgent& a);
    bool Snap(const CrowdSlot& slot, const Vector3& p, const Vector3& extents, dtPolyRef& ref,
              Vector3& out) const;
    bool RequestDestination(NavMeshAgent& a, const Vector3& target, bool force);
    void Enqueue(CrowdSlot& slot, NavMeshAgent& a);
    void Dequeue(CrowdSlot& slot, NavMeshAgent& a);
    void StartReplans();
    dtCrowdAgentParams MakeParams(NavMeshAgent& a, const dtCrowdAgent* ag) const;
    float Remaining(const NavMeshAgent& a, const dtCrowdAgent& ag) const;
    void Recover(NavMeshAgent& a);
    void Step(float dt);
    void Coast(float dt);
};

// ---------------------------------------------------------------------------------------------------------
// Surfaces

navdetail::CrowdSlot::~CrowdSlot()
{
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
}

void Navigation::Impl::SetUpAvoidance(dtCrowd& crowd) const
{
    // Velocity sampling patterns by quality (divisions, rings, depth): the cost per agent grows with them.
    static constexpr unsigned char kPatterns[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    const auto& pattern = kPatterns[std::clamp(config.avoidanceQuality, 0, 3)];
    // One configuration per quarter of the avoidance priority range: the less important an agent, the less
    // it insists on its own desired velocity, so it is the one that swerves.
    static constexpr float kDesiredWeight[4] = {2.5f, 2.0f, 1.5f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        dtObstacleAvoidanceParams p{};
        p.velBias = 0.4f;
        p.weightDesVel = kDesiredWeight[i];
        p.weightCurVel = 0.75f;
        p.weightSide = 0.75f;
        p.weightToi = 2.5f;
        p.horizTime = 2.5f;
        p.gridSize = 33;
        p.adaptiveDivs = pattern[0];
        p.adaptiveRings = pattern[1];
        p.adaptiveDepth = pattern[2];
        crowd.setObstacleAvoidanceParams(i, &p);
    }
}

bool Navigation::Impl::EnsureCrowd(CrowdSlot& slot)
{
    if (slot.crowd && slot.crowdMesh == slot.mesh)
        return true;
    FP_ASSERT(slot.agentCount == 0, "a crowd is remade only when no agent is in it");
    if (!slot.crowd)
        slot.crowd = dtAllocCrowd();
    if (!slot.crowd ||
        !slot.crowd->init(config.maxAgentsPerSurface, config.maxAgentRadius, slot.surface->_data->mesh)) {
        Log::Error("navigation: out of memory making the crowd of surface '{}'",
                   slot.surface->gameObject().name());
        ReleaseCrowd(slot);
        return false;
    }
    SetUpAvoidance(*slot.crowd);
    slot.crowdMesh = slot.mesh;
    slot.queueHead = slot.queueCount = 0;
    return true;
}

void Navigation::Impl::ReleaseCrowd(CrowdSlot& slot)
{
    dtFreeCrowd(slot.crowd);
    slot.crowd = nullptr;
    slot.crowdMesh = nullptr;
    slot.queueHead = slot.queueCount = 0;
}

void Navigation::Impl::SurfaceWillChange(NavMeshSurface& s)
{
    rehome.clear();
    CrowdSlot* slot = FindSlot(&s);
    if (!slot)
        return;
    slot->holdCrowd = true;
    for (NavMeshAgent* a : slot->agents)
        if (a)
            rehome.push_back(a);
    // Marked as waiting too, so that a bake that fails leaves them looking for a mesh.
    for (NavMeshAgent* a : rehome) {
        Detach(*a);
        a->_needsPlacement = true;
        a->_placementVersion = 0;
    }
}

void Navigation::Impl::SurfaceBaked(NavMeshSurface& s)
{
    FP_ASSERT(s._data && s._data->mesh, "SurfaceBaked needs a baked surface");
    CrowdSlot* slot = FindSlot(&s);
    if (!slot) {
        auto fresh = std::make_unique<CrowdSlot>();
        fresh->surface = &s;
        fresh->query = dtAllocNavMeshQuery();
        fresh->agents.assign(static_cast<size_t>(config.maxAgentsPerSurface), nullptr);
        fresh->queue.assign(static_cast<size_t>(config.maxAgentsPerSurface), 0);
        slot = fresh.get();
        slots.push_back(std::move(fresh));
    }
    if (slot->mesh != s._data->mesh) {
        // A new dtNavMesh: the query starts over on it, the crowd when an agent next joins (every agent was
        // detached before).
        FP_ASSERT(slot->agentCount == 0, "agents must leave a crowd before its mesh is replaced");
        slot->mesh = s._data->mesh;
        if (!slot->query || dtStatusFailed(slot->query->init(slot->mesh, kQueryNodes))) {
            Log::Error("navigation: out of memory making the query of surface '{}'", s.gameObject().name());
            UnregisterSurface(s);
            return;
        }
    }
    s._registered = true;
    ++version;
    // Agents that stood on the old mesh go to the nearest point of the new one, wherever it is.
    const Vector3 bmin = s._data->boundsMin, bmax = s._data->boundsMax;
    for (NavMeshAgent* a : rehome) {
        const Vector3 p = a->transform().position();
        const Vector3 ext = glm::max(glm::abs(p - bmin), glm::abs(p - bmax)) + Vector3(1.0f);
        dtPolyRef ref = 0;
        Vector3 onMesh;
        if (Snap(*slot, p, ext, ref, onMesh))
            AttachAt(*a, *slot, onMesh);
        else
            Place(*a, p, false);
    }
    rehome.clear();
    slot->holdCrowd = false;
    if (slot->agentCount == 0)
        ReleaseCrowd(*slot);
}

void Navigation::Impl::UnregisterSurface(NavMeshSurface& s)
{
    s._registered = false;
    rehome.clear();
    auto it = std::find_if(slots.begin(), slots.end(), [&](const auto& slot) { return slot->surface == &s; });
    if (it == slots.end())
        return;
    CrowdSlot& slot = **it;
    for (NavMeshAgent* a : slot.agents) {
        if (!a)
            continue;
        Detach(*a);
        a->_needsPlacement = true;
        a->_placementVersion = 0; // try again as soon as meshes change
    }
    slots.erase(it);
    ++version;
}

// ---------------------------------------------------------------------------------------------------------
// Agents

void Navigation::Impl::RegisterAgent(NavMeshAgent& a)
{
    agents.push_back(&a);
    a._hasDestination = false;
    a._destination = a._simulatedPosition = a._lastWritten = a.transform().position();
    a._remainingDistance = 0.0f;
    a._velocity = Vector3(0.0f);
    Place(a, a._destination, false);
}

void Navigation::Impl::UnregisterAgent(NavMeshAgent& a)
{
    Detach(a);
    std::erase(agents, &a);
    a._needsPlacement = false;
    a._hasDestination = false;
    a._velocity = Vector3(0.0f);
}

bool Navigation::Impl::Snap(const CrowdSlot& slot, const Vector3& p, const Vector3& extents, dtPolyRef& ref,
                            Vector3& out) const
{
    ref = 0;
    float nearest[3];
    if (dtStatusFailed(slot.query->findNearestPoly(&p.x, &extents.x, &filter, &ref, nearest)) || ref == 0)
        return false;
    out = ToVec(nearest);
    return true;
}

// Puts the agent on the nearest mesh: first within the placement extents, then the recovery extents. On
// failure the agent keeps its current mesh when `keepOnFailure`, else it leaves every mesh and waits.
bool Navigation::Impl::Place(NavMeshAgent& a, const Vector3& position, bool keepOnFailure)
{
    CrowdSlot* best = nullptr;
    Vector3 bestPoint(0.0f);
    for (const Vector3* ext : {&config.placementExtents, &config.recoveryExtents}) {
        float bestDist = INFINITY;
        for (const auto& slot : slots) {
            const navdetail::SurfaceData& d = *slot->surface->_data;
            if (!InExpandedBox(position, d.boundsMin, d.boundsMax, *ext))
                continue;
            dtPolyRef ref = 0;
            Vector3 p;
            if (!Snap(*slot, position, *ext, ref, p))
                continue;
            const float dist = SqrMagnitude(p - position);
            if (dist < bestDist) {
                bestDist = dist;
                best = slot.get();
                bestPoint = p;
            }
        }
        if (best)
            break;
    }
    if (best)
        return AttachAt(a, *best, bestPoint);
    ++stats.placementFailures;
    if (!a._warnedOffMesh) {
        a._warnedOffMesh = true;
        Log::Warning("NavMeshAgent '{}': no navigation mesh near ({:.2f}, {:.2f}, {:.2f})",
                     a.gameObject().name(), position.x, position.y, position.z);
    }
    if (keepOnFailure && a._slot)
        return false;
    Detach(a);
    a._needsPlacement = true;
    a._placementVersion = version;
    a._lastWritten = position; // looked here: look again when meshes change or the object moves
    return false;
}

bool Navigation::Impl::AttachAt(NavMeshAgent& a, CrowdSlot& slot, const Vector3& onMesh)
{
    // Moving within one surface keeps its crowd even when this agent is the only one in it.
    const bool hold = slot.holdCrowd;
    slot.holdCrowd = slot.holdCrowd || a._slot == &slot;
    Detach(a);
    slot.holdCrowd = hold;
    if (!EnsureCrowd(slot)) {
        a._needsPlacement = true;
        a._placementVersion = version;
        return false;
    }
    const dtCrowdAgentParams params = MakeParams(a, nullptr);
    const int idx = slot.crowd->addAgent(&onMesh.x, &params);
    if (idx < 0) {
        Log::Warning("NavMeshAgent '{}': the crowd of surface '{}' is full ({} agents)",
                     a.gameObject().name(), slot.surface->gameObject().name(), config.maxAgentsPerSurface);
        a._needsPlacement = true;
        a._placementVersion = version;
        return false;
    }
    slot.agents[static_cast<size_t>(idx)] = &a;
    ++slot.agentCount;
    a._slot = &slot;
    a._crowdIndex = idx;
    a._needsPlacement = false;
    a._warnedOffMesh = false;
    a._queued = false;
    a._velocity = Vector3(0.0f);
    const Vector3 p = ToVec(slot.crowd->getAgent(idx)->npos);
    a._simulatedPosition = p;
    if (a.updatePosition) {
        a.transform().SetPosition(p);
        a._lastWritten = p;
    }
    if (a._hasDestination) {
        RequestDestination(a, a._requested, true);
    } else {
        a._destination = p;
        a._remainingDistance = 0.0f;
    }
    return true;
}

void Navigation::Impl::Detach(NavMeshAgent& a)
{
    CrowdSlot* slot = a._slot;
    if (!slot)
        return;
    Dequeue(*slot, a);
    slot->crowd->removeAgent(a._crowdIndex);
    slot->agents[static_cast<size_t>(a._crowdIndex)] = nullptr;
    if (--slot->agentCount == 0 && !slot->holdCrowd)
        ReleaseCrowd(*slot);
    a._slot = nullptr;
    a._crowdIndex = -1;
    a._velocity = Vector3(0.0f);
}

void Navigation::Impl::Enqueue(CrowdSlot& slot, NavMeshAgent& a)
{
    if (a._queued)
        return;
    const int cap = static_cast<int>(slot.queue.size());
    FP_ASSERT(slot.queueCount < cap, "path request queue overflow: an agent is queued twice");
    slot.queue[static_cast<size_t>((slot.queueHead + slot.queueCount) % cap)] = a._crowdIndex;
    ++slot.queueCount;
    a._queued = true;
}

void Navigation::Impl::Dequeue(CrowdSlot& slot, NavMeshAgent& a)
{
    if (!a._queued)
        return;
    a._queued = false;
    // Keep the order of the others: shift the ones behind it forward by one.
    const int cap = static_cast<int>(slot.queue.size());
    int w = 0;
    for (int r = 0; r < slot.queueCount; ++r) {
        const int v = slot.queue[static_cast<size_t>((slot.queueHead + r) % cap)];
        if (v != a._crowdIndex)
            slot.queue[static_cast<size_t>((slot.queueHead + w++) % cap)] = v;
    }
    slot.queueCount = w;
}

bool Navigation::Impl::RequestDestination(NavMeshAgent& a, const Vector3& target, bool force)
{
    const bool unchanged = a._hasDestination && SqrMagnitude(target - a._requested) < 1e-8f;
    a._requested = target;
    a._hasDestination = true;
    CrowdSlot* slot = a._slot;
    if (!slot) {
        if (!a._warnedOffMesh) {
            a._warnedOffMesh = true;
            Log::Warning("NavMeshAgent '{}': SetDestination while off every navigation mesh",
                         a.gameObject().name());
        }
        return false;
    }
    if (unchanged && !force)
        return true;
    dtCrowdAgent* ag = slot->crowd->getEditableAgent(a._crowdIndex);

    // A target that moved a little slides the end of the current path along the mesh: no new search.
    const bool pathReady =
        !a._queued && ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->corridor.getPathCount() > 0;
    if (!force && pathReady && Distance2D(target, a._plannedFrom) < config.replanDistance &&
        ag->corridor.moveTargetPosition(&target.x, slot->query, &filter)) {
        const Vector3 reached = ToVec(ag->corridor.getTarget());
        bool ok = Distance2D(reached, target) <= kSlideTolerance;
        if (!ok) {
            // Short of the target: fine if the target is off the mesh and this is its nearest point, not if
            // something stands between.
            dtPolyRef ref = 0;
            Vector3 snapped;
            ok = Snap(*slot, target, config.destinationExtents, ref, snapped) &&
                 Distance2D(reached, snapped) <= kSlideTolerance;
        }
        if (ok) {
            ag->targetRef = ag->corridor.getLastPoly();
            dtVcopy(ag->targetPos, ag->corridor.getTarget());
            a._destination = reached;
            a._destinationRef = ag->targetRef;
            a._remainingDistance = Remaining(a, *ag);
            ++stats.adjustments;
            return true;
        }
    }

    dtPolyRef ref = 0;
    Vector3 snapped;
    if (!Snap(*slot, target, config.destinationExtents, ref, snapped) &&
        !Snap(*slot, target, config.recoveryExtents, ref, snapped)) {
        if (!a._warnedDestination) {
            a._warnedDestination = true;
            Log::Warning(
                "NavMeshAgent '{}': no point of its mesh near the destination ({:.2f}, {:.2f}, {:.2f})",
                a.gameObject().name(), target.x, target.y, target.z);
        }
        return false;
    }
    a._warnedDestination = false;
    a._destination = snapped;
    a._destinationRef = ref;
    a._plannedFrom = target;
    a._retryTimer = kRetryDelay;
    Enqueue(*slot, a);
    a._remainingDistance = Remaining(a, *ag);
    return true;
}

// Starts at most replansPerFrame path requests, taking the surfaces in turn.
void Navigation::Impl::StartReplans()
{
    int budget = std::max(config.replansPerFrame, 1);
    const size_t n = slots.size();
    bool any = true;
    while (budget > 0 && any && n > 0) {
        any = false;
        for (size_t k = 0; k < n && budget > 0; ++k) {
            CrowdSlot& slot = *slots[(replanCursor + k) % n];
            if (slot.queueCount == 0)
                continue;
            const int cap = static_cast<int>(slot.queue.size());
            const int idx = slot.queue[static_cast<size_t>(slot.queueHead)];
            slot.queueHead = (slot.queueHead + 1) % cap;
            --slot.queueCount;
            any = true;
            NavMeshAgent* a = slot.agents[static_cast<size_t>(idx)];
            if (!a || !a->_queued)
                continue;
            a->_queued = false;
            if (!slot.query->isValidPolyRef(a->_destinationRef, &filter))
                continue; // its mesh changed under it; the agent re-asks when placed again
            slot.crowd->requestMoveTarget(idx, a->_destinationRef, &a->_destination.x);
            ++stats.replans;
            --budget;
        }
        replanCursor = n ? (replanCursor + 1) % n : 0;
    }
}

dtCrowdAgentParams Navigation::Impl::MakeParams(NavMeshAgent& a, const dtCrowdAgent* ag) const
{
    dtCrowdAgentParams p{};
    float radius = std::max(a.radius, 0.05f);
    if (radius > config.maxAgentRadius) {
        if (!a._warnedRadius) {
            a._warnedRadius = true;
            Log::Warning("NavMeshAgent '{}': radius {} is above the navigation limit {}; using the limit",
                         a.gameObject().name(), a.radius, config.maxAgentRadius);
        }
        radius = config.maxAgentRadius;
    }
    p.radius = radius;
    p.height = std::max(a.height, 0.1f);
    p.maxAcceleration = std::max(a.acceleration, 0.0f);
    // Top speed: none while stopped or inside the stopping distance; on the way in, no faster than what the
    // acceleration can brake to a stop at the stopping distance (v² = 2 a d). The crowd itself scales the
    // speed down by (distance to the path's end) / (2 radius) on the last stretch; that is divided out
    // again, or the two together would make the agent crawl its last metre.
    float top = std::max(a.speed, 0.0f);
    if (a.isStopped) {
        top = 0.0f;
    } else if (a._hasDestination) {
        const float left = a._remainingDistance - std::max(a.stoppingDistance, 0.0f);
        top = left <= 0.0f ? 0.0f : std::min(top, std::sqrt(2.0f * p.maxAcceleration * left));
        if (top > 0.0f && ag && ag->ncorners > 0 &&
            (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
            const float toEnd = dtVdist2D(ag->npos, &ag->cornerVerts[(ag->ncorners - 1) * 3]);
            const float crowdScale = std::clamp(toEnd / (2.0f * radius), 0.1f, 1.0f);
            top /= crowdScale;
        }
    }
    p.maxSpeed = top;
    // Neighbours and walls within five radii: enough to steer round someone a stride or two ahead (the
    // crowd keeps the six nearest anyway), and the neighbour grid and velocity sampling cost grow with it.
    p.collisionQueryRange = radius * 5.0f;
    p.pathOptimizationRange = radius * 30.0f;
    p.updateFlags =
        DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
    // Velocity sampling only where there is someone to avoid, and not on the final approach: against walls
    // alone it brakes an agent to a crawl near a target by a wall, and the corridor keeps it on the mesh
    // anyway. Neighbours are those the crowd found last step. An agent held still (no top speed) is left
    // out too: its desired velocity is zero and so is every sample, so the search could only return zero.
    if (ag && ag->nneis > 0 && a._remainingDistance > 2.0f * radius && top > 0.0f)
        p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    const int priority = std::clamp(a.avoidancePriority, 0, 99);
    p.obstacleAvoidanceType = static_cast<unsigned char>(priority / 25);
    // Separation pushes an agent away from its neighbours by its own weight: the less important, the harder.
    p.separationWeight =
        std::max(config.separationWeight, 0.0f) * (0.5f + 1.5f * static_cast<float>(priority) / 99.0f);
    p.queryFilterType = 0;
    p.userData = &a;
    return p;
}

// Along the known corners of the path, then straight on to the destination: exact while the path has at
// most the crowd's four corners, an estimate beyond, and the straight distance when no path is known.
float Navigation::Impl::Remaining(const NavMeshAgent& a, const dtCrowdAgent& ag) const
{
    if (!a._hasDestination)
        return 0.0f;
    Vector3 prev = ToVec(ag.npos);
    float length = 0.0f;
    if (ag.targetState != DT_CROWDAGENT_TARGET_NONE && ag.targetState != DT_CROWDAGENT_TARGET_FAILED &&
        ag.state == DT_CROWDAGENT_STATE_WALKING) {
        for (int i = 0; i < ag.ncorners; ++i) {
            const Vector3 c = ToVec(&ag.cornerVerts[i * 3]);
            length += Distance(prev, c);
            prev = c;
        }
    }
    return length + Distance(prev, a._destination);
}

// Puts an agent that fell off its mesh (Detour marks it invalid) back at the mesh's nearest point.
void Navigation::Impl::Recover(NavMeshAgent& a)
{
    CrowdSlot* slot = a._slot;
    if (!slot)
        return;
    const navdetail::SurfaceData& d = *slot->surface->_data;
    const Vector3 p = ToVec(slot->crowd->getAgent(a._crowdIndex)->npos);
    const Vector3 ext = glm::max(glm::abs(p - d.boundsMin), glm::abs(p - d.boundsMax)) + Vector3(1.0f);
    dtPolyRef ref = 0;
    Vector3 onMesh;
    ++stats.recoveries;
    if (Snap(*slot, p, ext, ref, onMesh))
        AttachAt(a, *slot, onMesh);
    else
        Place(a, p, false);
}

void Navigation::Impl::Step(float dt)
{
    // 1. Agents waiting off every mesh look again when the meshes have changed or their object has moved.
    for (size_t i = 0; i < agents.size(); ++i) {
        NavMeshAgent& a = *agents[i];
        if (!a._needsPlacement)
            continue;
        const Vector3 p = a.transform().position();
        if (a._placementVersion != version || SqrMagnitude(p - a._lastWritten) > kMovedSqr)
            Place(a, p, false);
    }

    // 2. Objects moved from outside, parameters, stop flags, failed paths to ask again.
    movers.clear();
    for (const auto& slot : slots) {
        if (slot->agentCount == 0)
            continue;
        for (size_t idx = 0; idx < slot->agents.size(); ++idx) {
            NavMeshAgent* a = slot->agents[idx];
            if (!a)
                continue;
            const int i = static_cast<int>(idx);
            if (a->updatePosition && SqrMagnitude(a->transform().position() - a->_lastWritten) > kMovedSqr) {
                movers.push_back(a);
                continue;
            }
            dtCrowdAgent* ag = slot->crowd->getEditableAgent(i);
            const dtCrowdAgentParams params = MakeParams(*a, ag);
            slot->crowd->updateAgentParameters(i, &params);
            if (a->isStopped) {
                dtVset(ag->vel, 0.0f, 0.0f, 0.0f);
                dtVset(ag->nvel, 0.0f, 0.0f, 0.0f);
                dtVset(ag->dvel, 0.0f, 0.0f, 0.0f);
            }
            if (a->_hasDestination && !a->_queued &&
                (ag->targetState == DT_CROWDAGENT_TARGET_FAILED ||
                 ag->targetState == DT_CROWDAGENT_TARGET_NONE)) {
                a->_retryTimer -= dt;
                if (a->_retryTimer <= 0.0f)
                    RequestDestination(*a, a->_requested, true);
            }
        }
    }
    for (NavMeshAgent* a : movers)
        Place(*a, a->transform().position(), false);

    // 3. New paths, a few per frame.
    StartReplans();

    // 4. The crowds.
    ++stats.crowdSteps;
    for (const auto& slot : slots)
        if (slot->agentCount > 0) {
            slot->crowd->update(dt, nullptr);
            stats.velocitySamples += slot->crowd->getVelocitySampleCount();
        }

    // 5. Results back onto the objects.
    stranded.clear();
    for (const auto& slot : slots) {
        if (slot->agentCount == 0)
            continue;
        for (size_t idx = 0; idx < slot->agents.size(); ++idx) {
            NavMeshAgent* a = slot->agents[idx];
            if (!a)
                continue;
            const dtCrowdAgent& ag = *slot->crowd->getAgent(static_cast<int>(idx));
            if (ag.state == DT_CROWDAGENT_STATE_WALKING &&
                (ag.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE))
                ++stats.samplingAgents;
            if (ag.state == DT_CROWDAGENT_STATE_INVALID) {
                stranded.push_back(a);
                continue;
            }
            if (a->_hasDestination && !a->isStopped && !a->_queued && a->stoppingDistance < kArriveDistance &&
                ag.targetState == DT_CROWDAGENT_TARGET_VALID) {
                const float left = Remaining(*a, ag);
                if (left > 0.0f && left <= kArriveDistance &&
                    Distance(ToVec(ag.corridor.getTarget()), a->_destination) < 1e-3f) {
                    dtCrowdAgent* e = slot->crowd->getEditableAgent(static_cast<int>(idx));
                    dtVcopy(e->npos, e->corridor.getTarget());
                    dtVset(e->vel, 0.0f, 0.0f, 0.0f);
                    dtVset(e->nvel, 0.0f, 0.0f, 0.0f);
                    dtVset(e->dvel, 0.0f, 0.0f, 0.0f);
                }
            }
            const Vector3 p = ToVec(ag.npos);
            a->_simulatedPosition = p;
            a->_velocity = a->isStopped ? Vector3(0.0f) : ToVec(ag.vel);
            a->_remainingDistance = Remaining(*a, ag);
            Transform& t = a->transform();
            if (a->updatePosition && p != a->_lastWritten) {
                t.SetPosition(p);
                a->_lastWritten = p;
            }
            const Vector3 flat(a->_velocity.x, 0.0f, a->_velocity.z);
            if (a->updateRotation && SqrMagnitude(flat) > 1e-4f)
                t.SetRotation(
                    RotateTowards(t.rotation(), LookRotation(flat), std::max(a->angularSpeed, 0.0f) * dt));
        }
    }
    for (NavMeshAgent* a : stranded)
        Recover(*a);
}

// A frame between crowd steps: every agent walking on a mesh goes on along its last velocity and turns as it
// would, so the walk stays smooth; the next step starts from the crowd's own position, where the agent would
// have been without this frame's move, and moves it by both frames' time.
void Navigation::Impl::Coast(float dt)
{
    for (const auto& slot : slots) {
        if (slot->agentCount == 0)
            continue;
        for (NavMeshAgent* a : slot->agents) {
            if (!a || a->isStopped || a->_queued)
                continue;
            Transform& t = a->transform();
            if (a->updatePosition && SqrMagnitude(t.position() - a->_lastWritten) > kMovedSqr)
                continue; // moved from outside: the next step puts it back on the mesh where it is now
            const Vector3 flat(a->_velocity.x, 0.0f, a->_velocity.z);
            if (SqrMagnitude(flat) <= 1e-8f)
                continue;
            a->_simulatedPosition += flat * dt;
            if (a->updatePosition) {
                t.SetPosition(a->_simulatedPosition);
                a->_lastWritten = a->_simulatedPosition;
            }
            if (a->updateRotation && SqrMagnitude(flat) > 1e-4f)
                t.SetRotation(
                    RotateTowards(t.rotation(), LookRotation(flat), std::max(a->angularSpeed, 0.0f) * dt));
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Navigation

Navigation::Navigation(Engine& engine, const NavigationConfig& config)
    : _impl(std::make_unique<Impl>(engine, config))
{
    navdetail::InstallAllocators();
    NavigationConfig& c = _impl->config;
    c.maxAgentsPerSurface = std::max(c.maxAgentsPerSurface, 1);
    c.maxAgentRadius = std::max(c.maxAgentRadius, 0.05f);
    c.replansPerFrame = std::max(c.replansPerFrame, 1);
    c.replanDistance = std::max(c.replanDistance, 0.0f);
    c.crowdStepFrames = std::max(c.crowdStepFrames, 1);
    _impl->agents.reserve(256);
    _impl->movers.reserve(256);
    _impl->stranded.reserve(256);
    _impl->rehome.reserve(static_cast<size_t>(c.maxAgentsPerSurface));
    _impl->hookId = engine.AddHook(
        Phase::Tweens, [this] { Update(_impl->engine.time.deltaTime); }, c.hookOrder);
}

Navigation::~Navigation()
{
    _impl->engine.RemoveHook(_impl->hookId);
    for (NavMeshAgent* a : _impl->agents) {
        a->_slot = nullptr;
        a->_crowdIndex = -1;
        a->_nav = nullptr;
    }
    for (const auto& slot : _impl->slots)
        slot->surface->_registered = false;
}

Navigation& Navigation::Install(Engine& engine, const NavigationConfig& config)
{
    FP_ASSERT(engine.GetService<Navigation>() == nullptr, "the navigation service is installed twice");
    return engine.AddService(std::make_unique<Navigation>(engine, config));
}

Navigation* Navigation::Current()
{
    return CurrentService<Navigation>();
}

Navigation& Navigation::Get()
{
    return RequireService<Navigation>("navigation is used before Navigation::Install on this engine");
}

bool Navigation::SamplePosition(const Vector3& position, NavMeshHit& hit, float maxDistance)
{
    Navigation* nav = &Get();
    if (!(maxDistance > 0.0f))
        return false;
    const Vector3 ext(maxDistance);
    float best = INFINITY;
    for (const auto& slot : nav->_impl->slots) {
        const navdetail::SurfaceData& d = *slot->surface->_data;
        if (!InExpandedBox(position, d.boundsMin, d.boundsMax, ext))
            continue;
        dtPolyRef ref = 0;
        Vector3 p;
        if (!nav->_impl->Snap(*slot, position, ext, ref, p))
            continue;
        const float dist = Distance(p, position);
        if (dist <= maxDistance && dist < best) {
            best = dist;
            hit.position = p;
            hit.distance = dist;
            hit.surface = slot->surface;
        }
    }
    return best != INFINITY;
}

void Navigation::Update(float dt)
{
    if (dt <= 0.0f)
        return;
    Impl& m = *_impl;
    m.pendingDt += dt;
    if (++m.framesSinceStep < std::max(m.config.crowdStepFrames, 1)) {
        m.Coast(dt);
        return;
    }
    const float stepDt = m.pendingDt;
    m.framesSinceStep = 0;
    m.pendingDt = 0.0f;
    m.Step(stepDt);
}

const NavigationConfig& Navigation::config() const
{
    return _impl->config;
}
const NavigationStats& Navigation::stats() const
{
    return _impl->stats;
}
int Navigation::SurfaceCount() const
{
    return static_cast<int>(_impl->slots.size());
}

int Navigation::AgentCount() const
{
    int n = 0;
    for (const auto& slot : _impl->slots)
        n += slot->agentCount;
    return n;
}

uint64_t Navigation::LibraryAllocationCount()
{
    return navdetail::LibraryAllocationCount();
}

navdetail::NavMeshBaker& Navigation::Baker()
{
    return _impl->baker;
}
void Navigation::SurfaceWillChange(NavMeshSurface& surface)
{
    _impl->SurfaceWillChange(surface);
}
void Navigation::SurfaceBaked(NavMeshSurface& surface)
{
    _impl->SurfaceBaked(surface);
}
void Navigation::SurfaceRemoved(NavMeshSurface& surface)
{
    _impl->UnregisterSurface(surface);
}

void Navigation::AgentEnabled(NavMeshAgent& agent)
{
    _impl->RegisterAgent(agent);
}
void Navigation::AgentDisabled(NavMeshAgent& agent)
{
    _impl->UnregisterAgent(agent);
}
bool Navigation::AgentDestination(NavMeshAgent& agent, const Vector3& target)
{
    return _impl->RequestDestination(agent, target, false);
}
bool Navigation::AgentWarp(NavMeshAgent& agent, const Vector3& position)
{
    return _impl->Place(agent, position, true);
}
void Navigation::AgentResetPath(NavMeshAgent& agent)
{
    if (agent._slot) {
        _impl->Dequeue(*agent._slot, agent);
        agent._slot->crowd->resetMoveTarget(agent._crowdIndex);
    }
}

} // namespace platform
