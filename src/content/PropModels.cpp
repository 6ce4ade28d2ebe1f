/*
 * Makes the track's nodes, colliders and navigation boxes from constants and arguments, and lets
 * model files add only the looks, so a file that does not load leaves the solid shapes in place.
 * Positions are local to the given parent, with the ground at y = 0. For cover, CoverBlocker gives
 * one box that CoverX uses to limit the position and PlaceCover uses to block, so the two cannot
 * disagree. Theme and kind names also end the model names, so the parsers, the name functions and
 * the model data must change together.
 */
#include "content/PropModels.h"

#include "content/GameLayers.h"
#include "content/ModelFiles.h"
#include "content/ModelKit.h"
#include "content/SceneDressing.h"
#include "platform/math/PortableMath.h"
#include "platform/nav/NavMeshSourceBox.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "scene/SceneUtilities.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace game {

using namespace platform;

namespace {

// Marks the renderers that exist at the time of the call, so it has to run after the model file
// has been instantiated.
void MakeStatic(GameObject& go)
{
    std::vector<MeshRenderer*> renderers;
    go.GetComponentsInChildren<MeshRenderer>(renderers, true);
    for (MeshRenderer* r : renderers)
        r->isStatic = true;
}

// The collider and the optional navigation box share one centre and size in the node's own frame,
// so what stops bodies also closes the path.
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

GameObject* PlaceRoad(Transform& parent, float z0, float length)
{
    GameObject* road = kit::Node(parent, "Road", {0, 0, z0 + length * 0.5f});
    road->SetLayer(layers::Get(layers::kRoad));
    // The collider reaches under the walls so pickups and ragdolls never find its edge.
    auto* box = road->AddComponent<BoxCollider>();
    // Half of the 0.5 m height puts the top at y = 0, level with the navigation box below (-0.1 +
    // 0.1). The width of 10 m reaches 5 m each way, past the walls' outer faces at 4.4.
    box->SetCenter({0, -0.25f, 0});
    box->SetSize({kRoadWidth + 2.0f, 0.5f, length});
    auto* nav = road->AddComponent<NavMeshSourceBox>();
    nav->center = {0, -0.1f, 0};
    nav->size = {kRoadWidth, 0.2f, length};
    nav->walkable = true;
    return road;
}

void PlaceSideWalls(Transform& parent, float z0, float length)
{
    for (int side : {-1, 1}) {
        // Centred at 4.2 and 0.4 thick, a wall has its inner face at 4.0, exactly where the 8 m
        // walkable box ends.
        GameObject* wall = kit::Node(parent, side < 0 ? "WallLeft" : "WallRight",
                                     {static_cast<float>(side) * kWallX, 0, z0 + length * 0.5f});
        wall->SetLayer(layers::Get(layers::kObstacle));
        // Taller than it looks: the character cannot hop it and bullets do not skim over into the props.
        Blocker(*wall, {0, 1.5f, 0}, {kSideWallThickness, 3.0f, length}, true);
    }
}

} // namespace

// Compares the exact lower-case text; on false, `out` keeps the caller's value.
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

std::string_view ThemeName(PartTheme theme)
{
    // Every value but Park gives "street", so a further theme needs a branch here as well as in
    // ParseTheme.
    return theme == PartTheme::Park ? "park" : "street";
}

void PlaceGround(Transform& parent, float z0, float length, std::string_view model)
{
    PlaceRoad(parent, z0, length);
    PlaceSideWalls(parent, z0, length);
    // The file's road and walls land on the nodes just made (its length was checked at load).
    if (!InstantiateModelFile(parent.gameObject(), model))
        return;
    for (const char* name : {"Road", "WallLeft", "WallRight"})
        if (Transform* t = parent.Find(name))
            MakeStatic(t->gameObject());
}

// Each name must agree with CoverKindName and with the hand-written list in CoverKindNames; on
// false, `out` is left untouched.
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

std::string_view CoverKindName(CoverKind kind)
{
    switch (kind) {
    case CoverKind::Crates:
        return "crates";
    case CoverKind::Barrier:
        return "barrier";
    case CoverKind::Pipes:
        return "pipes";
    case CoverKind::Hedge:
        return "hedge";
    case CoverKind::Bench:
        return "bench";
    case CoverKind::Fountain:
        return "fountain";
    case CoverKind::Planter:
        return "planter";
    }
    // Reached only by a value outside the enum.
    return "crates";
}

const char* CoverKindNames()
{
    return "\"crates\", \"barrier\", \"pipes\", \"hedge\", \"bench\", \"fountain\" or \"planter\"";
}

