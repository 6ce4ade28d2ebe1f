// The browser build's libraries, each found through the targets the game links and called once under
// Node.js: the headers are the right ones (SDL 2, not emscripten's SDL 1.2), the archives link together
// (Dear ImGui's font atlas on stb's truetype and rect_pack) and each does its work in wasm.
#include <CLI/CLI.hpp>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <GLES3/gl3.h>
#include <Recast.h>
#include <SDL.h>
#include <SDL_mixer.h>
#include <btBulletDynamicsCommon.h>
#include <fmt/format.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <imgui.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <stb_image_write.h>
#include <stb_truetype.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// Gives each library one small job with a known result and reports it through Check, which prints
// a line and adds to one of two shared counters. A failed check is counted and the run goes on, so
// one run shows every failed check it reaches; main turns the failure count into the exit code.
// Inside a function the steps are chained with an ok flag, so a later step runs only on what the
// earlier ones built. The counters are the only state the check functions share in this code.
static_assert(SDL_MAJOR_VERSION == 2, "SDL's headers must be SDL 2's");
// Tested while compiling only: no GL function is called here, since that would need a context.
static_assert(GL_ES_VERSION_3_0 == 1, "GLES 3 headers");

namespace {

int g_passed = 0;
int g_failed = 0;

// The detail is printed for passes too, so the log of a good run still shows versions and measured
// values.
void Check(const char* what, bool ok, const std::string& detail = {})
{
    std::printf("%s %s%s%s\n", ok ? "ok" : "FAILED", what, detail.empty() ? "" : ": ", detail.c_str());
    (ok ? g_passed : g_failed)++;
}

void CheckSdl()
{
    SDL_version linked;
    SDL_GetVersion(&linked);
    // The version is compared first, so SDL_Init does not run on a wrong major version. Only
    // timers and events are started, which need no window.
    Check("SDL2", linked.major == 2 && SDL_Init(SDL_INIT_TIMER | SDL_INIT_EVENTS) == 0,
          fmt::format("{}.{}.{}", linked.major, linked.minor, linked.patch));
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
    SDL_Event got{};
    // Polling takes the oldest event, so this passes only if nothing was queued ahead of the
    // pushed one.
    Check("SDL2 events", SDL_PollEvent(&got) == 1 && got.type == SDL_USEREVENT);
    SDL_Quit();
    // The mixer's version can be asked without opening audio, so it does not matter that SDL has
    // already quit. The result points to the library's own data and is not freed.
    const SDL_version* mixer = Mix_Linked_Version();
    Check("SDL2_mixer", mixer->major == 2, fmt::format("{}.{}.{}", mixer->major, mixer->minor, mixer->patch));
}

void CheckSqlite()
{
    sqlite3* db = nullptr;
    bool ok =
        sqlite3_open(":memory:", &db) == SQLITE_OK &&
        sqlite3_exec(db, "CREATE TABLE kv(k TEXT PRIMARY KEY, v TEXT); INSERT INTO kv VALUES('a', 'b');",
                     nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* st = nullptr;
    std::string v;
    if (ok && sqlite3_prepare_v2(db, "SELECT v FROM kv WHERE k = 'a'", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        v = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    // Finalizing comes before closing, because sqlite3_close refuses a connection with open
    // statements. The column text belongs to the statement, which is why it was copied into v
    // first. If nothing was prepared, st is null and finalizing does nothing.
    sqlite3_finalize(st);
    sqlite3_close(db);
    Check("SQLite", ok && v == "b", sqlite3_libversion());

    // The game's saves: a file in WAL mode.
    std::string mode;
    ok = sqlite3_open("/tmp/web-deps-check.db", &db) == SQLITE_OK &&
         sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &st, nullptr) == SQLITE_OK &&
         sqlite3_step(st) == SQLITE_ROW;
    if (ok)
        mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    // The first writes after the switch. CREATE TABLE fails if t already exists, so the check
    // needs a database file without it.
    ok = ok && sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(1);", nullptr, nullptr, nullptr) ==
                   SQLITE_OK;
    sqlite3_close(db);
    Check("SQLite WAL file", ok && mode == "wal", mode);
}

void CheckBullet()
{
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // The world keeps pointers to the four objects above. Locals are destroyed in reverse order,
    // so they must stay declared before it.
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));
    btStaticPlaneShape groundShape(btVector3(0, 1, 0), 0);
    // Mass 0 makes the body static: gravity does not move it.
    btRigidBody ground(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &groundShape));
    world.addRigidBody(&ground);
    btSphereShape ballShape(0.5f);
    btVector3 inertia;
    ballShape.calculateLocalInertia(1, inertia);
    btDefaultMotionState motion(btTransform(btQuaternion::getIdentity(), btVector3(0, 5, 0)));
    btRigidBody ball(btRigidBody::btRigidBodyConstructionInfo(1, &motion, &ballShape, inertia));
    world.addRigidBody(&ball);
    // 240 steps of 1/60 s are 4 s. The ball's centre falls from 5 to 0.5, which takes about sqrt(2
    // * 4.5 / 9.81) = 0.96 s, and the rest lets it settle with its centre one radius above the
    // plane.
    for (int i = 0; i < 240; ++i)
        world.stepSimulation(1.0f / 60, 1, 1.0f / 60);
    float y = ball.getCenterOfMassPosition().y();
    // The bodies are declared after the world and so are destroyed before it; they must be taken
    // out first or the world would hold dangling pointers.
    world.removeRigidBody(&ball);
    world.removeRigidBody(&ground);
    Check("Bullet", std::fabs(y - 0.5f) < 0.05f, fmt::format("the ball rests at y = {:.3f}", y));
}

