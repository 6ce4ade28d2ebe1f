#pragma once
// Pickups: collectibles a defeated enemy scatters on the road; grabbed, they fly into the player and credit
// money or experience. Economy owns currencies, upgrades, pickups and player progression.

#include "economy/CurrencyType.h"
#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/pool/IPoolable.h"
#include "platform/tween/Tween.h"

#include <string>

namespace platform {
class Transform;
}

namespace game {

class IPlayerCharacter;

/// The base of every pickup: the drop animation, the fake shadow, the grab and the homing flight.
class Pickup : public platform::Component, public platform::IPoolable {
public:
    std::string pickupSound; ///< sound group played when grabbed (empty: none)

    /// Places the pickup at `from` and animates it to a free road spot about `radius` m away.
    void Drop(platform::Vector3 from, float radius);
    /// Starts the collection; a second call does nothing.
    void Grab();
    /// Credits the reward.
    virtual void PickupEffect() = 0;
    bool IsGrabbed() const { return _isGrabbed; }

    void OnSpawn() override;
    void OnDespawn() override;

protected:
    void Start() override;
    void Update() override;

private:
    platform::Routine Homing();

    platform::Transform* _fakeShadow = nullptr;
    platform::LayerMask _shadowRecieveMask = 0;
    platform::LayerMask _dropMask = 0;
    platform::Vector3 _startShadowScale{1.0f};
    platform::RaycastHit _hit;
    bool _isPooled = false;
    bool _isGrabbed = false;
    IPlayerCharacter* _playerController = nullptr;
    platform::Sequence _dropSequence;
};

/// Credits `value` of `currencyType` when collected.
class CurrencyPickup final : public Pickup {
public:
    CurrencyType currencyType = CurrencyType::Money;
    int value = 1;
    /// Credits IncomeValue(value, the Income upgrade's value).
    void PickupEffect() override;
    /// `value` times `income`, rounded to the nearest coin and never below `value` when it is 1 or more.
    static int IncomeValue(int value, float income);
};

/// Credits `xp` experience when collected.
class EXPPickup final : public Pickup {
public:
    int xp = 5;
    void PickupEffect() override;
};

} // namespace game
