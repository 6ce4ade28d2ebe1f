#include "content/PropModels.h"

#include "content/GameLayers.h"
#include "content/ModelKit.h"
#include "content/Palette.h"
#include "content/ParkModels.h"
#include "platform/math/PortableMath.h"
#include "platform/math/Rotation.h"
#include "platform/nav/NavMeshSourceBox.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace game {

using namespace platform;
using kit::Place;
namespace pal = palette;

namespace {

// Meshes that depend on a length are built once per length (in centimetres) and shared.
template <class Build>
std::shared_ptr<Mesh> ByLength(std::map<int, std::shared_ptr<Mesh>>& cache, float length, Build build)
{
    int key = static_cast<int>(std::lround(length * 100.0f));
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    auto mesh = std::make_shared<Mesh>(build(length));
    cache.emplace(key, mesh);
    return mesh;
}

void MakeStatic(GameObject& go)
{
    if (auto* r = go.GetComponent<MeshRenderer>())
        r->isStatic = true;
}

BoxCollider* Blocker(GameObject& go, const Vector3& center, const Vector3& size, bool navObstacle)
{
    auto* box = go.AddComponent<BoxCollider>();
    box->SetCenter(center);
    box->SetSize(size);
    if (navObstacle) {
        auto* nav = go.AddComponent<NavMeshSourceBox>();
        nav->center = center;
        nav->size = size;
        nav->walkable = false;
    }
    return box;
}

} // namespace

bool ParseTheme(std::string_view text, PartTheme& out)
{
    if (text == "street")
        out = PartTheme::Street;
    else if (text == "park")
        out = PartTheme::Park;
    else
        return false;
    return true;
}

GameObject* BuildRoad(Transform& parent, float z0, float length, PartTheme theme)
{
    static std::map<int, std::shared_ptr<Mesh>> cache;
    static std::map<int, std::shared_ptr<Mesh>> parkCache;
    auto mesh = theme == PartTheme::Park
                    ? ByLength(parkCache, length, park::PathMesh)
                    : ByLength(cache, length, [](float len) {
                          MeshCombiner c;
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
    GameObject* road = kit::Node(parent, "Road", {0, 0, z0 + length * 0.5f});
    road->SetLayer(layers::Get(layers::kRoad));
    kit::AddVisual(*road, mesh);
    MakeStatic(*road);
    // The collider reaches under the walls so pickups and ragdolls never find its edge.
    auto* box = road->AddComponent<BoxCollider>();
    box->SetCenter({0, -0.25f, 0});
    box->SetSize({kRoadWidth + 2.0f, 0.5f, length});
    auto* nav = road->AddComponent<NavMeshSourceBox>();
    nav->center = {0, -0.1f, 0};
    nav->size = {kRoadWidth, 0.2f, length};
    nav->walkable = true;
    return road;
}

void BuildSideWalls(Transform& parent, float z0, float length, PartTheme theme)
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
    for (int side : {-1, 1}) {
        GameObject* wall = kit::Node(parent, side < 0 ? "WallLeft" : "WallRight",
                                     {static_cast<float>(side) * kWallX, 0, z0 + length * 0.5f});
        wall->SetLayer(layers::Get(layers::kObstacle));
        kit::AddVisual(*wall, mesh);
        MakeStatic(*wall);
        // Taller than it looks: the character cannot hop it and bullets do not skim over into the props.
        Blocker(*wall, {0, 1.5f, 0}, {kSideWallThickness, 3.0f, length}, true);
    }
}

bool ParseCoverKind(std::string_view text, CoverKind& out)
{
    if (text == "crates")
        out = CoverKind::Crates;
    else if (text == "barrier")
        out = CoverKind::Barrier;
    else if (text == "pipes")
        out = CoverKind::Pipes;
    else if (text == "hedge")
        out = CoverKind::Hedge;
    else if (text == "bench")
        out = CoverKind::Bench;
    else if (text == "fountain")
        out = CoverKind::Fountain;
    else if (text == "planter")
        out = CoverKind::Planter;
    else
        return false;
    return true;
}

const char* CoverKindNames()
{
    return "\"crates\", \"barrier\", \"pipes\", \"hedge\", \"bench\", \"fountain\" or \"planter\"";
}

void CoverBlocker(CoverKind kind, Vector3& center, Vector3& size)
{
    // Each reaches at least 1 m up: enough to hide the character and stop sight at the aim's height.
    switch (kind) {
    case CoverKind::Crates:
        center = {0.1f, 0.9f, 0};
        size = {2.3f, 1.8f, 1.2f};
        return;
    case CoverKind::Barrier:
        center = {0, 0.6f, 0};
        size = {2.8f, 1.2f, 0.7f};
        return;
    case CoverKind::Pipes:
        center = {0, 0.75f, 0};
        size = {2.4f, 1.5f, 1.7f};
        return;
    case CoverKind::Hedge:
        center = {0, 0.65f, 0};
        size = {2.6f, 1.3f, 1.0f};
        return;
    case CoverKind::Bench:
        center = {0, 0.5f, -0.15f};
        size = {2.2f, 1.0f, 0.95f};
        return;
    case CoverKind::Fountain:
        center = {0, 0.7f, 0};
        size = {2.4f, 1.4f, 2.4f};
        return;
    case CoverKind::Planter:
        center = {0, 0.5f, 0};
        size = {1.6f, 1.0f, 1.6f};
        return;
    }
}

float CoverX(const Vector3& center, const Vector3& size, float x, float yaw)
{
    // The blocker's reach along x once turned by yaw (degrees), measured from the node.
    const float rad = glm::radians(yaw);
    const float c = platform::pmath::Cos(rad);
    const float s = platform::pmath::Sin(rad);
    const float offset = c * center.x + s * center.z;
    const float half = 0.5f * (std::abs(c) * size.x + std::abs(s) * size.z);
    // Keep a passage the character fits through between the cover and each side wall: a narrower gap
    // makes a dead-end pocket behind the cover, which the back wall and a body can close for good.
    const float inner = kWallX - 0.5f * kSideWallThickness - kCoverPassage;
    const float hi = inner - half - offset;
    const float lo = -inner + half - offset;
    return lo > hi ? -offset : std::clamp(x, lo, hi);
}

GameObject* BuildCover(Transform& parent, CoverKind kind, float x, float z, float yaw)
{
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
        for (int i = 0; i < 3; ++i)
            c.Add(MeshBuilder::Cylinder(0.4f, 2.4f, 12),
                  TRS({0, 0.4f + (i == 2 ? 0.68f : 0.0f), i == 2 ? 0.0f : (i == 0 ? -0.41f : 0.41f)},
                      Euler(0, 0, 90)),
                  i == 1 ? pal::kChrome : pal::kWallCap);
        return std::make_shared<Mesh>(c.Build());
    }();
    Vector3 center, size;
    CoverBlocker(kind, center, size);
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
    GameObject* go = kit::Node(parent, "Cover", {CoverX(center, size, x, yaw), 0, z}, {0, yaw, 0});
    go->SetLayer(layers::Get(layers::kObstacle));
    kit::AddVisual(*go, look);
    Blocker(*go, center, size, true);
    MakeStatic(*go);
    return go;
}

