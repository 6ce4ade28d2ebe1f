#pragma once
// Internal to platform/nav (not for other folders): the Detour objects behind the public components. A
// surface owns its dtNavMesh (SurfaceData); the Navigation service owns, per registered surface, the
// query and crowd built over that mesh (CrowdSlot).

#include "NavMeshBaker.h"

#include "platform/math/Math.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <vector>

namespace platform {
class NavMeshAgent;
class NavMeshSurface;
} // namespace platform

namespace platform::navdetail {

/// The baked mesh of one surface: a single-tile dtNavMesh.
struct SurfaceData {
    enum class InstallResult { Failed, SameMesh, NewMesh };

    SurfaceData() = default;
    ~SurfaceData();
    SurfaceData(const SurfaceData&) = delete;
    SurfaceData& operator=(const SurfaceData&) = delete;

    /// Puts the baked tile in place, taking ownership of `baked.data`. A tile with the same bounds as the
    /// last one replaces it inside the same dtNavMesh (queries and crowds stay valid, polygon ids change);
    /// other bounds make a new dtNavMesh.
    InstallResult Install(BakeResult& baked);

    dtNavMesh* mesh = nullptr;
    dtTileRef tile = 0;
    dtNavMeshParams params{};
    Vector3 boundsMin{0.0f};
    Vector3 boundsMax{0.0f};
    int polygonCount = 0;
};

/// The crowd and query of one registered surface, and which agent sits in which crowd slot.
struct CrowdSlot {
    CrowdSlot() = default;
    ~CrowdSlot();
    CrowdSlot(const CrowdSlot&) = delete;
    CrowdSlot& operator=(const CrowdSlot&) = delete;

    NavMeshSurface* surface = nullptr;
    const dtNavMesh* mesh = nullptr; ///< the mesh the query was made over
    dtNavMeshQuery* query = nullptr; ///< snapping and path-end sliding (the crowd keeps its own)
    /// Made when the first agent joins and freed when the last leaves (about 0.45 MB at 128 agents), so
    /// parts left behind along the track hold no crowd.
    dtCrowd* crowd = nullptr;
    const dtNavMesh* crowdMesh = nullptr; ///< the mesh the crowd was made over
    bool holdCrowd = false;               ///< keep the crowd while a bake moves its agents
    std::vector<NavMeshAgent*> agents;    ///< by crowd index; null where free
    std::vector<int> queue;               ///< ring of crowd indices waiting to start a path
    int queueHead = 0;
    int queueCount = 0;
    int agentCount = 0;
};

} // namespace platform::navdetail
