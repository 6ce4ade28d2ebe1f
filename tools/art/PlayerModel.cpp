/*
 * Assembles the player character from coloured primitive shapes: a tree of bones, the guns it can
 * hold, ragdoll bodies and a layered rig that puts both hands on the gun. One shape record per gun
 * look drives both the gun's mesh and its muzzle, grip targets and collider, so these agree on
 * where the barrel ends. Body and gun meshes are built on first use and then shared by later
 * models. The player builder goes in dependency order: bones, colliders and bodies, the joints
 * between them, the weapon holder with its guns, then the constraints that point at those nodes.
 * The nodes and components made on the way are handed back as pointers into the tree under the
 * caller's root or parent.
 */
#include "ModelBuilders.h"

#include "content/GameLayers.h"
#include "content/ModelKit.h"
#include "content/Palette.h"
#include "content/PlayerRig.h"
#include "platform/anim/Animator.h"
#include "platform/anim/MultiAimConstraint.h"
#include "platform/anim/MultiPositionConstraint.h"
#include "platform/anim/ProceduralClips.h"
#include "platform/anim/RigBuilder.h"
#include "platform/anim/RigLayer.h"
#include "platform/anim/TwoBoneIKConstraint.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/BlobShadow.h"

namespace art {

using namespace platform;
using namespace game;
using kit::Place;
using kit::Span;
namespace pal = palette;

namespace {

// Grip positions of each look, in the gun's frame (grip at the origin, barrel along +z), and its colours.
struct GunShape {
    float length;   ///< [Units: m] receiver length
    float barrel;   ///< [Units: m] barrel beyond the receiver
    float foreGrip; ///< [Units: m] z of the left hand
    // Adds a sight tube above the receiver, lying along the barrel's direction at y = 0.1.
    bool scope;
    // Adds a short cylinder under the receiver, just ahead of the grip, with its axis across the
    // gun.
    bool drum;
    bool stock = true;        ///< a shoulder stock behind the grip
    float bore = 0.018f;      ///< [Units: m] barrel radius
    Vector4 body = pal::kGun; ///< receiver and grips
    Vector4 trim = pal::kGunLight;
};

// Fields left out of a list keep the defaults of GunShape, so the rifle gets a stock, the 0.018 m
// bore and the two default colours. The lists are positional: a new field in the middle of the
// struct would shift the values after it. The rifle leaves the switch and shares the last return
// with values that have no case.
GunShape ShapeOf(GunLook look)
{
    switch (look) {
    case GunLook::Pistol:
        return {0.2f, 0.06f, 0.04f, false, false, false};
    case GunLook::Machine:
        return {0.42f, 0.2f, 0.17f, false, true};
    case GunLook::Sniper:
        return {0.5f, 0.42f, 0.18f, true, false};
    case GunLook::Revolver:
        return {0.22f, 0.16f, 0.04f, false, true, false, 0.022f, pal::Hex(0x7A4A2A), pal::Hex(0xC9CED6)};
    case GunLook::Shotgun:
        return {0.46f, 0.24f, 0.2f, false, false, true, 0.032f, pal::Hex(0x6B3F22), pal::Hex(0x3A3F47)};
    case GunLook::Smg:
        return {0.3f, 0.1f, 0.12f, false, false, false, 0.02f, pal::Hex(0x2F6F4F), pal::Hex(0x9FB8A8)};
    case GunLook::Blaster:
        return {0.48f, 0.3f, 0.18f, true, true, true, 0.04f, pal::Hex(0xD9A441), pal::Hex(0x7E57C2)};
    case GunLook::Rifle:
        break;
    }
    return {0.42f, 0.16f, 0.17f, false, false};
}

// Builds the mesh of a look once and keeps it for the rest of the program, so guns of the same
// look share one mesh and must not edit it.
std::shared_ptr<Mesh> GunMesh(GunLook look)
{
    static std::shared_ptr<Mesh> meshes[kGunLookCount];
    // The remainder brings a value at or past the count back into the table instead of reading
    // beyond its end.
    auto& slot = meshes[static_cast<int>(look) % kGunLookCount];
    if (slot)
        return slot;
    GunShape s = ShapeOf(look);
    // The receiver starts 0.06 m behind the grip, so its front face is at length - 0.06. A pistol
    // of length 0.2 reaches from z = -0.06 to 0.14, and its 0.06 m barrel goes on to 0.20.
    // BuildGunModel repeats this sum and has to change with it.
    float front = s.length - 0.06f;
    MeshCombiner c;
    c.Add(MeshBuilder::Box({0.07f, 0.1f, s.length}), TRS({0, 0.02f, front - s.length * 0.5f}, QuatIdentity()),
          s.body);
    // Cylinders are made along y; the 90 degree turn about x lays the barrel along z.
    c.Add(MeshBuilder::Cylinder(s.bore, s.barrel, 8),
          TRS({0, 0.035f, front + s.barrel * 0.5f}, Euler(90, 0, 0)), s.trim);
    c.Add(MeshBuilder::Box({0.05f, 0.12f, 0.06f}), TRS({0, -0.06f, 0.0f}, Euler(-15, 0, 0)), s.body);
    if (s.stock)
        c.Add(MeshBuilder::Box({0.06f, 0.09f, 0.22f}), TRS({0, 0.0f, -0.17f}, QuatIdentity()), s.trim);
    // The two handguns have foreGrip = 0.04, which would put this second grip at z = -0.01, inside
    // the main one.
    if (look != GunLook::Pistol && look != GunLook::Revolver)
        c.Add(MeshBuilder::Box({0.05f, 0.12f, 0.05f}), TRS({0, -0.06f, s.foreGrip - 0.05f}, Euler(10, 0, 0)),
              s.body);
    if (s.drum)
        c.Add(MeshBuilder::Cylinder(0.07f, 0.06f, 10), TRS({0, -0.06f, 0.08f}, Euler(0, 0, 90)), s.trim);
    if (s.scope)
        c.Add(MeshBuilder::Cylinder(0.025f, 0.2f, 8), TRS({0, 0.1f, 0.1f}, Euler(90, 0, 0)), s.trim);
    slot = std::make_shared<Mesh>(c.Build());
    return slot;
}

// One mesh per kind of bone, modelled in that bone's own frame with the joint at the origin and
// limbs hanging toward -y. Left and right limbs use the same mesh.
struct BodyMeshes {
    std::shared_ptr<Mesh> leg, hips, torso, head, upperArm, foreArm, hand;
};

// The meshes are made on the first call and live until the program ends, so the returned reference
// can be kept and further players cost no new geometry.
const BodyMeshes& Meshes()
{
    static const BodyMeshes m = [] {
        BodyMeshes b;
        // The shoe's sole lies at -0.86 - 0.045 = -0.905. With the leg bone at y = 0.92 that
        // leaves the foot 0.015 m above the model's origin, so the leg's length and the bone's
        // height have to change together.
        b.leg =
            kit::Combine({Span(MeshBuilder::Capsule(0.5f, 1.0f, 8, 2), pal::kSuitDark, {0, 0.02f, 0},
                               {0, -0.84f, 0}, 0.17f),
                          Place(MeshBuilder::Box({0.13f, 0.09f, 0.26f}), pal::kShoe, {0, -0.86f, 0.04f})});
        b.hips = kit::Combine({Place(MeshBuilder::Box({0.36f, 0.2f, 0.22f}), pal::kSuitDark, {0, 0, 0}),
                               Place(MeshBuilder::Box({0.38f, 0.05f, 0.24f}), pal::kGun, {0, 0.1f, 0})});
        // The neck ends at 0.52 + 0.05 = 0.57, just past the head bone at 0.56, so no gap shows
        // between neck and head.
        b.torso =
            kit::Combine({Place(MeshBuilder::Box({0.44f, 0.46f, 0.26f}), pal::kSuit, {0, 0.26f, 0}),
                          Place(MeshBuilder::Box({0.2f, 0.3f, 0.02f}), pal::kSuitDark, {0, 0.3f, 0.13f}),
                          Place(MeshBuilder::Cylinder(0.06f, 0.1f, 8), pal::kSkin, {0, 0.52f, 0})});
        // The hair is a slightly larger, flattened sphere set 0.015 m back, which leaves the face
        // and the eyes in front of it.
        b.head = kit::Combine(
            {Place(MeshBuilder::Sphere(0.13f, 12, 8), pal::kSkin, {0, 0.12f, 0}),
             Place(MeshBuilder::Sphere(0.137f, 12, 6), pal::kHairBrown, {0, 0.16f, -0.015f}, {0, 0, 0},
                   {1.0f, 0.62f, 1.0f}),
             Place(MeshBuilder::Box({0.03f, 0.035f, 0.02f}), pal::kEye, {-0.045f, 0.13f, 0.12f}),
             Place(MeshBuilder::Box({0.03f, 0.035f, 0.02f}), pal::kEye, {0.045f, 0.13f, 0.12f})});
        b.upperArm = kit::Combine(
            {Span(MeshBuilder::Capsule(0.5f, 1.0f, 8, 2), pal::kSuit, {0, 0.02f, 0}, {0, -0.3f, 0}, 0.13f)});
        b.foreArm = kit::Combine(
            {Span(MeshBuilder::Capsule(0.5f, 1.0f, 8, 2), pal::kSuit, {0, 0, 0}, {0, -0.27f, 0}, 0.11f)});
        b.hand = kit::Combine({Place(MeshBuilder::Sphere(0.055f, 8, 6), pal::kSkin, {0, -0.02f, 0})});
        return b;
    }();
    return m;
}

// `pos` is in the parent's frame and marks the joint the bone turns about. A null mesh leaves a
// bare node without a visual.
GameObject* Bone(Transform& parent, const char* name, Vector3 pos, const std::shared_ptr<Mesh>& mesh)
{
    GameObject* go = kit::Node(parent, name, pos);
    if (mesh)
        kit::AddVisual(*go, mesh);
    return go;
}

// The mass is picked by the bone's name, so renaming "Hips" would quietly drop it from 30 to 8.
// The three bodies together weigh 30 + 8 + 8 = 46.
Rigidbody* RagdollBody(GameObject& bone)
{
    auto* rb = bone.AddComponent<Rigidbody>();
    rb->SetMass(bone.name() == "Hips" ? 30.0f : 8.0f);
    rb->SetKinematic(true);
    return rb;
}

// The layer belongs to the whole object, not to the collider alone, so the bone's or gun's visual
// changes layer with it.
void OffCollider(Collider& c, int layer)
{
    c.gameObject().SetLayer(layer);
    c.SetEnabled(false);
}

} // namespace

// Builds one gun with its grip at the origin of a new node under `parent`. Every pointer in the
// result refers into that node's tree.
game::GunModel BuildGunModel(Transform& parent, GunLook look, const std::string& name)
{
    GunShape s = ShapeOf(look);
    GunModel gun;
    gun.object = kit::Node(parent, name);
    kit::AddVisual(*gun.object, GunMesh(look));
    float front = s.length - 0.06f;
    // The muzzle sits on the barrel's axis, y = 0.035 as in GunMesh, and 0.02 m beyond its tip, so
    // what starts there is clear of the barrel. For the pistol that is z = 0.14 + 0.06 + 0.02 =
    // 0.22.
    gun.muzzle =
        &kit::Node(gun.object->transform(), "Muzzle", {0, 0.035f, front + s.barrel + 0.02f})->transform();
    gun.rightHandIK = &kit::Node(gun.object->transform(), "RightHandIK", {0, -0.06f, -0.01f})->transform();
    gun.leftHandIK =
        &kit::Node(gun.object->transform(), "LeftHandIK", {-0.02f, -0.05f, s.foreGrip})->transform();
    gun.collider = gun.object->AddComponent<BoxCollider>();
    gun.collider->SetSize({0.08f, 0.14f, s.length + s.barrel});
    // Centres the box over receiver and barrel. For the pistol the size is 0.26 and the centre
    // 0.07, which spans z = -0.06 to 0.20; a stock behind the grip stays outside it.
    gun.collider->SetCenter({0, 0, (s.length + s.barrel) * 0.5f - 0.06f});
    OffCollider(*gun.collider, layers::Get(layers::kRagdoll));
    return gun;
}

// Builds the whole character under `root`; `guns` may be empty. The guns in the result keep the
// order of `guns`, and the first one starts active.
game::PlayerModel BuildPlayerModel(GameObject& root, std::span<const GunLook> guns)
{
    const BodyMeshes& m = Meshes();
    const int ragdollLayer = layers::Get(layers::kRagdoll);
    PlayerModel out;
    out.model = kit::Node(root.transform(), "Model");
    Transform& model = out.model->transform();

    // Legs come before the hips among the model's children so that the hips are the second rigid body.
    GameObject* leftLeg = Bone(model, "LeftLeg", {-0.11f, 0.92f, 0}, m.leg);
    GameObject* hips = Bone(model, "Hips", {0, 0.95f, 0}, m.hips);
    GameObject* rightLeg = Bone(model, "RightLeg", {0.11f, 0.92f, 0}, m.leg);
    GameObject* spine = Bone(hips->transform(), "Spine", {0, 0.1f, 0}, m.torso);
    GameObject* head = Bone(spine->transform(), "Head", {0, 0.56f, 0}, m.head);
    // Indexed by side (0 left, 1 right) and then upper arm, forearm, hand. The hand constraints
    // below read it with the same side index.
    Transform* arms[2][3] = {};
    for (int side = 0; side < 2; ++side) {
        float x = side == 0 ? -0.28f : 0.28f;
        GameObject* upper =
            Bone(spine->transform(), side == 0 ? "LeftUpperArm" : "RightUpperArm", {x, 0.44f, 0}, m.upperArm);
        GameObject* fore =
            Bone(upper->transform(), side == 0 ? "LeftForearm" : "RightForearm", {0, -0.3f, 0}, m.foreArm);
        GameObject* hand =
            Bone(fore->transform(), side == 0 ? "LeftHand" : "RightHand", {0, -0.27f, 0}, m.hand);
        arms[side][0] = &upper->transform();
        arms[side][1] = &fore->transform();
        arms[side][2] = &hand->transform();
    }

    // Ragdoll: kinematic bodies with their colliders off until the character dies.
    for (GameObject* leg : {leftLeg, rightLeg}) {
        auto* col = leg->AddComponent<CapsuleCollider>();
        col->SetRadius(0.09f);
        col->SetHeight(0.9f);
        col->SetCenter({0, -0.45f, 0});
        OffCollider(*col, ragdollLayer);
    }
    // This capsule sits on the hips but is centred 0.3 m up in the torso, because the spine gets
    // no rigid body of its own.
    auto* torso = hips->AddComponent<CapsuleCollider>();
    torso->SetRadius(0.2f);
    torso->SetHeight(0.8f);
    torso->SetCenter({0, 0.3f, 0});
    OffCollider(*torso, ragdollLayer);
    auto* skull = head->AddComponent<SphereCollider>();
    skull->SetRadius(0.14f);
    skull->SetCenter({0, 0.12f, 0});
    OffCollider(*skull, ragdollLayer);
    // The order is left leg, hips, right leg; the joints below take the hips from index 1.
    out.ragdollBodies = {RagdollBody(*leftLeg), RagdollBody(*hips), RagdollBody(*rightLeg)};
    // The legs hang on the hips at the hip joints (their tops): free, each would fall on its own.
    for (GameObject* leg : {leftLeg, rightLeg}) {
        auto* hip = leg->AddComponent<CharacterJoint>();
        hip->connectedBody = out.ragdollBodies[1];
        // The axis points down the leg, so the twist limit holds rotation about the leg's length
        // to 15 degrees while the swing limit lets the leg tilt up to 75.
        hip->axis = {0, -1, 0};
        hip->swingLimit = 75.0f;
        hip->twistLimit = 15.0f;
    }

    // The weapon rides on a holder that the rig moves to the chest anchor and turns toward the aim target.
    const Vector3 anchor{0.03f, 0.22f, 0.26f};
    Transform& anchorNode = kit::Node(spine->transform(), "WeaponAnchor", anchor)->transform();
    // The holder hangs on the model, not on the spine, so its start has to be summed up by hand:
    // hips 0.95 + spine 0.1 + anchor 0.22 = 1.27 m. If either bone's height changes, this sum must
    // follow, or the gun no longer starts on its anchor.
    out.weaponHolder =
        &kit::Node(model, "WeaponHolder", {anchor.x, 0.95f + 0.1f + anchor.y, anchor.z})->transform();
    for (size_t i = 0; i < guns.size(); ++i) {
        out.guns.push_back(BuildGunModel(*out.weaponHolder, guns[i], "Gun " + std::to_string(i)));
        if (i > 0)
            out.guns.back().object->SetActive(false);
    }
    // The hand targets start at the first gun's grips, with stand-by positions when there are no
    // guns. They are siblings of the guns, so hiding a gun does not take the targets with it.
    Vector3 right = out.guns.empty() ? Vector3(0, -0.06f, 0) : out.guns[0].rightHandIK->localPosition();
    Vector3 left = out.guns.empty() ? Vector3(0, -0.05f, 0.17f) : out.guns[0].leftHandIK->localPosition();
    out.rightIk = &kit::Node(*out.weaponHolder, "RightIK", right)->transform();
    out.leftIk = &kit::Node(*out.weaponHolder, "LeftIK", left)->transform();
    // Placed under the root and not under the model, so turning the model does not drag the aim
    // point along.
    out.aimTarget = &kit::Node(root.transform(), "AimTarget", {0, 1.3f, 4.0f})->transform();
    Transform& recoilTarget = kit::Node(model, "RecoilTarget", {0, 3.0f, -1.6f})->transform();
    Transform& leftHint = kit::Node(model, "LeftElbowHint", {-0.55f, 1.0f, 0.05f})->transform();
    Transform& rightHint = kit::Node(model, "RightElbowHint", {0.5f, 0.95f, -0.15f})->transform();

    out.animator = out.model->AddComponent<Animator>();
    out.animator->SetController(PlayerAnimatorController());
    out.rigBuilder = out.model->AddComponent<RigBuilder>();
    // Names, weights and the layer indices used below run in parallel. The order follows the
    // dependencies: the spine leans and carries the anchor, the holder goes to the anchor, the
    // holder turns to the aim, and the hands reach for targets on the holder. Recoil and aim start
    // at weight 0.
    const char* layerNames[4] = {"RecoilRig", "WeaponRig", "AimRig", "HandsRig"};
    const float layerWeights[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        GameObject* holder = kit::Node(model, layerNames[i]);
        out.layers[i] = holder->AddComponent<RigLayer>();
        out.layers[i]->weight = layerWeights[i];
        out.rigBuilder->AddLayer(out.layers[i]);
    }
    auto* recoil = out.layers[0]->gameObject().AddComponent<MultiAimConstraint>();
    recoil->constrainedObject = &spine->transform();
    recoil->sourceObjects = {{&recoilTarget, 1.0f}};
    // Aims the spine's up axis at a point above and behind it. From the spine at y = 1.05 the
    // target lies 1.95 up and 1.6 back, about 39 degrees off vertical, so the body leans backward,
    // and the weight of 0.3 takes just part of that.
    recoil->aimAxis = Vec3Up();
    recoil->upAxis = Vec3Forward();
    recoil->worldUpVector = Vec3Forward();
    recoil->weight = 0.3f;
    out.layers[0]->AddConstraint(recoil);

    out.weaponConstraint = out.layers[1]->gameObject().AddComponent<MultiPositionConstraint>();
    out.weaponConstraint->constrainedObject = out.weaponHolder;
    out.weaponConstraint->sourceObjects = {{&anchorNode, 1.0f}};
    out.layers[1]->AddConstraint(out.weaponConstraint);

    out.weaponAim = out.layers[2]->gameObject().AddComponent<MultiAimConstraint>();
    out.weaponAim->constrainedObject = out.weaponHolder;
    out.weaponAim->sourceObjects = {{out.aimTarget, 1.0f}};
    out.layers[2]->AddConstraint(out.weaponAim);

    TwoBoneIKConstraint* hands[2] = {};
    // Left first, to match the rows of `arms`; swapping one table alone would cross the arms.
    Transform* targets[2] = {out.leftIk, out.rightIk};
    Transform* hints[2] = {&leftHint, &rightHint};
    for (int side = 0; side < 2; ++side) {
        hands[side] = out.layers[3]->gameObject().AddComponent<TwoBoneIKConstraint>();
        hands[side]->root = arms[side][0];
        hands[side]->mid = arms[side][1];
        hands[side]->tip = arms[side][2];
        hands[side]->target = targets[side];
        hands[side]->hint = hints[side];
        // The hands take just the position of their targets and not their rotation.
        hands[side]->targetRotationWeight = 0.0f;
        out.layers[3]->AddConstraint(hands[side]);
    }
    out.leftHand = hands[0];
    out.rightHand = hands[1];

    auto* shadow = root.AddComponent<BlobShadow>();
    shadow->radius = 0.45f;
    return out;
}

} // namespace art
