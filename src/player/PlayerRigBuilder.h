#pragma once
// The player's aim rig: hands on the weapon, layer fade-in at play, the recoil kick, off at death.

#include "session/GameState.h"

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/tween/Tween.h"

namespace platform {
class MultiPositionConstraint;
class RigBuilder;
class Transform;
} // namespace platform

namespace game {

class Weapon;

/// Drives the character's rig builder: layer 0 carries the recoil, layer 2 fades in when play starts.
class PlayerRigBuilder final : public platform::Component {
public:
    platform::MultiPositionConstraint* weaponConstraint = nullptr; ///< positions the weapon; offset kicked
    platform::Transform* leftIk = nullptr;                         ///< left hand target
    platform::Transform* rightIk = nullptr;                        ///< right hand target

    /// Puts the hand targets on `weapon`'s hand anchors; discards the recoil sequence (completing it).
    void SetWeapon(Weapon* weapon);
    /// One recoil kick of strength `recoilForce`: 0.04 s up and back, offset back in 0.04 s, layer 0 fades
    /// out over 0.35 s; restarts the kick when one exists.
    void Recoil(float recoilForce);
    /// Switches the rig off so the ragdoll moves the body freely.
    void DisableRigBuilder();
    /// Fades layer `layerIndex` to weight 1 over 0.3 s unless it is already above 0.
    void ShowLayer(int layerIndex);

    platform::Vector3 RestOffset() const { return _weaponConstraintStartOffset; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void GameStateChanged(GameState state);

    platform::RigBuilder* _rigBuilder = nullptr;
    platform::Vector3 _weaponConstraintStartOffset{0.0f};
    platform::Sequence _recoilSequence;
    bool _hasRecoilSequence = false;
    float _recoilForce = 0.0f;
    bool _subscribed = false;
};

} // namespace game
