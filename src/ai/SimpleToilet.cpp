/*
 * Runs an ordinary enemy from start-up to its burst. Start loads the stats and fills the health
 * bar, Update feeds the walking flag to the animator, and GetHit lowers the health until it calls
 * Death. The strike and the model swap wait for events from the animation, which arrive through
 * OnAnimationEvent. Health at 0 is the shared sign of death that Update and GetHit both test.
 */
#include "ai/SimpleToilet.h"

#include "ai/AttackCaster.h"
#include "ai/ToiletCommon.h"
#include "combat/IHpBar.h"
#include "platform/audio/AudioManager.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace game {

void SimpleToilet::Start()
{
    AICharacter::Start();
    if (_collier)
        _collier->SetEnabled(true);
    animator = GetComponent<platform::Animator>();
    ApplyConfig();
    // Must follow ApplyConfig, which may replace maxHp; the bar then starts full against the final
    // value.
    if (IHpBar* bar = GetHpBar(this))
        bar->UpdateBar(maxHp, maxHp, maxHp);
}

void SimpleToilet::ApplyConfig()
{
    toiletdetail::ApplyConfig(*this, enemyValues);
}

void SimpleToilet::Update()
{
    if (updateType == UpdateType::Mono)
        UpdateTick();
    if (_currHp <= 0.0f)
        return;
    UpdateAnimation();
}

void SimpleToilet::UpdateAnimation()
{
    if (animator)
        animator->SetBool("Move", toiletdetail::IsMoving(*this));
}

void SimpleToilet::GetHit(Weapon* weapon, const platform::Vector3& hitPoint, float damage)
{
    (void)weapon;
    (void)hitPoint;
    // Keeps Death to one run from here: a second hit on a body at 0 would play the explosion sound
    // again.
    if (_currHp <= 0.0f)
        return;
    // Ordinary enemies lose whole hit points, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
    const float r = platform::Round(damage);
    const float oldHp = _currHp;
    // With 3 left, a hit of 3.5 rounds to 4 and leaves 0, not -1, while the number shown is still
    // 4. A hit of 0.5 rounds to 0 and costs nothing.
    _currHp = _currHp - r <= 0.0f ? 0.0f : _currHp - r;
    if (IHpBar* bar = GetHpBar(this))
        bar->UpdateBar(maxHp, oldHp, _currHp);
    toiletdetail::ShowDamage(*this, r);
    if (_currHp <= 0.0f)
        Death();
}

void SimpleToilet::Death()
{
    AICharacter::Death();
    RemoveHpBar();
    if (animator)
        animator->SetBool("Dead", true);
    if (auto* audio = platform::AudioManager::Current())
        audio->PlaySound("Explosion", {}, 1.0f, 0.3f);
    if (_collier)
        _collier->SetEnabled(false);
}

void SimpleToilet::Attack()
{
    if (animator)
        animator->SetBool("Attack", true);
}

void SimpleToilet::StopAttack()
{
    if (animator)
        animator->SetBool("Attack", false);
}

void SimpleToilet::AttackCast()
{
    toiletdetail::AttackCast(*this, attackCaster);
}

void SimpleToilet::Explosion()
{
    for (platform::GameObject* model : aliveModels)
        if (model)
            model->SetActive(false);
    if (deadToilet)
        deadToilet->SetActive(true);
}

bool SimpleToilet::OnAnimationEvent(std::string_view name)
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
