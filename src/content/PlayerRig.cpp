/*
 * Assembles the player from its model file: ragdoll parts, guns, animator and a four-layer rig,
 * all handed back as pointers in a PlayerModel. RigPlayer instantiates the file first, because
 * everything after it looks nodes up by name; renaming a node in the art therefore breaks the
 * matching step here. Physics comes before the rig, and the rig ties the spine, weapon holder and
 * arms to target nodes. The animator controller is built once and shared by all players.
 */
#include "content/PlayerRig.h"

#include "content/GameLayers.h"
#include "content/ModelFiles.h"
#include "content/ModelRig.h"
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

#include <string>

namespace game {

using namespace platform;

namespace {

// Makes the bone a kinematic body, so physics does not move it until that is switched off. The
// mass depends on the node's name: the hips weigh 30 and any other bone 8, which makes 46 for the
// three bodies.
Rigidbody* RagdollBody(GameObject& bone)
{
    auto* rb = bone.AddComponent<Rigidbody>();
    rb->SetMass(bone.name() == "Hips" ? 30.0f : 8.0f);
    rb->SetKinematic(true);
    return rb;
}

// Changes the layer of the whole object, not just of the collider, so whatever else sits on that
// node moves to the layer too.
void OffCollider(Collider& c, int layer)
{
    c.gameObject().SetLayer(layer);
    c.SetEnabled(false);
}

} // namespace

std::shared_ptr<const AnimatorController> PlayerAnimatorController()
{
    static const std::shared_ptr<const AnimatorController> controller = [] {
        auto c = std::make_shared<AnimatorController>("Player");
        c->AddBool("Move");
        c->AddFloat("Move X");
        c->AddFloat("Move Y");
        // The bone indices must be filled in before any clip is made, since the clips are built
        // from them.
        clips::BodyBones b;
        b.body = c->AddBone("Hips");
        b.head = c->AddBone("Head");
        b.leftLeg = c->AddBone("LeftLeg");
        b.rightLeg = c->AddBone("RightLeg");
        b.leftArm = c->AddBone("LeftUpperArm");
        b.rightArm = c->AddBone("RightUpperArm");
        int idle = c->AddState("Idle", c->AddClip(clips::Idle("Idle", b)));
        auto walk = [&](const char* name, Vector2 dir) {
            clips::WalkSettings s;
            s.length = 0.55f;
            s.direction = dir;
            s.legSwing = 32.0f;
            return c->AddClip(clips::Walk(name, b, s));
        };
        // Each walk sits at its own direction in the plane of Move X and Move Y: (0, 1) is
        // WalkForward and (-1, 0) is WalkLeft. The two names must match the float parameters added
        // above.
        int move = c->AddBlendTree2D("Move", "Move X", "Move Y",
                                     {{walk("WalkForward", {0, 1}), 0.0f, {0, 1}},
                                      {walk("WalkBack", {0, -1}), 0.0f, {0, -1}},
                                      {walk("WalkRight", {1, 0}), 0.0f, {1, 0}},
                                      {walk("WalkLeft", {-1, 0}), 0.0f, {-1, 0}}});
        c->AddTransition(idle, move, 0.12f).When("Move");
        c->AddTransition(move, idle, 0.15f).WhenNot("Move");
        return std::shared_ptr<const AnimatorController>(std::move(c));
    }();
    return controller;
}

PlayerModel RigPlayer(GameObject& root, size_t guns)
{
    const int ragdollLayer = layers::Get(layers::kRagdoll);
    const ModelInstance file = InstantiateModel(root, "Player");
    PlayerModel out;
    out.model = &file.Node("Model");
    GameObject& leftLeg = file.Node("LeftLeg");
    GameObject& hips = file.Node("Hips");
    GameObject& rightLeg = file.Node("RightLeg");
    GameObject& head = file.Node("Head");
    Transform& spine = file.Bone("Spine");
    Transform* arms[2][3] = {
        {&file.Bone("LeftUpperArm"), &file.Bone("LeftForearm"), &file.Bone("LeftHand")},
        {&file.Bone("RightUpperArm"), &file.Bone("RightForearm"), &file.Bone("RightHand")}};

    // Ragdoll: kinematic bodies with their colliders off until the character dies. The legs come before
    // the hips among the model's children, so the hips are the second rigid body.
    for (GameObject* leg : {&leftLeg, &rightLeg})
        OffCollider(*AddFittedCollider<CapsuleCollider>(file, *leg), ragdollLayer);
    OffCollider(*AddFittedCollider<CapsuleCollider>(file, hips), ragdollLayer);
    OffCollider(*AddFittedCollider<SphereCollider>(file, head), ragdollLayer);
    // The order is a contract: the joints below and users of PlayerModel take entry 1 as the hips.
    // The head has a collider but no body of its own.
    out.ragdollBodies = {RagdollBody(leftLeg), RagdollBody(hips), RagdollBody(rightLeg)};
    // The legs hang on the hips at the hip joints (their tops): free, each would fall on its own.
    for (GameObject* leg : {&leftLeg, &rightLeg}) {
        auto* hip = leg->AddComponent<CharacterJoint>();
        hip->connectedBody = out.ragdollBodies[1];
        hip->axis = {0, -1, 0};
        hip->swingLimit = 75.0f;
        hip->twistLimit = 15.0f;
    }

    // The weapon rides on a holder that the rig moves to the chest anchor and turns toward the aim target.
    Transform& anchorNode = file.Bone("WeaponAnchor");
    out.weaponHolder = &file.Bone("WeaponHolder");
    // Stops at the first missing number, so the file's guns must be numbered without gaps from 0.
    // With eight guns in the file and `guns` = 3, entries 0 to 2 are recorded and guns 1 to 7 are
    // made inactive. Asking for more than the file holds simply yields fewer entries.
    for (size_t i = 0;; ++i) {
        GameObject* gun = file.Child(out.weaponHolder->gameObject(), "Gun " + std::to_string(i));
        if (!gun)
            break;
        if (i < guns) {
            GunModel g;
            g.object = gun;
            // Child returns null for a missing name, as the end of this loop relies on, so every
            // recorded gun must have its muzzle and both grip nodes.
            g.muzzle = &file.Child(*gun, "Muzzle")->transform();
            g.rightHandIK = &file.Child(*gun, "RightHandIK")->transform();
            g.leftHandIK = &file.Child(*gun, "LeftHandIK")->transform();
            g.collider = AddFittedCollider<BoxCollider>(file, *gun);
            OffCollider(*g.collider, ragdollLayer);
            out.guns.push_back(g);
        }
        if (i > 0)
            gun->SetActive(false);
    }
    // These are the nodes the hands reach for, distinct from the grips stored in each GunModel;
    // nothing here moves them onto a grip.
    out.rightIk = &file.Bone("RightIK");
    out.leftIk = &file.Bone("LeftIK");
    out.aimTarget = &file.Bone("AimTarget");
    Transform& recoilTarget = file.Bone("RecoilTarget");
    Transform* hints[2] = {&file.Bone("LeftElbowHint"), &file.Bone("RightElbowHint")};

    out.animator = out.model->AddComponent<Animator>();
    out.animator->SetController(PlayerAnimatorController());
    out.rigBuilder = out.model->AddComponent<RigBuilder>();
    const char* layerNames[4] = {"RecoilRig", "WeaponRig", "AimRig", "HandsRig"};
    // Recoil and aim start switched off, so the weapon is held but not yet turned to the target.
    // Positions match layerNames and the indices used below. The hands come last because their
    // targets ride on the holder that the weapon layers move.
    const float layerWeights[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        out.layers[i] = file.Node(layerNames[i]).AddComponent<RigLayer>();
        out.layers[i]->weight = layerWeights[i];
        out.rigBuilder->AddLayer(out.layers[i]);
    }
    auto* recoil = out.layers[0]->gameObject().AddComponent<MultiAimConstraint>();
    recoil->constrainedObject = &spine;
    recoil->sourceObjects = {{&recoilTarget, 1.0f}};
    // Points the spine's up axis, not its forward, at RecoilTarget, so moving that target tips the
    // chest. Forward then serves as the second axis that fixes the roll.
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
    // Index 0 is left and 1 is right here, as in arms and hints. Side 1 pairs the RightUpperArm
    // chain with RightIK and RightElbowHint; reordering one array alone would cross the arms.
    Transform* targets[2] = {out.leftIk, out.rightIk};
    for (int side = 0; side < 2; ++side) {
        hands[side] = out.layers[3]->gameObject().AddComponent<TwoBoneIKConstraint>();
        hands[side]->root = arms[side][0];
        hands[side]->mid = arms[side][1];
        hands[side]->tip = arms[side][2];
        hands[side]->target = targets[side];
        hands[side]->hint = hints[side];
        // The hand is pulled to the target's position only; the target's rotation is ignored.
        hands[side]->targetRotationWeight = 0.0f;
        out.layers[3]->AddConstraint(hands[side]);
    }
    out.leftHand = hands[0];
    out.rightHand = hands[1];

    auto* shadow = root.AddComponent<BlobShadow>();
    shadow->radius = 0.45f;
    return out;
}

} // namespace game
