#pragma once
// A navigation mesh baked at run time from the NavMeshSourceBox / NavMeshSourceMesh components on its
// object and below it (active ones only, in world space). The surface owns its Detour mesh; agents that
// stand on it walk it through the Navigation service's crowd for it. One surface per level part; several
// may sit side by side.

#include "platform/core/Component.h"
#include "platform/math/Math.h"

#include <memory>

namespace platform {

namespace navdetail {
struct SurfaceData;
}

class NavMeshSurface final : public Component {
public:
    float agentRadius = 0.5f; ///< [Units: m] [Limit: >= 0] walkable area keeps this far from edges, obstacles
    float agentHeight = 2.0f; ///< [Units: m] [Limit: > 0] clearance needed under anything above the floor
    float agentClimb = 0.4f;  ///< [Units: m] [Limit: >= 0] highest step walked up
    float agentSlope = 45.0f; ///< [Units: deg] [Limit: 0..89] steepest walkable floor
    float cellSize = 0.2f; ///< [Units: m] [Limit: > 0] voxel size across; bake time grows with 1 / cellSize²
    /// [Units: m] [Limit: > 0] voxel size upward; mesh heights are within half of it
    float cellHeight = 0.1f;
    float minRegionArea = 2.0f; ///< [Units: m²] walkable islands smaller than this are dropped

    NavMeshSurface();
    ~NavMeshSurface() override;

    /// Bakes the mesh now from the sources under this object; replaces any earlier mesh (agents on it are put
    /// back on the new one). False, with a warning in the log, when nothing walkable comes out (the old mesh
    /// is then removed).
    bool BuildNavMesh();
    /// Drops the mesh; agents on it stop and wait, off any mesh, until a mesh appears under them.
    void RemoveData();
    bool HasData() const;
    int PolygonCount() const;  ///< polygons of the baked mesh; 0 without one
    Vector3 boundsMin() const; ///< world box of the baked mesh; zero without one
    Vector3 boundsMax() const;

private:
    friend class Navigation;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    std::unique_ptr<navdetail::SurfaceData> _data;
    bool _registered = false; ///< the Navigation service has a crowd for this surface
};

} // namespace platform
