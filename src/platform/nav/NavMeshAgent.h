#pragma once
// An agent that walks its object along navigation-mesh paths with crowd avoidance. When enabled it joins
// the surface under it (snapped onto that mesh); the Navigation service moves and turns the object each
// frame. Setting the destination every frame is cheap: a target that moved less than the service's
// replanDistance only slides the end of the current path; farther moves ask for a new path, and new paths
// are started a few per frame.
//
//   agent->speed = 3.0f;
//   agent->stoppingDistance = 0.55f;
//   agent->SetDestination(player.position());
//   bool arrived = !agent->pathPending() && agent->remainingDistance() < agent->stoppingDistance + 0.001f;

#include "platform/core/Component.h"
#include "platform/math/Math.h"

#include <cstdint>

namespace platform {

class Navigation;
class NavMeshSurface;
namespace navdetail {
struct CrowdSlot;
}

class NavMeshAgent final : public Component {
public:
    float speed = 3.5f;          ///< [Units: m/s] [Limit: >= 0] top speed along the path
    float angularSpeed = 120.0f; ///< [Units: deg/s] how fast the object turns toward its movement
    float acceleration = 8.0f;   ///< [Units: m/s²] [Limit: >= 0] for speeding up and for braking
    /// [Units: m] brakes to a stop this close (along the path) to the destination
    float stoppingDistance = 0.0f;
    float radius = 0.5f; ///< [Units: m] for avoidance; at most the service's maxAgentRadius
    float height = 2.0f; ///< [Units: m] for avoidance
    /// [Limit: 0..99] lower is more important: agents of higher numbers give way to it more.
    int avoidancePriority = 50;
    bool isStopped = false;     ///< halts the agent in place at once; the path and destination are kept
    bool updatePosition = true; ///< the agent moves its object (false: it only simulates, see nextPosition)
    bool updateRotation = true; ///< the agent turns its object (about the vertical) toward its movement

    NavMeshAgent();
    ~NavMeshAgent() override;

    /// Asks for a path to `target` (snapped onto the agent's mesh). False, with a warning, when the agent
    /// stands on no mesh or nothing of its mesh lies near the target.
    bool SetDestination(const Vector3& target);
    /// The destination on the mesh (as snapped); the agent's position when none was set.
    Vector3 destination() const { return _destination; }
    /// [Units: m] distance along the path to its end. Without a path yet (pending, failed or none asked) it
    /// is the straight distance to the destination: 0 when the agent stands on its destination.
    float remainingDistance() const { return _remainingDistance; }
    bool hasPath() const;                          ///< a path to the current destination is known
    bool pathPending() const;                      ///< a path was asked for and is still being computed
    Vector3 velocity() const { return _velocity; } ///< [Units: m/s] current movement
    Vector3 nextPosition() const { return _simulatedPosition; } ///< where the simulation has the agent
    /// Moves the agent to `position` (snapped onto the nearest mesh, joining that surface) keeping its
    /// destination. False when no mesh lies within the service's recovery extents.
    bool Warp(const Vector3& position);
    /// Forgets the destination and the path; the agent brakes to a stop.
    void ResetPath();
    bool isOnNavMesh() const { return _slot != nullptr; }
    NavMeshSurface* surface() const; ///< the surface the agent walks on, or null

private:
    friend class Navigation;
    void OnEnable() override;
    void OnDisable() override;

    Navigation* _nav = nullptr;
    navdetail::CrowdSlot* _slot = nullptr; ///< crowd of the surface it stands on; null when off every mesh
    int _crowdIndex = -1;
    Vector3 _destination{0.0f};       ///< snapped destination
    Vector3 _requested{0.0f};         ///< the destination as last asked
    Vector3 _plannedFrom{0.0f};       ///< asked destination of the last full path request
    unsigned int _destinationRef = 0; ///< its polygon
    Vector3 _simulatedPosition{0.0f};
    Vector3 _lastWritten{0.0f}; ///< position last written to the transform, to notice outside moves
    Vector3 _velocity{0.0f};
    float _remainingDistance = 0.0f;
    float _retryTimer = 0.0f; ///< [Units: s] before a failed path is asked for again
    bool _hasDestination = false;
    bool _queued = false;         ///< waiting for its turn to start a path
    bool _needsPlacement = false; ///< enabled but off every mesh
    bool _warnedOffMesh = false;
    bool _warnedDestination = false;
    bool _warnedRadius = false;
    uint32_t _placementVersion = 0; ///< surface set it last failed to find a mesh in
};

} // namespace platform
