/*
 * Bakes the source components under a surface's object into a single Detour tile and keeps the
 * resulting mesh for as long as the surface needs it. A rebuild gathers the sources, bakes them,
 * has the navigation service detach its agents, swaps the tile, then reports the new mesh so that
 * agents can rejoin. The service's crowds and queries point into the mesh held here, so they must
 * let go before it is freed.
 */
#include "platform/nav/NavMeshSurface.h"

#include "NavInternal.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/nav/NavMeshSourceBox.h"
#include "platform/nav/NavMeshSourceMesh.h"
#include "platform/nav/Navigation.h"

#include <DetourAlloc.h>

namespace platform {

namespace navdetail {

SurfaceData::~SurfaceData()
{
    // Frees the tile data as well, since tiles are added with DT_TILE_FREE_DATA.
    dtFreeNavMesh(mesh);
}

// Takes over the tile data whatever the outcome: baked.data is null on return, and each failure
// path frees the block itself.
SurfaceData::InstallResult SurfaceData::Install(BakeResult& baked)
{
    dtNavMeshParams p{};
    p.orig[0] = baked.boundsMin.x;
    p.orig[1] = baked.boundsMin.y;
    p.orig[2] = baked.boundsMin.z;
    p.tileWidth = baked.boundsMax.x - baked.boundsMin.x;
    // Detour's tile height is the extent along z, not y: a box from (0, 0, 0) to (20, 3, 10) gives
    // width 20 and height 10.
    p.tileHeight = baked.boundsMax.z - baked.boundsMin.z;
    p.maxTiles = 1;
    p.maxPolys = 1 << 16;
    unsigned char* data = baked.data;
    baked.data = nullptr;

    // The origin and tile size are fixed by init, so a mesh is reused only on an exact match. The
    // top of the box is not compared: a rebake that only raises boundsMax.y still reuses it.
    const bool same = mesh && p.orig[0] == params.orig[0] && p.orig[1] == params.orig[1] &&
                      p.orig[2] == params.orig[2] && p.tileWidth == params.tileWidth &&
                      p.tileHeight == params.tileHeight;
    if (same) {
        // Removing a tile changes its salt, so polygon references from the old tile no longer
        // validate.
        if (tile)
            mesh->removeTile(tile, nullptr, nullptr); // frees the old tile's data
        tile = 0;
    } else {
        dtFreeNavMesh(mesh);
        tile = 0;
        mesh = dtAllocNavMesh();
        if (!mesh || dtStatusFailed(mesh->init(&p))) {
            dtFreeNavMesh(mesh);
            mesh = nullptr;
            dtFree(data);
            return InstallResult::Failed;
        }
        params = p;
    }
    // The mesh owns the data only once addTile succeeds.
    if (dtStatusFailed(mesh->addTile(data, baked.size, DT_TILE_FREE_DATA, 0, &tile))) {
        dtFree(data);
        tile = 0;
        return InstallResult::Failed;
    }
    boundsMin = baked.boundsMin;
    boundsMax = baked.boundsMax;
    polygonCount = baked.polygonCount;
    return same ? InstallResult::SameMesh : InstallResult::NewMesh;
}

} // namespace navdetail

NavMeshSurface::NavMeshSurface() = default;
NavMeshSurface::~NavMeshSurface() = default;

bool NavMeshSurface::BuildNavMesh()
{
    Navigation* nav = Navigation::Current();
    // Without the service (a tool, a test of baking alone) a one-off baker does the work.
    std::unique_ptr<navdetail::NavMeshBaker> ownBaker;
    if (!nav)
        ownBaker = std::make_unique<navdetail::NavMeshBaker>();
    navdetail::NavMeshBaker& baker = nav ? nav->Baker() : *ownBaker;

    baker.Clear();
    baker.boxScratch.clear();
    baker.meshScratch.clear();
    gameObject().GetComponentsInChildren(baker.boxScratch);
    gameObject().GetComponentsInChildren(baker.meshScratch);
    for (const NavMeshSourceBox* box : baker.boxScratch)
        baker.AddBox(box->transform().localToWorldMatrix(), box->center, box->size, box->walkable);
    for (const NavMeshSourceMesh* m : baker.meshScratch)
        baker.AddTriangles(m->transform().localToWorldMatrix(), m->vertices.data(), m->vertices.size(),
                           m->indices.data(), m->indices.size(), m->walkable);

    navdetail::BakeSettings settings;
    settings.agentRadius = agentRadius;
    settings.agentHeight = agentHeight;
    settings.agentClimb = agentClimb;
    settings.agentSlope = agentSlope;
    settings.cellSize = cellSize;
    settings.cellHeight = cellHeight;
    settings.minRegionArea = minRegionArea;
    navdetail::BakeResult baked;
    // Baking comes before the service is told, so agents stay on the old mesh until the result is
    // known.
    if (!baker.Build(settings, baked)) {
        Log::Warning("NavMeshSurface '{}': the bake made no mesh ({} boxes, {} meshes)", gameObject().name(),
                     baker.boxScratch.size(), baker.meshScratch.size());
        RemoveData();
        return false;
    }

    // Must precede Install, which frees the old tile or the whole mesh while crowd agents could
    // still refer to it.
    if (nav && _registered)
        nav->SurfaceWillChange(*this);
    if (!_data)
        _data = std::make_unique<navdetail::SurfaceData>();
    if (_data->Install(baked) == navdetail::SurfaceData::InstallResult::Failed) {
        Log::Error("NavMeshSurface '{}': Detour could not take the baked tile", gameObject().name());
        RemoveData();
        return false;
    }
    // A disabled surface just keeps its mesh; OnEnable hands it over later.
    if (nav && isActiveAndEnabled())
        nav->SurfaceBaked(*this);
    return true;
}

void NavMeshSurface::RemoveData()
{
    // The service drops its crowd and query first, as both use the mesh that the reset below
    // frees.
    if (_registered)
        if (Navigation* nav = Navigation::Current())
            nav->SurfaceRemoved(*this);
    _registered = false;
    _data.reset();
}

bool NavMeshSurface::HasData() const
{
    // The tile is checked too, because a failed addTile leaves a mesh without one.
    return _data && _data->mesh && _data->tile;
}
int NavMeshSurface::PolygonCount() const
{
    return HasData() ? _data->polygonCount : 0;
}
Vector3 NavMeshSurface::boundsMin() const
{
    return HasData() ? _data->boundsMin : Vector3(0.0f);
}
Vector3 NavMeshSurface::boundsMax() const
{
    return HasData() ? _data->boundsMax : Vector3(0.0f);
}

void NavMeshSurface::OnEnable()
{
    if (HasData())
        if (Navigation* nav = Navigation::Current())
            nav->SurfaceBaked(*this);
}

// Keeps the baked data, so enabling again needs no new bake.
void NavMeshSurface::OnDisable()
{
    if (_registered)
        if (Navigation* nav = Navigation::Current())
            nav->SurfaceRemoved(*this);
    _registered = false;
}

void NavMeshSurface::OnDestroy()
{
    RemoveData();
}

} // namespace platform
