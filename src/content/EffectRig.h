#pragma once
// The rigging of the effect and projectile models, each made from its file: the bullet with its trail,
// the muzzle flash, the impact sparks and the boss's explosion (bursts whose timing and particles the
// files' extras give; each replays whenever its object is activated, so they pool cleanly), and the
// pickups (a spinning token over a fake shadow).

#include "platform/core/GameObject.h"

namespace platform {
class Rigidbody;
class SphereCollider;
} // namespace platform

namespace game {

class BurstEffect;
class TrailRibbon;

struct BulletModel {
    platform::GameObject* bulletObject = nullptr; ///< the bright capsule, hidden on contact
    platform::GameObject* trail = nullptr;        ///< holder of the ribbon trail
    TrailRibbon* ribbon = nullptr;
    platform::Rigidbody* body = nullptr;          ///< swept, no gravity, 0.05 kg
    platform::SphereCollider* collider = nullptr; ///< on the root, layer "Bullet"
};
/// Makes a bullet flying along its +z under `root` from bullet.glb and rigs it.
BulletModel RigBullet(platform::GameObject& root);

/// Makes the effect `model` ("MuzzleFlash", "Impact", "Explosion") under `root` from its file: a burst
/// on its root.
BurstEffect* RigEffect(platform::GameObject& root, const char* model);

/// Makes a pickup under `root` from its file (coin.glb, or experience.glb when `experience`): the token
/// spins; a kinematic body with a trigger sphere on the "Pickup" layer.
void RigPickup(platform::GameObject& root, bool experience);

} // namespace game
