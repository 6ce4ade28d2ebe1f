#pragma once
// Navigation: navigation meshes baked at run time (NavMeshSurface, from NavMeshSourceBox/NavMeshSourceMesh
// geometry) and agents that walk them with crowd avoidance (NavMeshAgent). This folder owns Recast, Detour
// and DetourCrowd; nothing outside it sees their types. It knows nothing of physics: content puts a
// navigation source beside each road or obstacle collider.
//
// The Navigation service owns a Detour query per baked surface, and a crowd per surface while agents stand
// on it (agents stay on the surface they were placed on; surfaces side by side are separate meshes, so an
// agent never crosses from one level part to the next). It steps once per frame in the Tweens
// phase at order -1000: after Update and the frame's routines, before tweens, animation and LateUpdate,
// so destinations set in Update are planned in the same frame and cameras in LateUpdate see where agents
// went.
//
//   platform::Navigation::Install(engine);                 // once, where the engine is set up
//   part->AddComponent<platform::NavMeshSurface>()->BuildNavMesh();
//   enemy->AddComponent<platform::NavMeshAgent>()->SetDestination(playerPos);

#include "platform/core/Engine.h"
#include "platform/math/Math.h"

#include <cstdint>
#include <memory>

namespace platform {

class NavMeshSurface;
class NavMeshAgent;
namespace navdetail {
class NavMeshBaker;
struct CrowdSlot;
} // namespace navdetail

/// How the navigation service runs; every field documents its default.
struct NavigationConfig {
    int maxAgentsPerSurface = 128; ///< [Limit: >= 1] crowd size of each surface; more agents are refused
    float maxAgentRadius = 1.0f;   ///< [Units: m] [Limit: > 0] larger agent radii are clamped to this
    int replansPerFrame = 8;       ///< [Limit: >= 1] full path requests started per frame, over all surfaces
    float replanDistance = 1.0f;   ///< [Units: m] a destination moved less than this slides the path's end
    Vector3 placementExtents{2.0f, 4.0f, 2.0f};   ///< [Units: m] half box searched to put an agent on a mesh
    Vector3 destinationExtents{4.0f, 8.0f, 4.0f}; ///< [Units: m] half box searched to snap a destination
    Vector3 recoveryExtents{5.0f, 10.0f,
                            5.0f}; ///< [Units: m] half box for agents warped or enabled off a mesh
    /// [Limit: >= 0] how hard agents keep apart (scaled by avoidance priority)
    float separationWeight = 2.0f;
    int avoidanceQuality = 0; ///< [Limit: 0..3] velocity samples per agent: 0 fewest (cheapest), 3 most
    /// [Limit: >= 1] frames per crowd step: with 2 the crowd (paths, neighbours, avoidance, collisions)
    /// steps every other frame by both frames' time, and in the frame between every walking agent goes on
    /// along its velocity; about half the cost, the same walk to the eye.
    int crowdStepFrames = 1;
    int hookOrder = -1000; ///< order inside the Tweens phase (before tweens at 0)
};

/// Counters the tests and the inspector read; they only grow.
struct NavigationStats {
    int64_t replans = 0;           ///< full path requests handed to a crowd
    int64_t adjustments = 0;       ///< destinations moved by sliding the current path's end (no new path)
    int64_t recoveries = 0;        ///< agents found off their mesh and put back on its nearest polygon
    int64_t placementFailures = 0; ///< agents that found no mesh near them when enabled, warped or moved
    int64_t crowdSteps = 0;        ///< steps of the crowds (a frame that only coasts counts none)
    int64_t samplingAgents = 0;    ///< agents that sampled avoidance velocities, summed over crowd steps
    int64_t velocitySamples = 0;   ///< candidate velocities those agents scored, summed over crowd steps
};

/// Where a position lands on the navigation mesh.
struct NavMeshHit {
    Vector3 position{0.0f};            ///< nearest point on a mesh
    float distance = 0.0f;             ///< [Units: m] from the asked position
    NavMeshSurface* surface = nullptr; ///< the surface it lies on
};

/// The navigation engine service and its static front door.
class Navigation final : public EngineService {
public:
    Navigation(Engine& engine, const NavigationConfig& config);
    ~Navigation() override;
    Navigation(const Navigation&) = delete;
    Navigation& operator=(const Navigation&) = delete;

    /// Adds the service to `engine` and hooks its per-frame step; one per engine.
    static Navigation& Install(Engine& engine, const NavigationConfig& config = {});
    /// The running engine's service, or null when none was installed.
    static Navigation* Current();
    /// The running engine's service; asserts that it is installed.
    static Navigation& Get();

    /// The nearest mesh point within `maxDistance` (a box of that half size) of `position`, on any surface;
    /// false when none lies that near. Asserts that the service is installed.
    static bool SamplePosition(const Vector3& position, NavMeshHit& hit, float maxDistance);

    /// One step of every crowd by `dt` seconds of game time; the frame hook calls it. dt <= 0 (a paused game)
    /// moves nothing.
    void Update(float dt);

    const NavigationConfig& config() const;
    const NavigationStats& stats() const;
    int SurfaceCount() const; ///< surfaces with a baked mesh, enabled
    int AgentCount() const;   ///< enabled agents standing on a mesh
    /// Heap blocks Recast and Detour took from the system since the process started (benchmarks check that
    /// the crowd update adds none).
    static uint64_t LibraryAllocationCount();

private:
    friend class NavMeshSurface;
    friend class NavMeshAgent;
    struct Impl;
    navdetail::NavMeshBaker& Baker();
    void SurfaceWillChange(NavMeshSurface& surface); ///< its agents leave the crowd before the mesh changes
    void SurfaceBaked(NavMeshSurface& surface);      ///< (re)makes its crowd and puts its agents back
    void SurfaceRemoved(NavMeshSurface& surface);    ///< drops its crowd; its agents wait off any mesh
    void AgentEnabled(NavMeshAgent& agent);          ///< joins the surface under it
    void AgentDisabled(NavMeshAgent& agent);         ///< leaves its crowd; the object stays where it is
    bool AgentDestination(NavMeshAgent& agent, const Vector3& target);
    bool AgentWarp(NavMeshAgent& agent, const Vector3& position);
    void AgentResetPath(NavMeshAgent& agent);
    std::unique_ptr<Impl> _impl;
};

} // namespace platform
