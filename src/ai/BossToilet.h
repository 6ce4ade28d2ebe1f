#pragma once
// The boss: a toilet on spider legs with unrounded hit-point loss and an explosion on death.

#include "ai/AICharacter.h"
#include "ai/EnemyConfig.h"
#include "platform/anim/Animator.h"

#include <vector>

namespace platform {
class GameObject;
struct Template;
} // namespace platform

namespace game {

class AttackCaster;

/// The boss enemy. Animator parameters: "Move", "Attack", "Dead"; its legs' animator "Move"; animation events
/// "AttackCast" and "Explosion".
class BossToilet final : public AICharacter, public platform::AnimationEventReceiver {
public:
    std::vector<platform::GameObject*> bodyParts;          ///< hidden when the boss blows up
    const platform::Template* explosionTemplate = nullptr; ///< pooled effect spawned on death (optional)
    /// [Units: s] the effect goes back to its pool this late
    static constexpr float kExplosionSeconds = 3.0f;
    AttackCaster* attackCaster = nullptr;              ///< the strike probe (required)
    platform::Vector3 toiletModelOffset{0.0f};         ///< unused
    platform::Animator* spiderLegsAnimation = nullptr; ///< the legs' animator (optional)
    platform::Animator* animator = nullptr;            ///< runtime: the animator on the same object
    EnemyConfig::EnemyValues enemyValues;              ///< runtime: the table row in use
    float height = 2.6f;                               ///< [Units: m] returned by Height

    /// Takes maxHp, CurrHp and damage from the enemy table's row for this level (kept when no row).
    void ApplyConfig();
    /// Writes "Move" on the body and the legs: the agent has not arrived.
    void UpdateAnimation();
    /// The strike frame: casts forward and hits the player it strikes.
    void AttackCast();
    /// The burst of the death animation: hides the body parts.
    void Explosion();

    void Death() override;
    void Attack() override;
    void StopAttack() override;

    platform::GameObject& SceneObject() override { return gameObject(); }
    float Height() const override { return height; }
    void OnTargeted(ITargetable*) override {}
    void OnUntargeted(ITargetable*) override {}
    /// Loses exactly `damage` (never below 0), shows the number, dies at 0; ignored once dead.
    void GetHit(Weapon* weapon, const platform::Vector3& hitPoint, float damage) override;

    bool OnAnimationEvent(std::string_view name) override;

protected:
    void Start() override;
    void Update() override;
};

} // namespace game
