/*
 * Runs a collectible from its scatter on the road to its payout. Drop picks a landing spot and
 * tweens the pickup there, while Update keeps a fake shadow on the ground beneath it. Grab stops
 * the drop, plays a short hop and starts the Homing coroutine, which chases the player, calls the
 * subclass's PickupEffect on arrival and then hands the object back to the pool. The pool hooks
 * reset the grabbed state and clear tweens, because the same object serves many drops.
 */
#include "economy/Pickup.h"

#include "session/IGameSession.h"
#include "session/IPlayerCharacter.h"

#include "economy/CurrencyManager.h"
#include "economy/IEconomyHost.h"
#include "economy/PlayerManager.h"
#include "platform/audio/AudioManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/pool/ObjectPool.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
constexpr int kDropAttempts = 55;
constexpr float kHomingSpeed = 15.0f; ///< [Units: m/s]
constexpr float kRestHeight = 0.3f;   ///< [Units: m] world height a dropped pickup settles at
} // namespace

void Pickup::Start()
{
    if (const IGameSession* session = IGameSession::Current())
        _playerController = session->Player();
    // The shadow is the second child; with fewer children the pointer stays null and Update does
    // nothing.
    if (transform().childCount() > 1) {
        _fakeShadow = transform().GetChild(1);
        _startShadowScale = _fakeShadow->localScale();
    }
    _shadowRecieveMask = platform::Layers::GetMask("Road");
}

void Pickup::OnSpawn()
{
    _isPooled = true;
    // Pooled pickups outlive a scene reload (the restart): the character of the scene they served is gone.
    _playerController = IGameSession::Current() ? IGameSession::Current()->Player() : nullptr;
    // A reused pickup still carries the flag from its last collection, and Grab would refuse it.
    _isGrabbed = false;
}

void Pickup::OnDespawn()
{
    // A tween left running would keep moving the object after the pool hands it out again. The
    // sequences below name the transform as their target so that this call finds them.
    platform::Tweens::KillTweensOf(&transform(), true);
}

void Pickup::Drop(platform::Vector3 from, float radius)
{
    _dropMask = platform::Layers::GetMask("Road", "Default");
    transform().SetPosition(from);
    const float peak = from.y + 1.0f;
    const int roadLayer = platform::Layers::NameToLayer("Road");

    // If no attempt finds road, this start value stands and the pickup comes down where it was
    // dropped.
    platform::Vector2 landing(from.x, from.z);
    for (int attempt = 0; attempt < kDropAttempts; ++attempt) {
        platform::Vector2 dir = platform::Random::insideUnitCircle();
        const float len = glm::length(dir);
        // Normalising puts the spot on the circle instead of inside it; the jitter then shifts
        // each axis by up to a fifth of the radius, so 0.4 m for a radius of 2.
        dir = len > 0.00001f ? dir / len : platform::Vector2(0.0f);
        const float jitter1 = platform::Random::Range(-0.2f * radius, 0.2f * radius);
        const float jitter2 = platform::Random::Range(-0.2f * radius, 0.2f * radius);
        const float x = from.x + dir.x * radius + jitter1;
        const float z = from.z + dir.y * radius + jitter2;
        platform::RaycastHit hit;
        // The mask includes Default so that an obstacle above the road is hit first, and the layer
        // test then rejects that spot.
        if (platform::Physics::SphereCast(platform::Vector3(x, peak + 5.0f, z), 0.125f,
                                          platform::Vector3(0.0f, -1.0f, 0.0f), hit, 20.0f, _dropMask,
                                          platform::QueryTriggerInteraction::Ignore) &&
            hit.collider && hit.collider->gameObject().layer() == roadLayer) {
            landing = platform::Vector2(hit.point.x, hit.point.z);
            break;
        }
    }

    platform::Transform& t = transform();
    platform::ObjectHandle self = handle();
    platform::Tween rise = platform::Tweens::MoveY(t, peak, radius * 0.3f).OnComplete([this, self] {
        if (platform::IsAlive(self))
            platform::Tweens::MoveY(transform(), kRestHeight, 0.5f).SetEase(platform::Ease::OutBounce);
    });
    // `radius` also serves as the duration: at 2 the rise takes 0.6 s and the sideways travel 2 s.
    _dropSequence = platform::Tweens::CreateSequence()
                        .Append(rise)
                        .Join(platform::Tweens::MoveX(t, landing.x, radius))
                        .Join(platform::Tweens::MoveZ(t, landing.y, radius))
                        .SetTarget(platform::TweenTarget(t));
}

