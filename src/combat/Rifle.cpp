/*
 * Fires pooled bullets from a coroutine and turns their hits into damage. Attack starts Burst,
 * which shoots, waits one interval and loops until StopAttack cancels it or the player is dead. A
 * bullet gets this gun through Initialize and reports its hit back to HitAccept, possibly after
 * firing has stopped. _isAttack holds the request to fire, _attackRoutine the loop that serves it.
 */
#include "combat/Rifle.h"

#include "session/IGameSession.h"
#include "session/IPlayerCharacter.h"

#include "combat/ITargetable.h"
#include "combat/MyBullet.h"
#include "platform/audio/AudioManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/math/Rotation.h"
#include "platform/pool/ObjectPool.h"

#include <cmath>

namespace game {

namespace {
constexpr float kMuzzleFlashSeconds = 2.0f; ///< [Units: s] before the flash goes back to the pool
} // namespace

void Rifle::Start()
{
    CheckWiring();
}

void Rifle::CheckWiring()
{
    if (_wiringChecked)
        return;
    // The verdict is taken once and kept, so item, bullet and effectPos must be set before Start
    // or the first Attack.
    _wiringChecked = true;
    _wired = item && bullet && effectPos;
    if (!_wired)
        platform::Log::Error("Rifle \"{}\" is missing its {}: it will not fire", gameObject().name(),
                             !item     ? "item"
                             : !bullet ? "bullet template"
                                       : "muzzle (effectPos)");
}

void Rifle::Attack()
{
    CheckWiring();
    if (_isAttack)
        return;
    _isAttack = true;
    if (!_attackRoutine)
        _attackRoutine = StartCoroutine(Burst());
}

void Rifle::StopAttack()
{
    if (!_isAttack)
        return;
    _isAttack = false;
    // This also drops the wait in progress, so the next Attack shoots without waiting out the old
    // interval.
    if (_attackRoutine)
        StopCoroutine(_attackRoutine);
    _attackRoutine = {};
}

void Rifle::PrewarmPools(const platform::Template* impact) const
{
    // The rate is a divisor below; a gun without an item reports 0 and prewarms nothing.
    const float rate = AttackRate();
    if (rate <= 0.0f)
        return;
    // Out at once = life / interval, plus a second of flight for a bullet and a few for uneven firing.
    auto outAtOnce = [rate](float lifeSeconds) {
        // At 0.5 s between shots, bullets counted for 4 s give 8 + 4 = 12, flashes 4 + 4 = 8 and
        // impacts 10 + 4 = 14.
        return static_cast<int>(std::ceil(lifeSeconds / rate)) + 4;
    };
    if (bullet)
        platform::Pool::Prewarm(*bullet, outAtOnce(MyBullet::kSpentSeconds + 1.0f));
    if (muzzleflash)
        platform::Pool::Prewarm(*muzzleflash, outAtOnce(kMuzzleFlashSeconds));
    if (impact)
        platform::Pool::Prewarm(*impact, outAtOnce(MyBullet::kImpactSeconds));
}

platform::Routine Rifle::Burst()
{
    _attackWait = AttackRate();
    while (true) {
        IGameSession* session = IGameSession::Current();
        IPlayerCharacter* player = session ? session->Player() : nullptr;
        if (!_isAttack || (player && player->IsDead())) {
            // Clearing the handle makes IsFiring false. _isAttack is left set when the player's
            // death ends the loop, so StopAttack must come before a new Attack can start it.
            _attackRoutine = {};
            co_return;
        }
        if (player)
            player->ShowAnimation();
        if (_wired) {
            PlayAudioShoot();
            const float spread = platform::Random::Range(-bulletSpread, bulletSpread);
            platform::Vector3 euler = effectPos->eulerAngles();
            euler.y += spread;
            platform::Transform* garbage = session ? session->TransientParent() : nullptr;
            // The bullet goes under the session's transient parent, not the gun, while the flash
            // below is parented to the muzzle and moves with it.
            platform::GameObject* shot =
                platform::Pool::Spawn(*bullet, effectPos->position(), platform::Euler(euler), garbage);
            if (MyBullet* b = shot ? shot->GetComponent<MyBullet>() : nullptr)
                b->Initialize(this);
            if (muzzleflash) { // optional: a gun may fire without a flash
                platform::GameObject* flash = platform::Pool::Spawn(*muzzleflash, effectPos->position(),
                                                                    effectPos->rotation(), effectPos);
                if (flash)
                    platform::Pool::Despawn(flash, kMuzzleFlashSeconds);
            }
        }
        co_await platform::WaitForSeconds(_attackWait);
    }
}

void Rifle::HitAccept(ITargetable& target, platform::Vector3 hitPoint, platform::Vector3 direction)
{
    (void)direction;
    if (platform::AudioManager* audio = platform::AudioManager::Current())
        audio->PlaySound("TakeDamage", "Enemy", 1.0f, 0.0f);
    // Damage is read at impact, so an upgrade gained during the flight already counts.
    const platform::Vector2 range = Damage();
    const float damage = platform::Random::Range(range.x, range.y);
    target.GetHit(this, hitPoint, damage);
}

} // namespace game
