/*
 * Gives the level's ground, covers, breakaway boxes, sky movers and doors their looks by merging
 * coloured primitives into meshes and hanging these on the caller's nodes. Road and wall meshes
 * depend on the length of a part, so they are cached by theme and length; the other shapes built
 * here are made once, on the first call of their function, and shared from then on. For the
 * ground, the nodes have to be placed before the meshes, since the meshes are attached by looking
 * the nodes up by name. Park covers, paths and hedges come from the park builders and pass through
 * the same steps.
 */
#include "PropArt.h"

#include "ArtKit.h"
#include "ParkModels.h"

#include "content/Palette.h"
#include "platform/math/Rotation.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace art {

using namespace platform;
using namespace game;
using kit::Place;
namespace pal = game::palette;

namespace {

// Meshes that depend on a length are built once per length (in centimetres) and shared.
template <class Build>
std::shared_ptr<Mesh> ByLength(std::map<int, std::shared_ptr<Mesh>>& cache, float length, Build build)
{
    // Lengths are compared as whole centimetres, so float noise does not make a second mesh:
    // 30.004 gives 3000.4, rounds to 3000 and gets the mesh made for 30. The mesh keeps the exact
    // length of the first request for its key.
    int key = static_cast<int>(std::lround(length * 100.0f));
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    auto mesh = std::make_shared<Mesh>(build(length));
    cache.emplace(key, mesh);
    return mesh;
}

// The key holds the length alone, so each theme needs its own cache; with a shared one, a park
// path could come back for a road of equal length. The dashes start 1 m in and repeat every 4 m,
// and one that would overrun the end is left out. A 20 m part has its last dash at z = 7 and the
// next part's first at 11, so the rhythm runs on.
std::shared_ptr<Mesh> RoadMesh(float length, PartTheme theme)
{
    static std::map<int, std::shared_ptr<Mesh>> cache;
    static std::map<int, std::shared_ptr<Mesh>> parkCache;
    auto mesh = theme == PartTheme::Park
                    ? ByLength(parkCache, length, park::PathMesh)
                    : ByLength(cache, length, [](float len) {
                          MeshCombiner c;
                          // The slab is 0.2 thick and centred at -0.1, which puts the surface at y
                          // = 0; the dashes lie on it, 0.01 high.
                          c.Add(MeshBuilder::Box({kRoadWidth, 0.2f, len}), TRS({0, -0.1f, 0}, QuatIdentity()),
                                pal::kRoad);
                          // Dashed lane marks a third of the way in from each wall.
                          for (float x : {-kRoadWidth / 6.0f, kRoadWidth / 6.0f})
                              for (float z = -len * 0.5f + 1.0f; z + 1.6f < len * 0.5f; z += 4.0f)
                                  c.Add(MeshBuilder::Box({0.15f, 0.01f, 1.6f}),
                                        TRS({x, 0.005f, z + 0.8f}, QuatIdentity()), pal::kRoadMark);
                          Mesh m = c.Build();
                          return m;
                      });
    return mesh;
}

// Wall posts are moved inward at the ends so that they finish flush with the part: for 10 m they
// stand at -4.75, 0 and 4.75 instead of half outside at -5 and 5. The 0.01 in the loop's limit
// keeps the last post when the float steps land slightly past the end.
std::shared_ptr<Mesh> WallMesh(float length, PartTheme theme)
{
    static std::map<int, std::shared_ptr<Mesh>> cache;
    static std::map<int, std::shared_ptr<Mesh>> parkCache;
    auto mesh = theme == PartTheme::Park
                    ? ByLength(parkCache, length, park::HedgeMesh)
                    : ByLength(cache, length, [](float len) {
                          MeshCombiner c;
                          c.Add(MeshBuilder::Box({0.4f, kWallHeight, len}),
                                TRS({0, kWallHeight * 0.5f, 0}, QuatIdentity()), pal::kWall);
                          c.Add(MeshBuilder::Box({0.5f, 0.08f, len}),
                                TRS({0, kWallHeight + 0.04f, 0}, QuatIdentity()), pal::kWallCap);
                          // Posts every 5 m break the long face up.
                          for (float z = -len * 0.5f; z <= len * 0.5f + 0.01f; z += 5.0f)
                              c.Add(MeshBuilder::Box({0.55f, kWallHeight + 0.2f, 0.5f}),
                                    TRS({0, (kWallHeight + 0.2f) * 0.5f,
                                         std::min(std::max(z, -len * 0.5f + 0.25f), len * 0.5f - 0.25f)},
                                        QuatIdentity()),
                                    pal::kWallCap);
                          return c.Build();
                      });
    return mesh;
}

} // namespace

void BuildGround(GameObject& root, float z0, float length, PartTheme theme)
{
    // The game's own nodes, so the file's names and poses are the ones the game makes; only the meshes are
    // the tool's.
    PlaceGround(root.transform(), z0, length, "");
    // The names must match the nodes that PlaceGround has just made, because the result of Find is
    // used without a check.
    kit::AddVisual(root.transform().Find("Road")->gameObject(), RoadMesh(length, theme));
    for (const char* wall : {"WallLeft", "WallRight"})
        kit::AddVisual(root.transform().Find(wall)->gameObject(), WallMesh(length, theme));
}