void Pickup::Update()
{
    // The fake shadow is only seen: a headless run (the bot, the balance simulator) skips its ground probe.
    if (_isGrabbed || !_fakeShadow || platform::App::IsHeadless())
        return;
    // The distance test guards the division below.
    if (platform::Physics::Raycast(transform().position(), platform::Vector3(0.0f, -1.0f, 0.0f), _hit, 4.0f,
                                   _shadowRecieveMask, platform::QueryTriggerInteraction::Ignore) &&
        _hit.distance > 0.0f) {
        _fakeShadow->SetLocalPosition(platform::Vector3(0.0f, 0.01f - _hit.distance, 0.0f));
        // Scales from the stored size, not the current one, so frames don't compound. The shadow
        // shrinks with height: 0.5 m gives about 0.57 of it, 2 m about 0.14.
        _fakeShadow->SetLocalScale(_startShadowScale * (2.0f / _hit.distance) / 7.0f);
    }
}

void Pickup::Grab()
{
    if (_isGrabbed)
        return;
    // Set before the hop starts, so a repeated grab can't launch a second flight and pay twice.
    _isGrabbed = true;
    _dropSequence.Kill(false);
    if (!pickupSound.empty())
        if (platform::AudioManager* audio = platform::AudioManager::Current())
            audio->PlaySound(pickupSound, {}, 1.0f, 0.0f);
    platform::Transform& t = transform();
    platform::ObjectHandle self = handle();
    platform::Tweens::CreateSequence()
        .Append(platform::Tweens::MoveY(t, 0.4f, 0.2f).SetRelative(true))
        .Join(platform::Tweens::PunchScale(t, platform::Vector3(0.5f), 0.25f, 2, 1.0f))
        .SetTarget(platform::TweenTarget(t))
        .OnComplete([this, self] {
            // The pickup may have been destroyed or deactivated during the hop; liveness is tested
            // first because the second test touches the object.
            if (platform::IsAlive(self) && gameObject().activeInHierarchy())
                StartCoroutine(Homing());
        });
}

platform::Routine Pickup::Homing()
{
    while (true) {
        if (!_playerController)
            co_return;
        const platform::Vector3 target =
            _playerController->CharacterTransform().position() + platform::Vector3(0.0f, 1.0f, 0.0f);
        // The target is re-read each frame, so the flight follows a moving player.
        if (platform::Distance(transform().position(), target) <= 0.1f) {
            PickupEffect();
            platform::Pool::Despawn(&gameObject());
            co_return;
        }
        transform().SetPosition(platform::MoveTowards(transform().position(), target,
                                                      kHomingSpeed * platform::Time::deltaTime()));
        co_await platform::NextFrame();
    }
}

int CurrencyPickup::IncomeValue(int value, float income)
{
    // Income multiplies what a coin pays, to the nearest whole coin; a coin never pays less than itself.
    const int scaled = static_cast<int>(std::lround(static_cast<double>(value) * income));
    // With income 1.5 a coin of 3 pays 5 (4.5 rounds away from zero); with income 0.4 a coin of 1
    // rounds to 0 and is lifted back to 1.
    return value >= 1 ? std::max(scaled, value) : scaled;
}

void CurrencyPickup::PickupEffect()
{
    CurrencyManager* wallet = IEconomyHost::Current() ? IEconomyHost::Current()->Wallet() : nullptr;
    if (!wallet)
        return;
    float income = 1.0f;
    if (PlayerManager::instance) {
        // Searches the table directly because GetUpgrade throws when a track is missing; here
        // income just stays 1.
        for (const Upgrade& track : PlayerManager::instance->UpgradeConfig.upgrades)
            if (track.Type == UpgradeType::Income) {
                income = track.CurrValue();
                break;
            }
    }
    wallet->AddCurrency(currencyType, IncomeValue(value, income));
}

void EXPPickup::PickupEffect()
{
    if (PlayerManager::instance)
        PlayerManager::instance->AddExperience(xp);
}

} // namespace game