// Each centre's y is half the height, so the box stands on the ground: the crates' 0.9 for 1.8. A
// value outside the enum writes neither output.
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
        // The box sits off the node's origin, from z = -0.625 to 0.325, so a yaw of 90 degrees
        // turns this shift into one along x, which CoverX accounts for.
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
    // The x of the turned centre, then half the turned box's width, to which both sides add their
    // share. A fountain at 45 degrees reaches 0.5 * (0.707 * 2.4 + 0.707 * 2.4) = 1.70 instead of
    // 1.2.
    const float offset = c * center.x + s * center.z;
    const float half = 0.5f * (std::abs(c) * size.x + std::abs(s) * size.z);
    // Keep a passage the character fits through between the cover and each side wall: a narrower gap
    // makes a dead-end pocket behind the cover, which the back wall and a body can close for good.
    const float inner = kWallX - 0.5f * kSideWallThickness - kCoverPassage;
    // With inner = 4.2 - 0.2 - 1.1 = 2.9, unturned crates (offset 0.1, half 1.15) may stand from x
    // = -1.85 to 1.65, so a request for 3 gives 1.65.
    const float hi = inner - half - offset;
    const float lo = -inner + half - offset;
    // The limits cross once half exceeds 2.9 and no x keeps both passages; -offset then centres
    // the blocker on the axis. The test has to come before std::clamp, whose behaviour is
    // undefined when lo is above hi.
    return lo > hi ? -offset : std::clamp(x, lo, hi);
}

GameObject* PlaceCover(Transform& parent, CoverKind kind, float x, float z, float yaw)
{
    Vector3 center, size;
    // The box is needed before the node, because CoverX may move x to fit it; z is used as asked.
    // It goes onto the node unturned, since the node carries the yaw.
    CoverBlocker(kind, center, size);
    GameObject* go = kit::Node(parent, "Cover", {CoverX(center, size, x, yaw), 0, z}, {0, yaw, 0});
    go->SetLayer(layers::Get(layers::kObstacle));
    Blocker(*go, center, size, true);
    if (InstantiateModelFile(*go, fmt::format("Cover {}", CoverKindName(kind))))
        MakeStatic(*go);
    return go;
}

DoorModel PlaceDoor(Transform& parent, float z, PartTheme theme)
{
    DoorModel d;
    d.root = kit::Node(parent, "Door", {0, 0, z});
    d.root->SetLayer(layers::Get(layers::kObstacle));
    Blocker(*d.root, {-4.4f, 1.5f, 0}, {0.8f, 3.0f, 0.7f}, true);
    auto* post = d.root->AddComponent<BoxCollider>();
    post->SetCenter({4.4f, 1.5f, 0});
    post->SetSize({0.8f, 3.0f, 0.7f});
    // The hinges lie 0.02 m inside the posts' inner faces at 4.0. Both wing nodes are made before
    // the file is loaded, so its art can land on them.
    d.leftDoor = &kit::Node(d.root->transform(), "LeftDoor", {-kDoorHingeX, 0, 0})->transform();
    d.rightDoor = &kit::Node(d.root->transform(), "RightDoor", {kDoorHingeX, 0, 0})->transform();
    d.lockCollider = kit::Node(d.root->transform(), "LockCollider");
    // On a node of its own, so the lock can be switched without touching the frame. Its 8 m span
    // runs from post to post.
    Blocker(*d.lockCollider, {0, 1.5f, 0}, {8.0f, 3.0f, 0.4f}, true);
    // The frame stands still; the wings swing.
    if (InstantiateModelFile(*d.root, fmt::format("Door {}", ThemeName(theme))))
        if (auto* frame = d.root->GetComponent<MeshRenderer>())
            frame->isStatic = true;
    return d;
}

GameObject* PlaceBreakaway(Transform& parent, float x, float z)
{
    GameObject* go = kit::Node(parent, "Breakaway", {x, 0, z});
    // The result is not needed: the trigger and its burst are set up with or without the art.
    InstantiateModelFile(*go, "Breakaway");
    auto* box = go->AddComponent<BoxCollider>();
    box->SetTrigger(true);
    box->SetCenter({0, 0.5f, 0});
    box->SetSize({1.2f, 1.0f, 0.8f});
    auto* breakaway = go->AddComponent<CollisionDeactivation>();
    // The template is a function-local static, so the stored pointer stays valid for the rest of
    // the run.
    breakaway->FX = &CardboardBurstTemplate();
    breakaway->offset = {0, 0.2f, 0};
    return go;
}

GameObject* BuildFinishTrigger(Transform& parent, float z)
{
    GameObject* finish = kit::Node(parent, "Finish", {0, 0, z});
    finish->SetTag("Finish");
    auto* box = finish->AddComponent<BoxCollider>();
    box->SetTrigger(true);
    box->SetCenter({0, 1.5f, 0});
    // 7.6 m wide, which ends 0.2 m short of each side wall's inner face.
    box->SetSize({kRoadWidth - 0.4f, 3.0f, 0.6f});
    return finish;
}

} // namespace game
