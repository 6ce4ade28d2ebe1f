/*
 * Builds the park's scenery from primitives, merging the coloured parts of each piece into one
 * mesh. The Add helpers append a tree, lamp or bench to a combiner that the caller owns, so the
 * same shapes serve in several pieces. Path and hedge meshes depend on a length and are built anew
 * on each call. The block, bench, fountain and planter meshes are built once and shared, and
 * BuildLawnProp keeps one mesh per side and variant, so a change to any of these shows wherever it
 * is used.
 */
#include "content/ParkModels.h"

#include "content/GameLayers.h"
#include "content/ModelKit.h"
#include "content/Palette.h"
#include "platform/math/PortableMath.h"
#include "platform/math/Rotation.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"

#include <cmath>

namespace game::park {

using namespace platform;
using kit::Place;
namespace pal = palette;

namespace {

// A round tree: trunk of `height` [m] to the crown's foot, crown of `radius` [m] in green `leaves`.
void AddRoundTree(MeshCombiner& c, const Vector3& at, float height, float radius, int leaves)
{
    // The trunk runs 0.4 m past the crown's foot so that no gap shows. With height 2.6 and radius
    // 1.8 it ends at 3.0, while the flattened crown, centred at 4.04 with a half-height of 1.53,
    // begins at 2.51.
    c.Add(MeshBuilder::Cylinder(0.2f, height + 0.4f, 8),
          TRS(at + Vector3(0, (height + 0.4f) * 0.5f, 0), QuatIdentity()), pal::kTrunk);
    // The index must not be negative: % keeps the sign, and the lookup would land before the
    // array.
    const Vector4 green = pal::kLeaves[leaves % 3];
    c.Add(MeshBuilder::Sphere(radius, 10, 7),
          TRS(at + Vector3(0, height + radius * 0.8f, 0), QuatIdentity(), Vector3(1.0f, 0.85f, 1.0f)), green);
    c.Add(MeshBuilder::Sphere(radius * 0.6f, 8, 6),
          TRS(at + Vector3(radius * 0.55f, height + radius * 0.4f, radius * 0.3f), QuatIdentity()),
          green * Vector4(0.92f, 0.92f, 0.92f, 1.0f));
}

// A pointed tree: three stacked cones over a short trunk, `height` [m] to the tip.
void AddPointedTree(MeshCombiner& c, const Vector3& at, float height, int leaves)
{
    c.Add(MeshBuilder::Cylinder(0.18f, 1.0f, 8), TRS(at + Vector3(0, 0.5f, 0), QuatIdentity()), pal::kTrunk);
    const Vector4 green = pal::kLeaves[leaves % 3];
    // Cones are 1.1 tiers tall but only 0.75 tiers apart, so each overlaps the next by 0.35 and
    // the trunk never shows between them. Radii shrink 1.5, 1.1, 0.7. The height must exceed 0.8,
    // or the tiers vanish or turn negative.
    const float tier = (height - 0.8f) / 2.2f;
    for (int i = 0; i < 3; ++i) {
        const float r = 1.5f - 0.4f * static_cast<float>(i);
        const float y = 0.8f + tier * (0.5f + 0.75f * static_cast<float>(i));
        c.Add(MeshBuilder::Cone(r, tier * 1.1f, 10), TRS(at + Vector3(0, y, 0), QuatIdentity()), green);
    }
}

// A park lamp: a dark pole with a pale globe, 3.2 m high.
void AddLamp(MeshCombiner& c, const Vector3& at)
{
    c.Add(MeshBuilder::Cylinder(0.09f, 3.0f, 8), TRS(at + Vector3(0, 1.5f, 0), QuatIdentity()), pal::kIron);
    c.Add(MeshBuilder::Sphere(0.28f, 10, 7), TRS(at + Vector3(0, 3.2f, 0), QuatIdentity()), pal::kFlagstone);
}

// Adds a bench that faces local +z, its backrest at negative z, turned by `yaw` degrees. Each
// part's offset and its orientation both go through the same rotation, so the bench turns as one
// piece about `at`.
void AddBench(MeshCombiner& c, const Vector3& at, float yaw)
{
    const Quaternion q = Euler(0, yaw, 0);
    auto put = [&](const Mesh& m, const Vector3& local, const Vector4& color) {
        c.Add(m, TRS(at + q * local, q), color);
    };
    put(MeshBuilder::Box({2.0f, 0.08f, 0.5f}), {0, 0.45f, 0}, pal::kBenchWood);
    put(MeshBuilder::Box({2.0f, 0.3f, 0.06f}), {0, 0.75f, -0.24f}, pal::kBenchWood);
    for (float x : {-0.85f, 0.85f}) {
        put(MeshBuilder::Box({0.08f, 0.45f, 0.45f}), {x, 0.22f, 0}, pal::kIron);
        put(MeshBuilder::Box({0.08f, 0.5f, 0.06f}), {x, 0.7f, -0.25f}, pal::kIron);
    }
}

} // namespace

// Makes an 8 m wide path centred on the origin, its walking surface at y = 0. The gravel tops out
// at 0.01 and the flagstones at 0.012, so they do not share a plane with the slab and flicker.
Mesh PathMesh(float length)
{
    MeshCombiner c;
    c.Add(MeshBuilder::Box({8.0f, 0.2f, length}), TRS({0, -0.1f, 0}, QuatIdentity()), pal::kPath);
    // Darker gravel along each hedge, flagstones down the middle in pairs that shift from row to row.
    for (float x : {-3.75f, 3.75f})
        c.Add(MeshBuilder::Box({0.5f, 0.01f, length}), TRS({x, 0.005f, 0}, QuatIdentity()), pal::kPathEdge);
    int row = 0;
    // A length of 10 gives six rows, at z = -4.1, -2.6 and so on to 3.4; the next, 4.9, fails the
    // test. Stones are 1.1 m long on a 1.5 m step, which leaves 0.4 m gaps. A length of 1.4 or
    // less gets no stones.
    for (float z = -length * 0.5f + 0.9f; z + 0.5f < length * 0.5f; z += 1.5f, ++row) {
        const float shift = (row % 2 == 0) ? -0.35f : 0.35f;
        for (float x : {-0.6f + shift, 0.6f + shift})
            c.Add(MeshBuilder::Box({1.0f, 0.012f, 1.1f}), TRS({x, 0.006f, z}, QuatIdentity()),
                  pal::kFlagstone);
    }
    return c.Build();
}

// Makes a hedge centred on the origin and standing on y = 0. The paler top slab sinks 2 cm into
// the body, so the two join without a seam.
Mesh HedgeMesh(float length)
{
    MeshCombiner c;
    c.Add(MeshBuilder::Box({0.6f, 0.9f, length}), TRS({0, 0.45f, 0}, QuatIdentity()), pal::kHedge);
    c.Add(MeshBuilder::Box({0.5f, 0.12f, length - 0.1f}), TRS({0, 0.94f, 0}, QuatIdentity()), pal::kHedgeTop);
    // Round clipped tops every 2.5 m break the long line; one sphere, built once, placed at each.
    const Mesh top = MeshBuilder::Sphere(0.42f, 10, 6);
    // A length of 10 puts tops at z = -3.75, -1.25, 1.25 and 3.75. Starting half a step in keeps
    // the 2.5 m rhythm across pieces laid end to end, as long as the length is a multiple of 2.5.
    for (float z = -length * 0.5f + 1.25f; z < length * 0.5f - 0.5f; z += 2.5f)
        c.Add(top, TRS({0, 1.0f, z}, QuatIdentity(), Vector3(1.0f, 0.7f, 1.2f)), pal::kHedgeTop);
    return c.Build();
}

// The bushes rise to 1.48 m and reach x = 1.4 on either side, a little past the 2.7 m plinth, so
// the visible outline is larger than the main box.
std::shared_ptr<Mesh> HedgeBlockMesh()
{
    static const std::shared_ptr<Mesh> mesh = kit::Combine(
        {Place(MeshBuilder::Box({2.6f, 1.1f, 1.0f}), pal::kHedge, {0, 0.55f, 0}),
         Place(MeshBuilder::Box({2.5f, 0.12f, 0.9f}), pal::kHedgeTop, {0, 1.14f, 0}),
         Place(MeshBuilder::Sphere(0.5f, 10, 6), pal::kHedgeTop, {-0.75f, 1.18f, 0}, {}, {1.3f, 0.6f, 0.9f}),
         Place(MeshBuilder::Sphere(0.5f, 10, 6), pal::kHedgeTop, {0.75f, 1.18f, 0}, {}, {1.3f, 0.6f, 0.9f}),
         Place(MeshBuilder::Box({2.7f, 0.15f, 1.1f}), pal::kStoneDark, {0, 0.075f, 0})});
    return mesh;
}

std::shared_ptr<Mesh> BenchMesh()
{
    static const std::shared_ptr<Mesh> mesh = [] {
        MeshCombiner c;
        AddBench(c, {0, 0, 0}, 0.0f);
        // A low wooden planter box behind the seat keeps the bench from reading as a gap.
        c.Add(MeshBuilder::Box({2.2f, 0.55f, 0.35f}), TRS({0, 0.275f, -0.45f}, QuatIdentity()),
              pal::kStoneDark);
        c.Add(MeshBuilder::Box({2.0f, 0.35f, 0.25f}), TRS({0, 0.7f, -0.45f}, QuatIdentity()), pal::kHedge);
        return std::make_shared<Mesh>(c.Build());
    }();
    return mesh;
}

// The basin and bowl are solid cylinders; the water is a thin disc whose top stands just above
// them, at 0.705 over the basin's 0.7. Lowering a disc by a centimetre would bury it in the stone.
std::shared_ptr<Mesh> FountainMesh()
{
    static const std::shared_ptr<Mesh> mesh =
        kit::Combine({Place(MeshBuilder::Cylinder(1.2f, 0.7f, 16), pal::kStone, {0, 0.35f, 0}),
                      Place(MeshBuilder::Torus(1.15f, 0.1f, 16, 6), pal::kStoneDark, {0, 0.72f, 0}),
                      Place(MeshBuilder::Cylinder(1.02f, 0.05f, 16), pal::kPond, {0, 0.68f, 0}),
                      Place(MeshBuilder::Cylinder(0.18f, 1.0f, 10), pal::kStone, {0, 1.1f, 0}),
                      Place(MeshBuilder::Cylinder(0.55f, 0.16f, 12), pal::kStone, {0, 1.35f, 0}),
                      Place(MeshBuilder::Cylinder(0.48f, 0.04f, 12), pal::kPond, {0, 1.44f, 0}),
                      Place(MeshBuilder::Sphere(0.16f, 8, 6), pal::kWater, {0, 1.62f, 0})});
    return mesh;
}

// The soil disc's place is taken by a lawn slab ending at 1.005, just above the rim's 1.0. The
// tree starts at 0.9, inside the box, so its trunk comes out of the green.
std::shared_ptr<Mesh> PlanterMesh()
{
    static const std::shared_ptr<Mesh> mesh = [] {
        MeshCombiner c;
        c.Add(MeshBuilder::Box({1.6f, 0.9f, 1.6f}), TRS({0, 0.45f, 0}, QuatIdentity()), pal::kStone);
        c.Add(MeshBuilder::Box({1.7f, 0.12f, 1.7f}), TRS({0, 0.94f, 0}, QuatIdentity()), pal::kStoneDark);
        c.Add(MeshBuilder::Box({1.4f, 0.05f, 1.4f}), TRS({0, 0.98f, 0}, QuatIdentity()), pal::kLawn);
        AddRoundTree(c, {0, 0.9f, 0}, 1.6f, 0.8f, 0);
        return std::make_shared<Mesh>(c.Build());
    }();
    return mesh;
}

// Dresses `root` with one 10 m step of lawn beside the path: a negative side lies toward -x, zero
// or positive toward +x. Placements are multiplied by d, so one layout serves both sides.
void BuildLawnProp(GameObject& root, int side, int variant)
{
    static std::shared_ptr<Mesh> meshes[2][3];
    const int s = side < 0 ? 0 : 1;
    // Wraps negative variants as well, since % alone would give a negative index: -1 becomes 2,
    // and 7 becomes 1.
    const int v = ((variant % 3) + 3) % 3;
    auto& slot = meshes[s][v];
    if (!slot) {
        const float d = side < 0 ? -1.0f : 1.0f; // away from the path
        MeshCombiner c;
        // The lawn: from just outside the hedge to well past the props, one 10 m step long.
        c.Add(MeshBuilder::Box({14.0f, 0.1f, 10.0f}), TRS({d * 11.5f, -0.06f, 5.0f}, QuatIdentity()),
              pal::kLawn);
        switch (v) {
        case 0: // a grove: a pointed tree, two round ones and a lamp by the hedge
            AddPointedTree(c, {d * 7.0f, 0, 2.5f}, 6.5f, 2);
            AddRoundTree(c, {d * 10.5f, 0, 6.5f}, 2.6f, 1.8f, 1);
            AddRoundTree(c, {d * 13.5f, 0, 2.0f}, 3.2f, 2.0f, 0);
            AddLamp(c, {d * 5.3f, 0, 8.0f});
            break;
        case 1: { // a pavilion: six posts under a red roof on a stone floor, a tree beside it
            const Vector3 at{d * 10.0f, 0, 5.0f};
            c.Add(MeshBuilder::Cylinder(3.0f, 0.3f, 8), TRS(at + Vector3(0, 0.15f, 0), QuatIdentity()),
                  pal::kStone);
            // Posts stand every 60 degrees on a 2.5 m circle, the first at (2.5, 0) and the second
            // at about (1.25, 2.17) from the centre. They span y = 0.3 to 2.9, from the floor's
            // top into the ceiling disc.
            for (int i = 0; i < 6; ++i) {
                const float a = static_cast<float>(i) * 3.14159265f / 3.0f;
                c.Add(MeshBuilder::Cylinder(0.14f, 2.6f, 8),
                      TRS(at + Vector3(2.5f * platform::pmath::Cos(a), 1.6f, 2.5f * platform::pmath::Sin(a)),
                          QuatIdentity()),
                      pal::kFlagstone);
            }
            c.Add(MeshBuilder::Cylinder(3.1f, 0.25f, 8), TRS(at + Vector3(0, 3.0f, 0), QuatIdentity()),
                  pal::kFlagstone);
            c.Add(MeshBuilder::Cone(3.6f, 1.8f, 8), TRS(at + Vector3(0, 4.0f, 0), QuatIdentity()),
                  pal::kRoofTile);
            c.Add(MeshBuilder::Sphere(0.22f, 8, 6), TRS(at + Vector3(0, 5.0f, 0), QuatIdentity()),
                  pal::kGold);
            AddRoundTree(c, {d * 6.2f, 0, 1.0f}, 2.4f, 1.5f, 2);
            break;
        }
        default: // a pond in a stone rim, with a bench and two trees
            c.Add(MeshBuilder::Cylinder(3.3f, 0.3f, 16), TRS({d * 10.5f, 0.15f, 4.5f}, QuatIdentity()),
                  pal::kStone);
            // The water is 0.3 m smaller in radius than the stone and ends slightly higher, which
            // leaves the stone visible as a rim.
            c.Add(MeshBuilder::Cylinder(3.0f, 0.05f, 16), TRS({d * 10.5f, 0.31f, 4.5f}, QuatIdentity()),
                  pal::kPond);
            c.Add(MeshBuilder::Sphere(0.22f, 8, 6), TRS({d * 9.8f, 0.45f, 5.2f}, QuatIdentity()), pal::kGold);
            // The yaw turns the bench's front toward the path at x = 0, so its sign is opposite to
            // that of d.
            AddBench(c, {d * 6.0f, 0, 1.2f}, side < 0 ? 90.0f : -90.0f);
            AddRoundTree(c, {d * 6.5f, 0, 8.5f}, 2.8f, 1.7f, 0);
            AddPointedTree(c, {d * 14.5f, 0, 8.0f}, 5.5f, 1);
            break;
        }
        slot = std::make_shared<Mesh>(c.Build());
    }
    root.SetLayer(layers::Get(layers::kBuilding)); // culled by distance on the main camera
    kit::AddVisual(root, slot);
    // Looked up after AddVisual so that a renderer added to root by that call is found.
    if (auto* r = root.GetComponent<MeshRenderer>())
        r->isStatic = true;
}

} // namespace game::park
