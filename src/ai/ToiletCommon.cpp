#include "ai/ToiletCommon.h"

#include "flow/EnemyManager.h"
#include "flow/GameController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "player/PlayerController.h"
#include "ui/CanvasController.h"
#include "ui/DamageText.h"

namespace game::toiletdetail {

void ApplyConfig(AICharacter& enemy, EnemyConfig::EnemyValues& values)
{
    GameController* gc = GameController::instance;
    const EnemyConfig::EnemyValues* row = gc && gc->EnemyManager && gc->EnemyManager->enemyConfig
                                              ? gc->EnemyManager->GetEnemyValues()
                                              : nullptr;
    // No row for this level: the model's own numbers stand.
    if (!row)
        return;
    values = *row;
    enemy.maxHp = static_cast<float>(row->Health());
    enemy.SetCurrHp(enemy.maxHp);
    enemy.damage = platform::Vector2(static_cast<float>(row->Damage()));
}

bool IsMoving(const AICharacter& enemy)
{
    const platform::NavMeshAgent* agent = enemy.Agent;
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
    PlayerController* player = hit->gameObject().GetComponent<PlayerController>();
    if (!player)
        return;
    const float damage = platform::Random::Range(enemy.damage.x, enemy.damage.y);
    player->GetHit(damage, forward);
}

void ShowDamage(const AICharacter& enemy, float value)
{
    GameController* gc = GameController::instance;
    if (!gc || !gc->canvasController)
        return;
    const platform::Vector3 anchor =
        enemy.hpBarTarget ? enemy.hpBarTarget->position() : enemy.transform().position();
    gc->canvasController->ShowDamageDeal(DamageTextType::Damage,
                                         anchor + platform::Vector3(0.0f, 0.25f, 0.0f), value, &enemy);
}

} // namespace game::toiletdetail
