#pragma once
// The enemies' rigging: the ordinary toilet (a porcelain bowl about 0.9 m with a head popping out of it,
// four head variants, two with hair) and the boss (a gold-trimmed toilet about 3.5 m tall on six spider
// legs that reach for their foot targets by two-bone IK) are made from their files (toilet.glb, boss.glb);
// the rigging adds their collider, blob shadow, animators and the legs' IK by node name. Animator
// parameters "Move", "Attack", "Dead"; the strike frame fires "AttackCast", the death "Explosion"; the
// boss's legs have their own animator with "Move" that walks the foot targets in a tripod gait.

#include "platform/anim/AnimatorController.h"
#include "platform/core/GameObject.h"

#include <memory>
#include <vector>

namespace platform {
class Animator;
class CapsuleCollider;
class RigBuilder;
class TwoBoneIKConstraint;
} // namespace platform

namespace game {

class BurstEffect;

/// The boss's spider legs: "Leg <i>" (the hip), "Leg <i> Knee", "Leg <i> Foot", "Leg <i> Hint" and
/// "Foot <i> Target" in its file.
inline constexpr int kBossLegs = 6;

/// The named parts of an ordinary enemy model.
struct ToiletModel {
    platform::Animator* animator = nullptr;        ///< on the root
    platform::CapsuleCollider* collider = nullptr; ///< on the root, layer "Enemy"
    platform::GameObject* body = nullptr;          ///< "Body": every alive part hangs under it
    std::vector<platform::GameObject*> heads;      ///< "Head 0".."Head 3", all shown after rigging
    platform::GameObject* hair = nullptr;
    std::vector<platform::GameObject*> headsWithoutHair;
    platform::GameObject* deadToilet = nullptr;  ///< inactive: the shards, puddle and splash
    BurstEffect* splash = nullptr;               ///< plays when the dead model is shown
    platform::Transform* attackCaster = nullptr; ///< where the strike starts; the template places it
    platform::Transform* hpBarTarget = nullptr;  ///< above the head
    float height = 1.5f;                         ///< [Units: m] top of the head
};

/// Makes the ordinary enemy under `root` (feet at its origin, facing +z) from its file, on the "Enemy"
/// layer, and rigs it.
ToiletModel RigToilet(platform::GameObject& root);
std::shared_ptr<const platform::AnimatorController> ToiletAnimatorController();

/// The named parts of the boss model.
struct BossModel {
    platform::Animator* animator = nullptr;     ///< on the root: "Move", "Attack", "Dead"
    platform::Animator* legsAnimator = nullptr; ///< on "SpiderLegs": "Move"
    platform::CapsuleCollider* collider = nullptr;
    platform::RigBuilder* rigBuilder = nullptr; ///< on the root: one layer of leg IK
    platform::GameObject* body = nullptr;       ///< "Body": hidden by the explosion
    std::vector<platform::Transform*> legs;     ///< each leg's hip bone
    std::vector<platform::Transform*> footTargets;
    std::vector<platform::TwoBoneIKConstraint*> legChains;
    platform::Transform* attackCaster = nullptr; ///< where the strike starts; the template places it
    platform::Transform* hpBarTarget = nullptr;
    float height = 3.5f; ///< [Units: m]
};

/// Makes the boss under `root` from its file, on the "Enemy" layer, and rigs it.
BossModel RigBoss(platform::GameObject& root);
std::shared_ptr<const platform::AnimatorController> BossAnimatorController();
std::shared_ptr<const platform::AnimatorController> SpiderLegsAnimatorController();

} // namespace game
