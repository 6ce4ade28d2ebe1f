#pragma once
// Internal helpers the two toilet enemies share (not part of the folder's public surface).

#include "ai/AICharacter.h"
#include "ai/AttackCaster.h"
#include "ai/EnemyConfig.h"

namespace platform {
class Animator;
}

namespace game::toiletdetail {

/// Takes the current level's row (if any) into `values` and the enemy's maxHp, CurrHp and damage.
void ApplyConfig(AICharacter& enemy, EnemyConfig::EnemyValues& values);
/// Whether the agent is still walking: remaining distance >= stopping distance + 0.001 m.
bool IsMoving(const AICharacter& enemy);
/// Casts forward and hands a random damage in [damage.x, damage.y] to the player the probe strikes.
void AttackCast(AICharacter& enemy, AttackCaster* caster);
/// Asks the canvas for a floating number over `hpBarTarget` raised 0.25 m.
void ShowDamage(const AICharacter& enemy, float value);

} // namespace game::toiletdetail
