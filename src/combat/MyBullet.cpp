/*
 * Carries one pooled projectile through a life of spawn, launch, flight and end. OnSpawn resets
 * the state, Initialize then launches the bullet, and either Update or OnCollisionEnter finishes
 * it. The two endings share _isActive: whichever comes first clears it, so the other does nothing
 * and the bullet is despawned once. A hit on a target goes back to the weapon, which decides the
 * damage.
 */
#include "combat/MyBullet.h"

#include "session/IGameSession.h"

#include "combat/ITargetable.h"
#include "combat/Weapon.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/pool/ObjectPool.h"

namespace game {

void MyBullet::OnSpawn()
{
    _isActive = true;
    _isLaunched = false;
    if (!_rigidbody)
        _rigidbody = GetComponent<platform::Rigidbody>();
    if (!_collider)
        _collider = GetComponent<platform::Collider>();
    if (bulletObject)
        bulletObject->SetActive(true);
    // The trail holder is hidden until launch so no streak runs from the bullet's previous life.
    if (trailRenderer)
        trailRenderer->SetActive(false);
}

void MyBullet::Initialize(Weapon* releasedWeapon)
{
    _weapon = releasedWeapon;
    if (!_rigidbody)
        _rigidbody = GetComponent<platform::Rigidbody>();
    if (!_collider)
        _collider = GetComponent<platform::Collider>();
    if (_collider)
        _collider->SetEnabled(true);
    if (trailRenderer)
        trailRenderer->SetActive(true);
    _isLaunched = true;
    _launchPosition = transform().position();
    // With a range of 10 m and the margin of 4 m the bullet may get 14 m from its launch point;
    // without a weapon, only 4 m.
    _maxDistance = (releasedWeapon ? releasedWeapon->range : 0.0f) + kRangeMargin;
    _flightSeconds = 0.0f;
    if (_rigidbody) {
        // A contact in an earlier life left the body kinematic, and a kinematic body ignores
        // forces, so this has to come before the impulse.
        _rigidbody->SetKinematic(false);
        _rigidbody->AddForce(transform().forward() * moveSpeed, platform::ForceMode::Impulse);
    }
}

void MyBullet::Update()
{
    // A miss would otherwise fly on for good, holding its pool slot and its physics body.
    if (!_isActive || !_isLaunched)
        return;
    _flightSeconds += platform::Time::deltaTime();
    const float flown = platform::Distance(transform().position(), _launchPosition);
    if (flown < _maxDistance && _flightSeconds < kMaxFlightSeconds)
        return;
    _isActive = false;
    platform::Pool::Despawn(&gameObject());
}

void MyBullet::OnCollisionEnter(const platform::Collision& collision)
{
    // A spent bullet stays spawned while its trail fades; further contacts in that time must not
    // hit again.
    if (!_isActive)
        return;
    platform::Transform* garbage =
        IGameSession::Current() ? IGameSession::Current()->TransientParent() : nullptr;
    if (collisionFX) {
        if (platform::GameObject* fx = platform::Pool::Spawn(
                *collisionFX, transform().position(), platform::Quaternion(1.0f, 0.0f, 0.0f, 0.0f), garbage))
            platform::Pool::Despawn(fx, kImpactSeconds);
    }
    if (collision.collider && _weapon) {
        if (ITargetable* target = collision.collider->gameObject().GetComponentInParent<ITargetable>()) {
            const platform::Vector3 point =
                collision.contactCount() > 0 ? collision.GetContact(0).point : transform().position();
            _weapon->HitAccept(*target, point, transform().forward());
        }
    }
    if (bulletObject)
        bulletObject->SetActive(false);
    if (_rigidbody) {
        _rigidbody->SetVelocity(platform::Vector3(0.0f));
        _rigidbody->SetKinematic(true);
    }
    _isActive = false;
    platform::Pool::Despawn(&gameObject(), kSpentSeconds);
}

void MyBullet::OnDespawn()
{
    // A bullet that ran out of range comes here still moving; speed left over would add to the
    // next launch's impulse.
    if (_rigidbody)
        _rigidbody->SetVelocity(platform::Vector3(0.0f));
}

} // namespace game