void CheckRecastDetour()
{
    // A 10 x 10 floor of two triangles, through Recast's whole pipeline to a Detour mesh and a crowd.
    const float verts[] = {0, 0, 0, 10, 0, 0, 10, 0, 10, 0, 0, 10};
    const int tris[] = {0, 2, 1, 0, 3, 2};
    rcConfig cfg{};
    cfg.cs = 0.3f;
    cfg.ch = 0.2f;
    cfg.walkableSlopeAngle = 45;
    // Height, climb and radius are counted in cells: 10 * 0.2 = 2 units high, 4 * 0.2 = 0.8 of
    // climb, 2 * 0.3 = 0.6 of radius.
    cfg.walkableHeight = 10;
    cfg.walkableClimb = 4;
    cfg.walkableRadius = 2;
    cfg.maxEdgeLen = 40;
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8;
    cfg.mergeRegionArea = 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = 1.8f;
    cfg.detailSampleMaxError = 0.2f;
    rcCalcBounds(verts, 4, cfg.bmin, cfg.bmax);
    // The floor is flat, so its bounds have no height; the top is raised to give the heightfield
    // some.
    cfg.bmax[1] += 1;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    rcContext ctx(false);
    rcHeightfield* hf = rcAllocHeightfield();
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcContourSet* cset = rcAllocContourSet();
    rcPolyMesh* pmesh = rcAllocPolyMesh();
    rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
    unsigned char areas[2] = {RC_WALKABLE_AREA, RC_WALKABLE_AREA};
    // Each stage reads what the one before it filled in, and the first failure skips the rest. The
    // distance field has to exist before the regions are built from it.
    bool ok =
        rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch) &&
        rcRasterizeTriangles(&ctx, verts, 4, tris, areas, 2, *hf) &&
        rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf) &&
        rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) && rcBuildDistanceField(&ctx, *chf) &&
        rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea) &&
        rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset) &&
        rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh) &&
        rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh);
    Check("Recast", ok && pmesh->npolys > 0, fmt::format("{} polygons", ok ? pmesh->npolys : 0));

    // The default query filter accepts only polygons with a flag bit set, so with flags left at 0
    // the searches below would find nothing.
    for (int i = 0; ok && i < pmesh->npolys; ++i)
        pmesh->flags[i] = 1;
    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Detour wants world units here, so the cell counts are multiplied back: 2, 0.6 and 0.8.
    params.walkableHeight = cfg.walkableHeight * cfg.ch;
    params.walkableRadius = cfg.walkableRadius * cfg.cs;
    params.walkableClimb = cfg.walkableClimb * cfg.ch;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    ok = ok && dtCreateNavMeshData(&params, &data, &size);
    dtNavMesh* nav = dtAllocNavMesh();
    // With DT_TILE_FREE_DATA the mesh owns the buffer once init succeeds, and dtFreeNavMesh
    // releases it. Until then it belongs to this function, which frees it below on failure.
    ok = ok && dtStatusSucceed(nav->init(data, size, DT_TILE_FREE_DATA));
    if (!ok)
        dtFree(data);
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    dtPolyRef start = 0, end = 0;
    float startPos[3], endPos[3];
    const float a[3] = {1, 0, 1}, b[3] = {9, 0, 9}, extents[3] = {1, 1, 1};
    dtQueryFilter filter;
    dtPolyRef path[32];
    int pathCount = 0;
    // findNearestPoly can succeed without finding a polygon and then leaves the reference 0, so
    // start and end are tested as well as the status.
    ok = ok && dtStatusSucceed(query->init(nav, 256)) &&
         dtStatusSucceed(query->findNearestPoly(a, extents, &filter, &start, startPos)) &&
         dtStatusSucceed(query->findNearestPoly(b, extents, &filter, &end, endPos)) && start && end &&
         dtStatusSucceed(query->findPath(start, end, startPos, endPos, &filter, path, &pathCount, 32));
    Check("Detour", ok && pathCount > 0, fmt::format("a path of {} polygons", pathCount));

    dtCrowd* crowd = dtAllocCrowd();
    ok = ok && crowd->init(4, 0.6f, nav);
    dtCrowdAgentParams ap{};
    ap.radius = 0.6f;
    ap.height = 2;
    ap.maxAcceleration = 8;
    ap.maxSpeed = 3.5f;
    ap.collisionQueryRange = 7;
    ap.pathOptimizationRange = 18;
    int agent = ok ? crowd->addAgent(startPos, &ap) : -1;
    ok = agent >= 0 && crowd->requestMoveTarget(agent, end, endPos);
    // One second at no more than 3.5 units/s cannot cover the 11 or so units to the target, so the
    // check asks only that the agent moved towards it in x and z.
    for (int i = 0; ok && i < 60; ++i)
        crowd->update(1.0f / 60, nullptr);
    const float* pos = ok ? crowd->getAgent(agent)->npos : startPos;
    Check("DetourCrowd", ok && pos[0] > startPos[0] && pos[2] > startPos[2],
          fmt::format("the agent walked to ({:.2f}, {:.2f})", pos[0], pos[2]));

    // The crowd and the query both refer to the mesh, so they go first. pos may point into the
    // crowd and must not be read after this.
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(nav);
    rcFreePolyMeshDetail(dmesh);
    rcFreePolyMesh(pmesh);
    rcFreeContourSet(cset);
    rcFreeCompactHeightfield(chf);
    rcFreeHeightField(hf);
}

