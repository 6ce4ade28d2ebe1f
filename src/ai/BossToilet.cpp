#include "ai/BossToilet.h"

#include "session/EventConstants.h"
#include "session/EventManager.h"
#include "session/IGameSession.h"

#include "ai/AttackCaster.h"
#include "ai/ToiletCommon.h"
#include "combat/IHpBar.h"
#include "platform/audio/AudioManager.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/pool/ObjectPool.h"

namespace game {

void BossToilet::Start()
{
    AICharacter::Start();
    animator = GetComponent<platform::Animator>();
    ApplyConfig();
    if (IHpBar* bar = GetHpBar(this))
        bar->UpdateBar(maxHp, maxHp, maxHp);
}

void BossToilet::ApplyConfig()
{
    toiletdetail::ApplyConfig(*this, enemyValues);
}

void BossToilet::Update()
{
    if (updateType == UpdateType::Mono)
        UpdateTick();
    if (_currHp <= 0.0f)
        return;
    UpdateAnimation();
}

void BossToilet::UpdateAnimation()
{
    const bool moving = toiletdetail::IsMoving(*this);
    if (animator)
        animator->SetBool("Move", moving);
    if (spiderLegsAnimation)
        spiderLegsAnimation->SetBool("Move", moving);
}

void BossToilet::GetHit(Weapon* weapon, const platform::Vector3& hitPoint, float damage)
{
    (void)weapon;
    (void)hitPoint;
    if (_currHp <= 0.0f)
        return;
    // The boss loses the exact damage: fractions of upgraded damage add up over a long fight.
    const float oldHp = _currHp;
    _currHp = _currHp - damage <= 0.0f ? 0.0f : _currHp - damage;
    if (IHpBar* bar = GetHpBar(this))
        bar->UpdateBar(maxHp, oldHp, _currHp);
    toiletdetail::ShowDamage(*this, damage);
    if (_currHp <= 0.0f)
        Death();
}

void BossToilet::Death()
{
    AICharacter::Death();
    EventManager::Raise(GameEvents::BOSS_KILLED);
    RemoveHpBar();
    if (animator)
        animator->SetBool("Dead", true);
    if (spiderLegsAnimation)
        spiderLegsAnimation->SetBool("Move", false);
    if (explosionTemplate) {
        platform::Transform* parent =
            IGameSession::Current() ? IGameSession::Current()->TransientParent() : nullptr;
        platform::GameObject* explosion = platform::Pool::Spawn(
            *explosionTemplate, transform().position(), platform::Quaternion(1.0f, 0.0f, 0.0f, 0.0f), parent);
        // Back to the pool once it has played out (about a second): every boss left its blast behind,
        // forty-odd objects each, for as long as the scene lived.
        if (explosion)
            platform::Pool::Despawn(explosion, kExplosionSeconds);
    }
    if (auto* audio = platform::AudioManager::Current())
        audio->PlaySound("Explosion", {}, 1.0f, 0.65f);
}

void BossToilet::Attack()
{
    if (animator)
        animator->SetBool("Attack", true);
}

void BossToilet::StopAttack()
{
    if (animator)
        animator->SetBool("Attack", false);
}

void BossToilet::AttackCast()
{
    toiletdetail::AttackCast(*this, attackCaster);
}

void BossToilet::Explosion()
{
    for (platform::GameObject* part : bodyParts)
        if (part)
            part->SetActive(false);
    // With the body blown away its capsule must not stay behind as an invisible wall on the road.
    if (auto* body = GetComponent<platform::Collider>())
        body->SetEnabled(false);
}

bool BossToilet::OnAnimationEvent(std::string_view name)
{
    if (name == "AttackCast") {
        AttackCast();
        return true;
    }
    if (name == "Explosion") {
        Explosion();
        return true;
    }
    return false;
}

} // namespace game
