#pragma once
// Effect and projectile models: the bullet with its trail, the muzzle flash (a short additive star), the
// impact sparks, the white-and-blue splash of an enemy's death and the boss's explosion (a flash, sparks
// and flying porcelain). Each burst replays whenever its object is activated, so they pool cleanly.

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
/// Fills `root` with a bullet flying along its +z.
BulletModel BuildBulletModel(platform::GameObject& root);

/// Fills `root` with a muzzle flash pointing along +z (0.07 s).
BurstEffect* BuildMuzzleFlash(platform::GameObject& root);
/// Fills `root` with impact sparks (0.35 s).
BurstEffect* BuildImpact(platform::GameObject& root);
/// Adds a splash of white and blue drops under `parent`, `scale` times the ordinary enemy's size.
BurstEffect* BuildSplash(platform::Transform& parent, float scale);
/// Fills `root` with the boss explosion (1.4 s): a flash, sparks and porcelain chunks.
BurstEffect* BuildExplosion(platform::GameObject& root);

/// Fills `root` with flying cardboard flaps and dust: a break-away prop giving way (0.9 s).
BurstEffect* BuildCardboardBurst(platform::GameObject& root);

/// Fills `root` with a pickup model: child 0 the spinning token (a gold coin, or a cyan experience gem when
/// `experience`), child 1 its fake shadow; a kinematic body with a trigger sphere on the "Pickup" layer.
void BuildPickupModel(platform::GameObject& root, bool experience);

} // namespace game