void CheckImguiAndStb()
{
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->AddFontDefault();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // Asking for the pixels builds the atlas, which must happen before the first frame as no
    // renderer backend does it here. The atlas owns the pixels.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    // With no platform backend, the display size and frame time have to be set by hand.
    io.DisplaySize = ImVec2(540, 960);
    io.DeltaTime = 1.0f / 60;
    int drawn = 0;
    for (int frame = 0; frame < 2; ++frame) { // a new window shows from its second frame on
        ImGui::NewFrame();
        ImGui::Begin("check");
        ImGui::Text("%s", "web");
        ImGui::End();
        ImGui::Render();
        drawn = ImGui::GetDrawData()->TotalVtxCount;
    }
    Check("Dear ImGui", pixels && w > 0 && h > 0 && drawn > 0,
          fmt::format("{}, a {}x{} font atlas, {} vertices", IMGUI_VERSION, w, h, drawn));
    ImGui::DestroyContext();

    std::vector<unsigned char> png;
    const unsigned char rgb[2 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    // It captures nothing, so it converts to the plain function pointer stb takes; the vector
    // arrives through the context argument. Appending also works if the data comes in several
    // pieces.
    auto sink = [](void* ctx, void* bytes, int n) {
        auto* out = static_cast<std::vector<unsigned char>*>(ctx);
        out->insert(out->end(), static_cast<unsigned char*>(bytes), static_cast<unsigned char*>(bytes) + n);
    };
    bool ok = stbi_write_png_to_func(sink, &png, 2, 2, 3, rgb, 2 * 3) != 0;
    // A PNG opens with an 8-byte signature holding "PNG" at bytes 1 to 3. The size is tested first
    // so that the indexing stays in range.
    Check("stb_image_write", ok && png.size() > 8 && png[1] == 'P' && png[2] == 'N' && png[3] == 'G',
          fmt::format("{} bytes of PNG", png.size()));
}

void CheckHeaderLibraries()
{
    auto j = nlohmann::json::parse(R"({"speed": 3.5, "name": "web"})");
    Check("nlohmann-json", j["speed"].get<double>() == 3.5 && j["name"] == "web", j.dump());
    // A quarter turn about y takes +x to -z, so z should be -1 and x 0. The tolerance is there
    // because the cosine of 90 degrees is not exactly 0 in floats.
    glm::mat4 m = glm::rotate(glm::mat4(1), glm::radians(90.0f), glm::vec3(0, 1, 0));
    glm::vec4 v = m * glm::vec4(1, 0, 0, 1);
    Check("glm", std::fabs(v.z + 1) < 1e-5f && std::fabs(v.x) < 1e-5f);
    Check("fmt", fmt::format("{:>5}|{:.2f}", 42, 3.14159) == "   42|3.14");
    CLI::App app("check");
    int levels = 0;
    // The option keeps a reference to levels and parse writes through it, so levels must outlive
    // the parse.
    app.add_option("--levels", levels);
    const char* argv[] = {"check", "--levels", "6"};
    app.parse(3, argv);
    Check("CLI11", levels == 6);
}

} // namespace

int main()
{
    CheckSdl();
    CheckSqlite();
    CheckBullet();
    CheckRecastDetour();
    CheckImguiAndStb();
    CheckHeaderLibraries();
    std::printf("web-deps: %d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}
