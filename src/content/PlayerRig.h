#pragma once
// The player character's rigging: the model (a blue-suited figure about 1.8 m tall holding its guns, one
// "Gun <i>" per weapon of the item data) is made from player.glb; the rigging adds bones' ragdoll bodies
// (kinematic, their colliders off until death) and a rig of four layers: 0 the recoil (the chest tips
// back), 1 the weapon held at the chest (its offset is the recoil kick), 2 the weapon aimed at the aim
// target (faded in at play), 3 both hands on the weapon's grips by two-bone IK.

#include "platform/anim/AnimatorController.h"
#include "platform/core/GameObject.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Animator;
class BoxCollider;
class MultiAimConstraint;
class MultiPositionConstraint;
class RigBuilder;
class RigLayer;
class Rigidbody;
class TwoBoneIKConstraint;
} // namespace platform

namespace game {

/// The looks a gun model can have, by the weapon type's value (None = a rifle).
enum class GunLook : int {
    Rifle = 0,
    Pistol = 1,
    Machine = 2,
    Sniper = 3,
    Revolver = 4,
    Shotgun = 5,
    Smg = 6,
    Blaster = 7
};
inline constexpr int kGunLookCount = 8;

/// The named parts of one gun model.
struct GunModel {
    platform::GameObject* object = nullptr;     ///< the gun's root; the Weapon component goes here
    platform::Transform* muzzle = nullptr;      ///< the muzzle: bullets and flashes start here, facing +z
    platform::Transform* leftHandIK = nullptr;  ///< the fore grip
    platform::Transform* rightHandIK = nullptr; ///< the pistol grip
    platform::BoxCollider* collider = nullptr;  ///< off until the gun drops
};

/// The named parts of the player model.
struct PlayerModel {
    platform::GameObject* model = nullptr;  ///< "Model": the animator, the rig builder and the ragdoll
    platform::Animator* animator = nullptr; ///< "Move", "Move X", "Move Y"
    platform::RigBuilder* rigBuilder = nullptr;
    platform::RigLayer* layers[4] = {};                            ///< see the file comment
    platform::MultiPositionConstraint* weaponConstraint = nullptr; ///< layer 1
    platform::MultiAimConstraint* weaponAim = nullptr;             ///< layer 2
    platform::TwoBoneIKConstraint* leftHand = nullptr;             ///< layer 3
    platform::TwoBoneIKConstraint* rightHand = nullptr;            ///< layer 3
    platform::Transform* weaponHolder = nullptr; ///< moved by the rig; the guns and hand targets ride on it
    platform::Transform* leftIk = nullptr;       ///< left hand target (under the holder)
    platform::Transform* rightIk = nullptr;      ///< right hand target (under the holder)
    platform::Transform* aimTarget = nullptr;    ///< under the character's root, ahead at chest height
    std::vector<GunModel> guns; ///< the first `guns` of the file's, all inactive but the first
    std::vector<platform::Rigidbody*> ragdollBodies; ///< hierarchy order; entry 1 is the hips (main body)
};

/// Makes the model under `root` (the character's root, facing +z, feet at its origin) from its file and
/// rigs it with the file's first `guns` guns ("Gun <i>"; the rest stay hidden). Ragdoll and gun colliders
/// are switched off on the "Ragdoll" layer.
PlayerModel RigPlayer(platform::GameObject& root, size_t guns);

/// The player's shared animator controller.
std::shared_ptr<const platform::AnimatorController> PlayerAnimatorController();

} // namespace game
