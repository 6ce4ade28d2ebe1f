#pragma once
// The rifle: one bullet at once when attacking begins, then one every `rate` seconds while it lasts.

#include "combat/Weapon.h"

namespace game {

/// The only concrete gun: fires single bullets from the pool at the item's rate.
class Rifle final : public Weapon {
public:
    void Attack() override;
    void StopAttack() override;
    void HitAccept(ITargetable& target, platform::Vector3 hitPoint, platform::Vector3 direction) override;

    /// Fills the pool with resting bullets, muzzle flashes and `impact` effects (may be null) up to what
    /// firing without pause at the item's rate keeps out at once, so that a long fight never grows the pool
    /// mid-level. Call while loading; allocates.
    void PrewarmPools(const platform::Template* impact) const;

    bool IsAttacking() const { return _isAttack; }
    bool IsFiring() const { return static_cast<bool>(_attackRoutine); } ///< the firing routine runs

private:
    void Start() override;
    /// Checks once (at Start, or at the first Attack before it) that the gun has its item, bullet template
    /// and muzzle; a gun without them logs one error naming what is missing and never fires, not even its
    /// sound.
    void CheckWiring();
    platform::Routine Burst();

    float _attackWait = 0.0f; ///< [Units: s] the interval taken when the routine started
    platform::RoutineHandle _attackRoutine;
    bool _isAttack = false;
    bool _wiringChecked = false;
    bool _wired = false;
};

} // namespace game
