#include "StreetModels.h"

#include "ArtKit.h"
#include "ParkModels.h"

#include "content/Palette.h"
#include "platform/math/PortableMath.h"
#include "platform/math/Rotation.h"
#include "platform/render/MeshBuilder.h"

#include <memory>

namespace art {

using namespace platform;
using namespace game;
using park::AddBench;
using park::AddRoundTree;
namespace pal = game::palette;

namespace {

// A pointed tree: three stacked cones over a short trunk, `height` [m] to the tip.
void AddPointedTree(MeshCombiner& c, const Vector3& at, float height, int leaves)
{
    c.Add(MeshBuilder::Cylinder(0.18f, 1.0f, 8), TRS(at + Vector3(0, 0.5f, 0), QuatIdentity()), pal::kTrunk);
    const Vector4 green = pal::kLeaves[leaves % 3];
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

} // namespace

void BuildBuilding(GameObject& root, int side, int variant)
{
    static std::shared_ptr<Mesh> meshes[2][3];
    int s = side < 0 ? 0 : 1;
    int v = ((variant % 3) + 3) % 3;
    auto& slot = meshes[s][v];
    if (!slot) {
        // Variant shapes: a tall tower, a wide low block with a step, a middle block with a roof box.
        struct Block {
            float x, z, w, d, h;
            int color;
        };
        const Block variants[3][2] = {
            {{8.0f, 4.5f, 5.0f, 7.0f, 11.5f, 0}, {11.5f, 4.0f, 3.0f, 5.0f, 7.0f, 3}},
            {{8.2f, 4.5f, 5.5f, 8.5f, 5.0f, 1}, {8.8f, 3.0f, 3.0f, 4.0f, 7.5f, 4}},
            {{8.0f, 4.5f, 5.0f, 8.0f, 8.5f, 2}, {8.0f, 5.5f, 2.0f, 2.0f, 9.6f, 3}},
        };
        MeshCombiner c;
        for (const Block& b : variants[v]) {
            float x = b.x * static_cast<float>(side < 0 ? -1 : 1);
            Vector4 col = pal::kBuildings[(b.color + s * 2) % 5];
            c.Add(MeshBuilder::Box({b.w, b.h, b.d}), TRS({x, b.h * 0.5f, b.z}, QuatIdentity()), col);
            c.Add(MeshBuilder::Box({b.w + 0.2f, 0.25f, b.d + 0.2f}),
                  TRS({x, b.h + 0.125f, b.z}, QuatIdentity()), col * Vector4(0.85f, 0.85f, 0.85f, 1.0f));
            // Window bands every 2 m of height, proud of the wall by a few centimetres.
            for (float y = 1.6f; y + 0.8f < b.h; y += 2.0f)
                c.Add(MeshBuilder::Box({b.w + 0.06f, 0.7f, b.d + 0.06f}), TRS({x, y, b.z}, QuatIdentity()),
                      pal::kWindowBand);
        }
        slot = std::make_shared<Mesh>(c.Build());
    }
    kit::AddVisual(root, slot);
}

void BuildLawnProp(GameObject& root, int side, int variant)
{
    static std::shared_ptr<Mesh> meshes[2][3];
    const int s = side < 0 ? 0 : 1;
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
            c.Add(MeshBuilder::Cylinder(3.0f, 0.05f, 16), TRS({d * 10.5f, 0.31f, 4.5f}, QuatIdentity()),
                  pal::kPond);
            c.Add(MeshBuilder::Sphere(0.22f, 8, 6), TRS({d * 9.8f, 0.45f, 5.2f}, QuatIdentity()), pal::kGold);
            AddBench(c, {d * 6.0f, 0, 1.2f}, side < 0 ? 90.0f : -90.0f);
            AddRoundTree(c, {d * 6.5f, 0, 8.5f}, 2.8f, 1.7f, 0);
            AddPointedTree(c, {d * 14.5f, 0, 8.0f}, 5.5f, 1);
            break;
        }
        slot = std::make_shared<Mesh>(c.Build());
    }
    kit::AddVisual(root, slot);
}

} // namespace art
