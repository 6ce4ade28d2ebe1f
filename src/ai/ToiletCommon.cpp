/*
 * Holds the steps that do not depend on the enemy's own class: taking stats from the level's row,
 * testing for movement, striking and showing damage. The registry and the views are looked up on
 * each call, and when either is absent the step is skipped.
 */
#include "ai/ToiletCommon.h"

#include "session/IPlayerCharacter.h"

#include "ai/IEnemyRegistry.h"
#include "ai/IEnemyViews.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Collider.h"

namespace game::toiletdetail {

void ApplyConfig(AICharacter& enemy, EnemyConfig::EnemyValues& values)
{
    const IEnemyRegistry* registry = IEnemyRegistry::Current();
    const EnemyConfig::EnemyValues* row = registry ? registry->CurrentEnemyValues() : nullptr;
    // No row for this level: the model's own numbers stand.
    if (!row)
        return;
    values = *row;
    enemy.maxHp = static_cast<float>(row->Health());
    // Health is refilled as well, so applying the row to a wounded enemy heals it.
    enemy.SetCurrHp(enemy.maxHp);
    // One number fills both ends of the damage range: a row with 5 gives (5, 5), so AttackCast's
    // random pick yields 5.
    enemy.damage = platform::Vector2(static_cast<float>(row->Damage()));
}

bool IsMoving(const AICharacter& enemy)
{
    const platform::NavMeshAgent* agent = enemy.Agent;
    // With a stopping distance of 1.5, an agent 1.6 away is moving and one at 1.5 is not; no agent
    // counts as standing.
    return agent && agent->remainingDistance() >= agent->stoppingDistance + 0.001f;
}

void AttackCast(AICharacter& enemy, AttackCaster* caster)
{
    if (!caster)
        return;
    const platform::Vector3 forward = enemy.transform().forward();
    platform::Collider* hit = nullptr;
    if (!caster->Cast(forward, hit))
        return;
    // The probe may strike something other than a player, which then takes no damage.
    IPlayerCharacter* player = hit->gameObject().GetComponent<IPlayerCharacter>();
    if (!player)
        return;
    const float damage = platform::Random::Range(enemy.damage.x, enemy.damage.y);
    player->GetHit(damage, forward);
}

void ShowDamage(const AICharacter& enemy, float value)
{
    IEnemyViews* views = IEnemyViews::Current();
    if (!views)
        return;
    const platform::Vector3 anchor =
        enemy.hpBarTarget ? enemy.hpBarTarget->position() : enemy.transform().position();
    views->ShowEnemyDamage(anchor + platform::Vector3(0.0f, 0.25f, 0.0f), value, &enemy);
}

} // namespace game::toiletdetail