// The first call builds crates, barrier and pipes whatever `kind` is; later calls just pick one.
// All covers of a kind share one mesh.
void BuildCoverArt(GameObject& root, CoverKind kind)
{
    // The small crate's underside is at 1.5 - 0.3 = 1.2, the top of the large crate it rests on.
    // The band is 0.05 wider than that crate, so their faces do not coincide and flicker.
    static const std::shared_ptr<Mesh> crates = kit::Combine(
        {Place(MeshBuilder::Box({1.2f, 1.2f, 1.2f}), pal::kCover, {-0.45f, 0.6f, 0}),
         Place(MeshBuilder::Box({1.25f, 0.1f, 1.25f}), pal::kCoverBand, {-0.45f, 0.9f, 0}),
         Place(MeshBuilder::Box({1.0f, 1.0f, 1.0f}), pal::kCover, {0.65f, 0.5f, 0.05f}, {0, 12, 0}),
         Place(MeshBuilder::Box({0.9f, 0.6f, 0.9f}), pal::kCover, {-0.35f, 1.5f, 0.05f}, {0, -8, 0})});
    static const std::shared_ptr<Mesh> barrier =
        kit::Combine({Place(MeshBuilder::Box({2.6f, 1.1f, 0.6f}), pal::kWallCap, {0, 0.55f, 0}),
                      Place(MeshBuilder::Box({2.7f, 0.18f, 0.65f}), pal::kCoverBand, {0, 0.8f, 0}),
                      Place(MeshBuilder::Box({2.8f, 0.15f, 0.9f}), pal::kWall, {0, 0.075f, 0})});
    static const std::shared_ptr<Mesh> pipes = [] {
        MeshCombiner c;
        // Two pipes lie side by side at z = -0.41 and 0.41, and the third rests in the groove
        // between them. Its centre is 0.68 higher, so it is about 0.794 from the others, just
        // under two radii (0.8), and the pipes meet without a gap.
        for (int i = 0; i < 3; ++i)
            c.Add(MeshBuilder::Cylinder(0.4f, 2.4f, 12),
                  TRS({0, 0.4f + (i == 2 ? 0.68f : 0.0f), i == 2 ? 0.0f : (i == 0 ? -0.41f : 0.41f)},
                      Euler(0, 0, 90)),
                  i == 1 ? pal::kChrome : pal::kWallCap);
        return std::make_shared<Mesh>(c.Build());
    }();
    // The barrier is the starting choice, so it also serves a kind that has no case.
    std::shared_ptr<Mesh> look = barrier;
    switch (kind) {
    case CoverKind::Crates:
        look = crates;
        break;
    case CoverKind::Barrier:
        break;
    case CoverKind::Pipes:
        look = pipes;
        break;
    case CoverKind::Hedge:
        look = park::HedgeBlockMesh();
        break;
    case CoverKind::Bench:
        look = park::BenchMesh();
        break;
    case CoverKind::Fountain:
        look = park::FountainMesh();
        break;
    case CoverKind::Planter:
        look = park::PlanterMesh();
        break;
    }
    kit::AddVisual(root, look);
}

void BuildBreakawayArt(GameObject& root)
{
    // The upper box starts at 0.75 - 0.2 = 0.55, the top of the large box beneath it.
    static const std::shared_ptr<Mesh> stack = kit::Combine(
        {kit::Place(MeshBuilder::Box({0.7f, 0.55f, 0.6f}), pal::Hex(0xC8965A), {-0.2f, 0.275f, 0}),
         kit::Place(MeshBuilder::Box({0.72f, 0.06f, 0.62f}), pal::Hex(0x9C6B35), {-0.2f, 0.4f, 0}),
         kit::Place(MeshBuilder::Box({0.55f, 0.45f, 0.5f}), pal::Hex(0xB07D45), {0.35f, 0.225f, 0.05f},
                    {0, 15, 0}),
         kit::Place(MeshBuilder::Box({0.5f, 0.4f, 0.45f}), pal::Hex(0xE2C18E), {-0.1f, 0.75f, 0.02f},
                    {0, -10, 0})});
    kit::AddVisual(root, stack);
}

