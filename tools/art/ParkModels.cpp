/*
 * Builds the park's scenery meshes from coloured primitives, with the ground at y = 0. The path
 * and hedge are made anew for the length asked, while the block, bench, fountain and planter are
 * built once and shared by all callers. AddRoundTree and AddBench add their parts to a combiner
 * the caller owns, so they can be merged with other shapes, as PlanterMesh and BenchMesh do.
 */
#include "ParkModels.h"

#include "ArtKit.h"

#include "content/Palette.h"
#include "platform/math/PortableMath.h"
#include "platform/math/Rotation.h"
#include "platform/render/MeshBuilder.h"

#include <cmath>

namespace art::park {

using namespace platform;
using art::kit::Place;
namespace kit = art::kit;
namespace pal = game::palette;

// A round tree: trunk of `height` [m] to the crown's foot, crown of `radius` [m] in green `leaves`.
void AddRoundTree(MeshCombiner& c, const Vector3& at, float height, float radius, int leaves)
{
    // The trunk runs 0.4 past `height` so that it ends inside the crown and leaves no gap. For
    // height 1.6 and radius 0.8 it stops at 2.0, while the crown starts at 1.56.
    c.Add(MeshBuilder::Cylinder(0.2f, height + 0.4f, 8),
          TRS(at + Vector3(0, (height + 0.4f) * 0.5f, 0), QuatIdentity()), pal::kTrunk);
    // The remainder wraps larger numbers round the three greens; `leaves` must not be negative, or
    // the index would be too.
    const Vector4 green = pal::kLeaves[leaves % 3];
    c.Add(MeshBuilder::Sphere(radius, 10, 7),
          TRS(at + Vector3(0, height + radius * 0.8f, 0), QuatIdentity(), Vector3(1.0f, 0.85f, 1.0f)), green);
    // A smaller, slightly darker ball off to one side keeps the crown from being a plain sphere.
    c.Add(MeshBuilder::Sphere(radius * 0.6f, 8, 6),
          TRS(at + Vector3(radius * 0.55f, height + radius * 0.4f, radius * 0.3f), QuatIdentity()),
          green * Vector4(0.92f, 0.92f, 0.92f, 1.0f));
}

// A park bench with its back to -z, 2.2 m long, 1 m high.
void AddBench(MeshCombiner& c, const Vector3& at, float yaw)
{
    const Quaternion q = Euler(0, yaw, 0);
    // Turns the part's offset and the part itself by the same yaw, so the bench rotates as one
    // piece about `at`.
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

Mesh PathMesh(float length)
{
    MeshCombiner c;
    // The slab is sunk by half its thickness, which puts its walking surface at y = 0.
    c.Add(MeshBuilder::Box({8.0f, 0.2f, length}), TRS({0, -0.1f, 0}, QuatIdentity()), pal::kPath);
    // Darker gravel along each hedge, flagstones down the middle in pairs that shift from row to row.
    for (float x : {-3.75f, 3.75f})
        c.Add(MeshBuilder::Box({0.5f, 0.01f, length}), TRS({x, 0.005f, 0}, QuatIdentity()), pal::kPathEdge);
    int row = 0;
    // Rows start 0.9 from the near end and step by 1.5. For length 10 their centres run from -4.1
    // to 3.4, six rows.
    for (float z = -length * 0.5f + 0.9f; z + 0.5f < length * 0.5f; z += 1.5f, ++row) {
        // The shift puts a row's stones at x = -0.95 and 0.25, and the next row's at -0.25 and
        // 0.95, so the joints don't line up.
        const float shift = (row % 2 == 0) ? -0.35f : 0.35f;
        for (float x : {-0.6f + shift, 0.6f + shift})
            c.Add(MeshBuilder::Box({1.0f, 0.012f, 1.1f}), TRS({x, 0.006f, z}, QuatIdentity()),
                  pal::kFlagstone);
    }
    return c.Build();
}

Mesh HedgeMesh(float length)
{
    MeshCombiner c;
    c.Add(MeshBuilder::Box({0.6f, 0.9f, length}), TRS({0, 0.45f, 0}, QuatIdentity()), pal::kHedge);
    // The cap sinks 0.02 into the hedge's top at 0.9, so the two never show a seam.
    c.Add(MeshBuilder::Box({0.5f, 0.12f, length - 0.1f}), TRS({0, 0.94f, 0}, QuatIdentity()), pal::kHedgeTop);
    // Round clipped tops every 2.5 m break the long line; one sphere, built once, placed at each.
    const Mesh top = MeshBuilder::Sphere(0.42f, 10, 6);
    // Length 10 gives tops at -3.75, -1.25, 1.25 and 3.75. Multiples of 2.5 come out even at both
    // ends; the end test keeps the last ball, about 0.5 long each way, from sticking out.
    for (float z = -length * 0.5f + 1.25f; z < length * 0.5f - 0.5f; z += 2.5f)
        c.Add(top, TRS({0, 1.0f, z}, QuatIdentity(), Vector3(1.0f, 0.7f, 1.2f)), pal::kHedgeTop);
    return c.Build();
}

std::shared_ptr<Mesh> HedgeBlockMesh()
{
    // The dark base is 0.1 wider and deeper than the hedge, so it shows as a kerb all round.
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
        // The greenery starts at 0.525, a little under the planter's top at 0.55, so it looks
        // rooted in the box.
        c.Add(MeshBuilder::Box({2.0f, 0.35f, 0.25f}), TRS({0, 0.7f, -0.45f}, QuatIdentity()), pal::kHedge);
        return std::make_shared<Mesh>(c.Build());
    }();
    return mesh;
}

std::shared_ptr<Mesh> FountainMesh()
{
    // Each water disc ends slightly above the stone that holds it, 0.705 over 0.7 below and 1.46
    // over 1.43 above; level or lower, the solid cylinders would hide it.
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

std::shared_ptr<Mesh> PlanterMesh()
{
    static const std::shared_ptr<Mesh> mesh = [] {
        MeshCombiner c;
        c.Add(MeshBuilder::Box({1.6f, 0.9f, 1.6f}), TRS({0, 0.45f, 0}, QuatIdentity()), pal::kStone);
        c.Add(MeshBuilder::Box({1.7f, 0.12f, 1.7f}), TRS({0, 0.94f, 0}, QuatIdentity()), pal::kStoneDark);
        c.Add(MeshBuilder::Box({1.4f, 0.05f, 1.4f}), TRS({0, 0.98f, 0}, QuatIdentity()), pal::kLawn);
        // The tree starts at the box's top, 0.9, and the lawn reaches 1.005, so the trunk's foot
        // is hidden in the grass.
        AddRoundTree(c, {0, 0.9f, 0}, 1.6f, 0.8f, 0);
        return std::make_shared<Mesh>(c.Build());
    }();
    return mesh;
}

} // namespace art::park
