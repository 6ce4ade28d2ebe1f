#pragma once
// The builders of the game's procedural models, kept by the art tool so it can write a model's file again
// from code (the game makes every model from its file). Each builds the model as the game rigs it: the
// nodes, meshes and materials, and the components whose looks the files' extras keep (colliders' shapes,
// bursts' particles).

#include "content/EffectRig.h"
#include "content/EnemyRig.h"
#include "content/PlayerRig.h"

#include <span>
#include <string>

namespace game {
class BurstEffect;
class TargetMark;
} // namespace game

namespace art {

/// Fills `root` (feet at its origin, facing +z) with the ordinary enemy and sets it on the "Enemy" layer.
game::ToiletModel BuildToiletModel(platform::GameObject& root);
/// Fills `root` with the boss and sets it on the "Enemy" layer.
game::BossModel BuildBossModel(platform::GameObject& root);

/// Builds a gun of `look` named `name` under `parent`, its grip at the parent's origin, barrel along +z.
game::GunModel BuildGunModel(platform::Transform& parent, game::GunLook look, const std::string& name);
/// Fills `root` (the character's root, facing +z, feet at its origin) with the model and one gun per entry
/// of `guns` (names "Gun <i>"). Ragdoll colliders are built switched off on the "Ragdoll" layer.
game::PlayerModel BuildPlayerModel(platform::GameObject& root, std::span<const game::GunLook> guns);

/// Fills `root` with a bullet flying along its +z.
game::BulletModel BuildBulletModel(platform::GameObject& root);
/// Fills `root` with a muzzle flash pointing along +z (0.07 s).
game::BurstEffect* BuildMuzzleFlash(platform::GameObject& root);
/// Fills `root` with impact sparks (0.35 s).
game::BurstEffect* BuildImpact(platform::GameObject& root);
/// Adds a splash of white and blue drops under `parent`, `scale` times the ordinary enemy's size.
game::BurstEffect* BuildSplash(platform::Transform& parent, float scale);
/// Fills `root` with the boss explosion (1.4 s): a flash, sparks and porcelain chunks.
game::BurstEffect* BuildExplosion(platform::GameObject& root);
/// Fills `root` with a pickup model: child 0 the token (a gold coin, or a cyan experience gem when
/// `experience`), child 1 its fake shadow; a kinematic body with a trigger sphere on the "Pickup" layer.
void BuildPickupModel(platform::GameObject& root, bool experience);

/// The target ring under a "TargetMark" root, with its fade group's node "Fade".
platform::GameObject* BuildTargetMarkModel();

} // namespace art