void BuildSkyMoverArt(GameObject& root, bool blimp)
{
    // Unit spheres stretched to different sizes. The side puffs end at 2.2 + 2.2 and -2.4 - 2.0,
    // so the cloud is 8.8 m wide and even about its origin. The alpha of 0.92 makes it slightly
    // see-through.
    static const std::shared_ptr<Mesh> cloud =
        kit::Combine({Place(MeshBuilder::Sphere(1.0f, 10, 8), pal::Hex(0xFFFFFF, 0.92f), {0, 0, 0}, {},
                            {3.2f, 1.3f, 2.0f}),
                      Place(MeshBuilder::Sphere(1.0f, 10, 8), pal::Hex(0xF4F8FF, 0.92f), {2.2f, -0.3f, 0.3f},
                            {}, {2.2f, 1.0f, 1.6f}),
                      Place(MeshBuilder::Sphere(1.0f, 10, 8), pal::Hex(0xF4F8FF, 0.92f),
                            {-2.4f, -0.4f, -0.2f}, {}, {2.0f, 0.9f, 1.5f})});
    // The fins sit at z = -3.9, so the nose points along +z. The cabin's top at -1.5 is sunk into
    // the hull, whose belly reaches -1.6, so no gap shows.
    static const std::shared_ptr<Mesh> zeppelin = kit::Combine(
        {Place(MeshBuilder::Sphere(1.0f, 14, 10), pal::Hex(0xF2B544), {0, 0, 0}, {}, {1.6f, 1.6f, 4.5f}),
         Place(MeshBuilder::Box({0.8f, 0.5f, 1.4f}), pal::Hex(0x3D8BFF), {0, -1.75f, 0.3f}),
         Place(MeshBuilder::Box({0.12f, 1.6f, 1.2f}), pal::Hex(0x3D8BFF), {0, 0.9f, -3.9f}),
         Place(MeshBuilder::Box({2.6f, 0.12f, 1.2f}), pal::Hex(0x3D8BFF), {0, 0, -3.9f})});
    kit::AddVisual(root, blimp ? zeppelin : cloud);
}

void BuildDoorArt(GameObject& root, PartTheme theme)
{
    // The same shape in every theme, in the theme's colours: posts and lintel, then the wings' panels.
    auto frameOf = [](const Vector4& post, const Vector4& trim) {
        // The posts' inner faces are at 4.3 - 0.3 = 4 m, leaving an 8 m opening. The lintel starts
        // at 2.775, a little below the posts' tops at 2.8, so they join.
        return kit::Combine({Place(MeshBuilder::Box({0.6f, 2.8f, 0.7f}), post, {-4.3f, 1.4f, 0}),
                             Place(MeshBuilder::Box({0.6f, 2.8f, 0.7f}), post, {4.3f, 1.4f, 0}),
                             Place(MeshBuilder::Box({9.2f, 0.35f, 0.7f}), post, {0, 2.95f, 0}),
                             Place(MeshBuilder::Box({9.3f, 0.12f, 0.75f}), trim, {0, 2.78f, 0}),
                             Place(MeshBuilder::Box({0.65f, 0.12f, 0.75f}), trim, {-4.3f, 1.2f, 0}),
                             Place(MeshBuilder::Box({0.65f, 0.12f, 0.75f}), trim, {4.3f, 1.2f, 0})});
    };
    // One wing in its hinge's frame, reaching 4 m along +x; the right wing is its mirror.
    auto wing = [](float dir, const Vector4& panel, const Vector4& trim) {
        // `dir` is +1 or -1 and flips x alone, which is enough to mirror the wing because its
        // parts are symmetric. The trim is 0.22 deep against the panel's 0.18, so it stands out
        // 0.02 on both faces, and the panel's foot is 0.05 above the ground.
        return kit::Combine(
            {Place(MeshBuilder::Box({3.96f, 2.4f, 0.18f}), panel, {dir * 1.98f, 1.25f, 0}),
             Place(MeshBuilder::Box({3.96f, 0.14f, 0.22f}), trim, {dir * 1.98f, 2.38f, 0}),
             Place(MeshBuilder::Box({3.96f, 0.14f, 0.22f}), trim, {dir * 1.98f, 0.2f, 0}),
             Place(MeshBuilder::Box({0.14f, 2.4f, 0.22f}), trim, {dir * 3.89f, 1.25f, 0}),
             Place(MeshBuilder::Box({0.8f, 0.8f, 0.22f}), trim, {dir * 2.4f, 1.4f, 0}, {0, 0, 45})});
    };
    struct Look {
        std::shared_ptr<Mesh> frame, leftWing, rightWing;
    };
    // The rows follow the values of PartTheme, which index the table below. A theme added to the
    // count without a row here would get null meshes.
    static const Look looks[kPartThemeCount] = {
        {frameOf(pal::kWall, pal::kDoorTrim), wing(1.0f, pal::kWall, pal::kDoorTrim),
         wing(-1.0f, pal::kWall, pal::kDoorTrim)},
        {frameOf(pal::kStone, pal::kStoneDark), wing(1.0f, pal::kIron, pal::kDoorTrim),
         wing(-1.0f, pal::kIron, pal::kDoorTrim)},
    };
    const Look& look = looks[static_cast<int>(theme)];

    kit::AddVisual(root, look.frame);
    // The wing meshes have their hinge at the origin, so turning these nodes swings the wings. The
    // left wing reaches toward +x from the left hinge and the right one toward -x, so they meet in
    // the middle.
    kit::VisualNode(root.transform(), "LeftDoor", look.leftWing, {-kDoorHingeX, 0, 0});
    kit::VisualNode(root.transform(), "RightDoor", look.rightWing, {kDoorHingeX, 0, 0});
}

} // namespace art
