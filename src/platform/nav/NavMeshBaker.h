#pragma once
// Internal to platform/nav (not for other folders): turns world-space source geometry into one Detour
// tile with Recast (heightfield, compact heightfield, obstacle carving, erosion, regions, contours,
// polygon mesh, detail mesh). Its scratch (vectors, build context, Recast's own allocations through the
// bake arena) is kept between bakes.

#include "NavMemory.h"

#include "platform/math/Math.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class NavMeshSourceBox;
class NavMeshSourceMesh;
} // namespace platform

namespace platform::navdetail {

/// The numbers a bake runs with; NavMeshSurface fills them from its fields.
struct BakeSettings {
    float agentRadius = 0.5f;   ///< [Units: m] the walkable area keeps this far from edges and obstacles
    float agentHeight = 2.0f;   ///< [Units: m] clearance under anything above the floor
    float agentClimb = 0.4f;    ///< [Units: m] highest step walked up
    float agentSlope = 45.0f;   ///< [Units: deg] [Limit: 0..89] steepest walkable floor
    float cellSize = 0.2f;      ///< [Units: m] [Limit: > 0] voxel size across
    float cellHeight = 0.1f;    ///< [Units: m] [Limit: > 0] voxel size upward
    float minRegionArea = 2.0f; ///< [Units: m²] islands smaller than this are dropped
};

/// One baked tile.
struct BakeResult {
    unsigned char* data = nullptr; ///< Detour tile data from dtAlloc; the caller owns it
    int size = 0;                  ///< [Units: bytes]
    Vector3 boundsMin{0.0f};       ///< world box of the tile
    Vector3 boundsMax{0.0f};
    int polygonCount = 0;
};

class NavMeshBaker {
public:
    NavMeshBaker();
    ~NavMeshBaker();
    NavMeshBaker(const NavMeshBaker&) = delete;
    NavMeshBaker& operator=(const NavMeshBaker&) = delete;

    /// Forgets the collected geometry (keeps the memory).
    void Clear();
    /// A box of `size` around `center` in the space `toWorld` maps from. Walkable: its floor-like faces are
    /// walked on. Not walkable: its footprint (plus the agent's height below it) is carved out.
    void AddBox(const Matrix4& toWorld, const Vector3& center, const Vector3& size, bool walkable);
    /// Triangles (three indices each, front face clockwise: normal = cross(b - a, c - a)). Walkable: the
    /// floor-like ones are walked on; not walkable: they are solid and block what they cover.
    void AddTriangles(const Matrix4& toWorld, const Vector3* vertices, size_t vertexCount,
                      const uint32_t* indices, size_t indexCount, bool walkable);
    /// Bakes what was added (and uses it up: Clear and add again before the next Build); false, with a
    /// warning in the log, when nothing walkable comes out.
    bool Build(const BakeSettings& settings, BakeResult& out);

    size_t ArenaCapacity() const { return _arena.Capacity(); } ///< [Units: bytes] Recast scratch kept

    // Lists a surface gathers its sources into; kept here so that gathering reuses their memory.
    std::vector<NavMeshSourceBox*> boxScratch;
    std::vector<NavMeshSourceMesh*> meshScratch;

private:
    struct Obstacle {
        float verts[8 * 3]; ///< convex footprint in x/z (y unused), at most 8 corners
        int count = 0;
        float ymin = 0.0f; ///< [Units: m] lowest and highest point of the box
        float ymax = 0.0f;
    };
    class Context;

    void AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c, bool walkable);

    std::unique_ptr<Context> _ctx;
    BakeArena _arena;
    std::vector<float> _verts;         ///< x, y, z per vertex, world space
    std::vector<int> _tris;            ///< three vertex indices per triangle
    std::vector<uint8_t> _walkable;    ///< per triangle: 1 from a walkable source
    std::vector<unsigned char> _areas; ///< per triangle: Recast area id
    std::vector<Obstacle> _obstacles;
};

} // namespace platform::navdetail
