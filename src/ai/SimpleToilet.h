#pragma once
// The ordinary toilet enemy: stats from the enemy table, rounded hit-point loss with damage numbers, the
// death swap of models, and the strike through its attack caster on the attack animation's frame.

#include "ai/AICharacter.h"
#include "ai/EnemyConfig.h"
#include "platform/anim/Animator.h"

#include <vector>

namespace platform {
class Collider;
class GameObject;
} // namespace platform

namespace game {

class AttackCaster;

/// An ordinary enemy. Animator parameters: "Move", "Attack", "Dead"; animation events "AttackCast" and
/// "Explosion".
class SimpleToilet final : public AICharacter, public platform::AnimationEventReceiver {
public:
    AttackCaster* attackCaster = nullptr;           ///< the strike probe (required)
    std::vector<platform::GameObject*> aliveModels; ///< shown while alive, hidden by Explosion
    platform::GameObject* deadToilet = nullptr;     ///< shown by Explosion
    platform::Collider* _collier = nullptr;         ///< the body collider bullets hit; off once dead
    platform::Animator* animator = nullptr;         ///< runtime: the animator on the same object
    EnemyConfig::EnemyValues enemyValues;           ///< runtime: the table row in use
    float height = 1.6f;                            ///< [Units: m] returned by Height

    /// Takes maxHp, CurrHp and damage from the enemy table's row for this level (kept when no row).
    void ApplyConfig();
    /// Writes "Move": the agent has not arrived.
    void UpdateAnimation();
    /// The strike frame: casts forward and hits the player it strikes.
    void AttackCast();
    /// The burst of the death animation: swaps the alive models for the dead one.
    void Explosion();

    void Death() override;
    void Attack() override;
    void StopAttack() override;

    platform::GameObject& SceneObject() override { return gameObject(); }
    float Height() const override { return height; }
    void OnTargeted(ITargetable*) override {}
    void OnUntargeted(ITargetable*) override {}
    /// Loses `damage` rounded half to even (never below 0), shows the number, dies at 0; ignored once dead.
    void GetHit(Weapon* weapon, const platform::Vector3& hitPoint, float damage) override;

    bool OnAnimationEvent(std::string_view name) override;

protected:
    void Start() override;
    void Update() override;
};

} // namespace game