DoorModel BuildDoor(Transform& parent, float z, PartTheme theme)
{
    // The same shape in every theme, in the theme's colours: posts and lintel, then the wings' panels.
    auto frameOf = [](const Vector4& post, const Vector4& trim) {
        return kit::Combine({Place(MeshBuilder::Box({0.6f, 2.8f, 0.7f}), post, {-4.3f, 1.4f, 0}),
                             Place(MeshBuilder::Box({0.6f, 2.8f, 0.7f}), post, {4.3f, 1.4f, 0}),
                             Place(MeshBuilder::Box({9.2f, 0.35f, 0.7f}), post, {0, 2.95f, 0}),
                             Place(MeshBuilder::Box({9.3f, 0.12f, 0.75f}), trim, {0, 2.78f, 0}),
                             Place(MeshBuilder::Box({0.65f, 0.12f, 0.75f}), trim, {-4.3f, 1.2f, 0}),
                             Place(MeshBuilder::Box({0.65f, 0.12f, 0.75f}), trim, {4.3f, 1.2f, 0})});
    };
    // One wing in its hinge's frame, reaching 4 m along +x; the right wing is its mirror.
    auto wing = [](float dir, const Vector4& panel, const Vector4& trim) {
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
    static const Look looks[kPartThemeCount] = {
        {frameOf(pal::kWall, pal::kDoorTrim), wing(1.0f, pal::kWall, pal::kDoorTrim),
         wing(-1.0f, pal::kWall, pal::kDoorTrim)},
        {frameOf(pal::kStone, pal::kStoneDark), wing(1.0f, pal::kIron, pal::kDoorTrim),
         wing(-1.0f, pal::kIron, pal::kDoorTrim)},
    };
    const Look& look = looks[static_cast<int>(theme)];
    const std::shared_ptr<Mesh>& frame = look.frame;
    const std::shared_ptr<Mesh>& leftWing = look.leftWing;
    const std::shared_ptr<Mesh>& rightWing = look.rightWing;

    DoorModel d;
    d.root = kit::Node(parent, "Door", {0, 0, z});
    d.root->SetLayer(layers::Get(layers::kObstacle));
    kit::AddVisual(*d.root, frame);
    MakeStatic(*d.root);
    Blocker(*d.root, {-4.4f, 1.5f, 0}, {0.8f, 3.0f, 0.7f}, true);
    auto* post = d.root->AddComponent<BoxCollider>();
    post->SetCenter({4.4f, 1.5f, 0});
    post->SetSize({0.8f, 3.0f, 0.7f});
    d.leftDoor = &kit::VisualNode(d.root->transform(), "LeftDoor", leftWing, {-3.98f, 0, 0})->transform();
    d.rightDoor = &kit::VisualNode(d.root->transform(), "RightDoor", rightWing, {3.98f, 0, 0})->transform();
    d.lockCollider = kit::Node(d.root->transform(), "LockCollider");
    Blocker(*d.lockCollider, {0, 1.5f, 0}, {8.0f, 3.0f, 0.4f}, true);
    return d;
}

GameObject* BuildFinishTrigger(Transform& parent, float z)
{
    GameObject* finish = kit::Node(parent, "Finish", {0, 0, z});
    finish->SetTag("Finish");
    auto* box = finish->AddComponent<BoxCollider>();
    box->SetTrigger(true);
    box->SetCenter({0, 1.5f, 0});
    box->SetSize({kRoadWidth - 0.4f, 3.0f, 0.6f});
    return finish;
}

} // namespace game
