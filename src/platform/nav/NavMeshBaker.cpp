#include "NavMeshBaker.h"

#include "platform/core/Log.h"
#include "platform/math/PortableMath.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string_view>

namespace platform::navdetail {

namespace {

// Detour polygon flag for ground an agent may walk on; the default query filter accepts it.
constexpr unsigned short kWalkFlag = 1;
// Larger grids than this are a setting mistake (a 10 cm cell over a 200 m level), not a level part.
constexpr long kMaxCells = 4L * 1024 * 1024;

// Frees whatever Recast made during one bake, inside the bake's arena scope.
struct RecastScratch {
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* mesh = nullptr;
    rcPolyMeshDetail* detail = nullptr;
    ~RecastScratch()
    {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(contours);
        rcFreePolyMesh(mesh);
        rcFreePolyMeshDetail(detail);
    }
};

float Cross2(const Vector2& o, const Vector2& a, const Vector2& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Convex hull (x/z) of up to 8 points by the monotone chain; returns the corner count.
int Hull2D(Vector2 pts[8], int n, Vector2 out[16])
{
    std::sort(pts, pts + n,
              [](const Vector2& a, const Vector2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    int k = 0;
    for (int i = 0; i < n; ++i) {
        while (k >= 2 && Cross2(out[k - 2], out[k - 1], pts[i]) <= 0.0f)
            --k;
        out[k++] = pts[i];
    }
    for (int i = n - 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower && Cross2(out[k - 2], out[k - 1], pts[i]) <= 0.0f)
            --k;
        out[k++] = pts[i];
    }
    return std::max(k - 1, 0);
}

} // namespace

class NavMeshBaker::Context final : public rcContext {
public:
    Context() : rcContext(false) { enableLog(true); }

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override
    {
        if (category == RC_LOG_WARNING || category == RC_LOG_ERROR)
            Log::Warning("navigation bake: {}", std::string_view(msg, static_cast<size_t>(std::max(len, 0))));
    }
};

NavMeshBaker::NavMeshBaker() : _ctx(std::make_unique<Context>())
{
    InstallAllocators();
}

NavMeshBaker::~NavMeshBaker() = default;

void NavMeshBaker::Clear()
{
    _verts.clear();
    _tris.clear();
    _walkable.clear();
    _areas.clear();
    _obstacles.clear();
}

void NavMeshBaker::AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c, bool walkable)
{
    const int base = static_cast<int>(_verts.size() / 3);
    for (const Vector3* v : {&a, &b, &c}) {
        _verts.push_back(v->x);
        _verts.push_back(v->y);
        _verts.push_back(v->z);
    }
    _tris.push_back(base);
    _tris.push_back(base + 1);
    _tris.push_back(base + 2);
    _walkable.push_back(walkable ? 1 : 0);
}

void NavMeshBaker::AddBox(const Matrix4& toWorld, const Vector3& center, const Vector3& size, bool walkable)
{
    Vector3 corners[8];
    for (int i = 0; i < 8; ++i) {
        const Vector3 sign((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
        corners[i] = Vector3(toWorld * Vector4(center + size * sign, 1.0f));
    }
    if (!walkable) {
        Obstacle o;
        Vector2 pts[8];
        o.ymin = FLT_MAX;
        o.ymax = -FLT_MAX;
        for (int i = 0; i < 8; ++i) {
            pts[i] = Vector2(corners[i].x, corners[i].z);
            o.ymin = std::min(o.ymin, corners[i].y);
            o.ymax = std::max(o.ymax, corners[i].y);
        }
        Vector2 hull[16];
        const int n = Hull2D(pts, 8, hull);
        if (n < 3)
            return; // a box with no footprint carves nothing
        o.count = n;
        for (int i = 0; i < n; ++i) {
            o.verts[i * 3 + 0] = hull[i].x;
            o.verts[i * 3 + 1] = o.ymin;
            o.verts[i * 3 + 2] = hull[i].y;
        }
        _obstacles.push_back(o);
        return;
    }
    // Faces as corner quads; each triangle is turned to face away from the box's centre, so the top reads
    // as floor whatever the transform (mirrors included).
    static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    const Vector3 mid = Vector3(toWorld * Vector4(center, 1.0f));
    for (const auto& f : kFaces) {
        for (int t = 0; t < 2; ++t) {
            const Vector3& a = corners[f[0]];
            const Vector3& b = corners[f[t + 1]];
            const Vector3& c = corners[f[t + 2]];
            const Vector3 n = glm::cross(b - a, c - a);
            if (glm::dot(n, (a + b + c) / 3.0f - mid) >= 0.0f)
                AddTriangle(a, b, c, true);
            else
                AddTriangle(a, c, b, true);
        }
    }
}

void NavMeshBaker::AddTriangles(const Matrix4& toWorld, const Vector3* vertices, size_t vertexCount,
                                const uint32_t* indices, size_t indexCount, bool walkable)
{
    // A mirroring transform turns the winding over; swap two corners so the front stays the front.
    const bool mirrored = glm::determinant(Matrix4(toWorld)) < 0.0f;
    for (size_t i = 0; i + 2 < indexCount; i += 3) {
        const uint32_t ia = indices[i], ib = indices[i + 1], ic = indices[i + 2];
        if (ia >= vertexCount || ib >= vertexCount || ic >= vertexCount) {
            Log::Warning("navigation bake: a mesh source's triangle {} points past its {} vertices", i / 3,
                         vertexCount);
            continue;
        }
        const Vector3 a = Vector3(toWorld * Vector4(vertices[ia], 1.0f));
        const Vector3 b = Vector3(toWorld * Vector4(vertices[ib], 1.0f));
        const Vector3 c = Vector3(toWorld * Vector4(vertices[ic], 1.0f));
        if (mirrored)
            AddTriangle(a, c, b, walkable);
        else
            AddTriangle(a, b, c, walkable);
    }
}

bool NavMeshBaker::Build(const BakeSettings& s, BakeResult& out)
{
    out = BakeResult{};
    if (!(s.cellSize > 0.0f) || !(s.cellHeight > 0.0f) || !(s.agentHeight > 0.0f) || s.agentRadius < 0.0f ||
        s.agentClimb < 0.0f) {
        Log::Warning("navigation bake: cell size, cell height and agent height must be > 0, agent radius and "
                     "climb >= 0");
        return false;
    }
    const float cs = s.cellSize;
    const float ch = s.cellHeight;
    const float cosSlope = pmath::Cos(std::clamp(s.agentSlope, 0.0f, 89.9f) * Deg2Rad);

    // Areas by slope, and the box of the walkable geometry: only that is worth voxelising.
    const size_t triCount = _walkable.size();
    _areas.resize(triCount);
    Vector3 bmin(FLT_MAX), bmax(-FLT_MAX);
    bool anyWalkable = false;
    for (size_t t = 0; t < triCount; ++t) {
        _areas[t] = RC_NULL_AREA;
        if (!_walkable[t])
            continue;
        const float* a = &_verts[static_cast<size_t>(_tris[t * 3 + 0]) * 3];
        const float* b = &_verts[static_cast<size_t>(_tris[t * 3 + 1]) * 3];
        const float* c = &_verts[static_cast<size_t>(_tris[t * 3 + 2]) * 3];
        const Vector3 va(a[0], a[1], a[2]), vb(b[0], b[1], b[2]), vc(c[0], c[1], c[2]);
        const Vector3 n = glm::cross(vb - va, vc - va);
        const float len = glm::length(n);
        if (len > 0.0f && n.y / len >= cosSlope)
            _areas[t] = RC_WALKABLE_AREA;
        bmin = glm::min(bmin, glm::min(va, glm::min(vb, vc)));
        bmax = glm::max(bmax, glm::max(va, glm::max(vb, vc)));
        anyWalkable = true;
    }
    if (!anyWalkable) {
        Log::Warning("navigation bake: no walkable source geometry");
        return false;
    }
    // Headroom of one agent height so that anything hanging low over the floor is seen. The bottom sits on
    // the world's cell-height grid, and the geometry goes half a cell down: Recast rounds span tops up to
    // the grid, so tops come out at the nearest grid height (a road at y = 0 stays exactly at 0).
    bmax.y += s.agentHeight + ch;
    bmin.y = std::floor(bmin.y / ch) * ch - ch;
    for (size_t i = 1; i < _verts.size(); i += 3)
        _verts[i] -= 0.5f * ch;

    rcConfig cfg{};
    cfg.cs = cs;
    cfg.ch = ch;
    cfg.walkableSlopeAngle = std::clamp(s.agentSlope, 0.0f, 89.9f);
    // Cell counts with a hair of slack: 0.4 / 0.1 is 3.9999998 in floats and must still be 4 cells.
    cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / ch - 1e-3f)));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / ch + 1e-3f));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cs - 1e-3f));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cs * cs));
    cfg.mergeRegionArea = static_cast<int>(10.0f / (cs * cs));
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cs * 6.0f;
    cfg.detailSampleMaxError = ch;
    rcVcopy(cfg.bmin, &bmin.x);
    rcVcopy(cfg.bmax, &bmax.x);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (static_cast<long>(cfg.width) * cfg.height > kMaxCells) {
        Log::Warning("navigation bake: {} x {} cells is too fine a grid; raise the cell size", cfg.width,
                     cfg.height);
        return false;
    }

    _arena.Reset();
    ScopedBakeArena scope(_arena);
    RecastScratch r;
    rcContext* ctx = _ctx.get();

    r.solid = rcAllocHeightfield();
    if (!r.solid || !rcCreateHeightfield(ctx, *r.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cs, ch))
        return false;
    if (!rcRasterizeTriangles(ctx, _verts.data(), static_cast<int>(_verts.size() / 3), _tris.data(),
                              _areas.data(), static_cast<int>(triCount), *r.solid, cfg.walkableClimb))
        return false;
    rcFilterLowHangingWalkableObstacles(ctx, cfg.walkableClimb, *r.solid);
    rcFilterLedgeSpans(ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid);
    rcFilterWalkableLowHeightSpans(ctx, cfg.walkableHeight, *r.solid);

    r.chf = rcAllocCompactHeightfield();
    if (!r.chf || !rcBuildCompactHeightfield(ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid, *r.chf))
        return false;
    rcFreeHeightField(r.solid);
    r.solid = nullptr;

    // Obstacles are carved before erosion, so the agent radius is kept from them as from the edges. A floor
    // up to one agent height below an obstacle is blocked by it.
    for (const Obstacle& o : _obstacles)
        rcMarkConvexPolyArea(ctx, o.verts, o.count, o.ymin - s.agentHeight, o.ymax, RC_NULL_AREA, *r.chf);
    if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(ctx, cfg.walkableRadius, *r.chf))
        return false;
    if (!rcBuildDistanceField(ctx, *r.chf))
        return false;
    if (!rcBuildRegions(ctx, *r.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return false;

    r.contours = rcAllocContourSet();
    if (!r.contours || !rcBuildContours(ctx, *r.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *r.contours))
        return false;
    r.mesh = rcAllocPolyMesh();
    if (!r.mesh || !rcBuildPolyMesh(ctx, *r.contours, cfg.maxVertsPerPoly, *r.mesh))
        return false;
    r.detail = rcAllocPolyMeshDetail();
    if (!r.detail || !rcBuildPolyMeshDetail(ctx, *r.mesh, *r.chf, cfg.detailSampleDist,
                                            cfg.detailSampleMaxError, *r.detail))
        return false;
    // Recast lifts detail vertices one cell height above the floor they sample; put them back on it.
    for (int i = 0; i < r.detail->nverts; ++i)
        r.detail->verts[i * 3 + 1] -= ch;
    if (r.mesh->npolys == 0) {
        Log::Warning("navigation bake: the sources leave no walkable polygon (too small for the agent?)");
        return false;
    }
    for (int i = 0; i < r.mesh->npolys; ++i)
        r.mesh->flags[i] = r.mesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams p{};
    p.verts = r.mesh->verts;
    p.vertCount = r.mesh->nverts;
    p.polys = r.mesh->polys;
    p.polyAreas = r.mesh->areas;
    p.polyFlags = r.mesh->flags;
    p.polyCount = r.mesh->npolys;
    p.nvp = r.mesh->nvp;
    p.detailMeshes = r.detail->meshes;
    p.detailVerts = r.detail->verts;
    p.detailVertsCount = r.detail->nverts;
    p.detailTris = r.detail->tris;
    p.detailTriCount = r.detail->ntris;
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentClimb;
    rcVcopy(p.bmin, r.mesh->bmin);
    rcVcopy(p.bmax, r.mesh->bmax);
    p.cs = cs;
    p.ch = ch;
    p.buildBvTree = true;
    if (!dtCreateNavMeshData(&p, &out.data, &out.size)) {
        Log::Warning("navigation bake: Detour refused the polygon mesh ({} polygons)", r.mesh->npolys);
        return false;
    }
    out.boundsMin = Vector3(r.mesh->bmin[0], r.mesh->bmin[1], r.mesh->bmin[2]);
    out.boundsMax = Vector3(r.mesh->bmax[0], r.mesh->bmax[1], r.mesh->bmax[2]);
    out.polygonCount = r.mesh->npolys;
    return true;
}

} // namespace platform::navdetail
