#pragma once
// A pooled projectile: launched with an impulse, spent at its first contact, back in the pool 3 s later;
// one that touches nothing goes back once it has flown past its weapon's range or for a few seconds.

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/pool/IPoolable.h"

namespace platform {
class Collider;
class GameObject;
class Rigidbody;
struct Template;
} // namespace platform

namespace game {

class Weapon;

/// The bullet: its first contact spawns the impact effect and, on an ITargetable (searched up the
/// hierarchy from the struck collider), makes its weapon apply the hit. A bullet still in flight after
/// its weapon's range plus kRangeMargin, or after kMaxFlightSeconds, returns to the pool at once.
class MyBullet final : public platform::Component, public platform::IPoolable {
public:
    platform::GameObject* bulletObject = nullptr;    ///< visible bullet, hidden on contact (optional)
    const platform::Template* collisionFX = nullptr; ///< pooled impact effect, despawned after 5 s (optional)
    /// [Units: s] a spent bullet's trail fades before it returns
    static constexpr float kSpentSeconds = 3.0f;
    static constexpr float kImpactSeconds = 5.0f; ///< [Units: s] life of an impact effect
    static constexpr float kRangeMargin = 4.0f;   ///< [Units: m] flown past the weapon's range before it goes
    /// [Units: s, game time] the longest flight of a bullet that touches nothing
    static constexpr float kMaxFlightSeconds = 3.0f;

    float moveSpeed = 30.0f;                       ///< [Units: N·s] launch impulse along the forward axis
    platform::GameObject* trailRenderer = nullptr; ///< holder of the trail (optional)

    /// Arms and launches a freshly spawned bullet fired by `releasedWeapon`.
    void Initialize(Weapon* releasedWeapon);
    bool IsActive() const { return _isActive; } ///< from spawn until the first contact

    void OnSpawn() override;
    void OnDespawn() override;

protected:
    void Update() override;
    void OnCollisionEnter(const platform::Collision& collision) override;

private:
    platform::Collider* _collider = nullptr;
    platform::Rigidbody* _rigidbody = nullptr;
    Weapon* _weapon = nullptr;
    bool _isActive = false;
    bool _isLaunched = false;            ///< Initialize ran in this life
    platform::Vector3 _launchPosition{}; ///< [Units: m] world position at launch
    float _maxDistance = 0.0f;           ///< [Units: m] the weapon's range plus kRangeMargin
    float _flightSeconds = 0.0f;         ///< [Units: s, game time] since launch
};

} // namespace game
