#pragma once
// Player: the character's health, weapons and automatic targeting, its steering from touch input, the aim
// rig, the ragdoll and the pickup grabber. Enemies are reached only as ITargetable or through IEnemyFinder;
// the game only through IGameSession.

#include "session/GameState.h"
#include "session/IPlayerCharacter.h"

#include "items/IItemHost.h"
#include "platform/core/Component.h"
#include "platform/math/Math.h"

#include <string_view>
#include <vector>

namespace platform {
class Transform;
}

namespace game {

class IHpBar;
class Item;
class ITargetable;
class PlayerMoveController;
class PlayerRigBuilder;
class RagdollController;
class TargetMark;
class Weapon;
enum class UpgradeType : int;

/// The player character: turns to the nearest visible enemy, fires while facing it, takes hits and dies.
class PlayerController final : public platform::Component, public IPlayerCharacter, public IWeaponCarrier {
public:
    IHpBar* hpBar = nullptr;                  ///< the player's health bar (may be null)
    float maxHp = 100.0f;                     ///< replaced at initialisation by the Health upgrade's value
    Weapon* defaultWeapon = nullptr;          ///< carried when no weapon choice was ever saved
    platform::Transform* aimTarget = nullptr; ///< the point the aim rig looks at
    TargetMark* targetMark = nullptr;         ///< marker on the current target (may be null)
    float attackRange = 5.0f;                 ///< [Units: m] handed to the nearest-enemy query

    static constexpr std::string_view KEY_SAVE_WEAPON = "CurrWeapon";
    /// [Units: degrees] the weapon attacks while facing within this
    static constexpr float kFireAngle = 5.0f;

    float CurrHp() const { return _currHp; }
    bool IsDead() const override { return _currHp <= 0.0f; }
    platform::Transform& CharacterTransform() override { return transform(); }

    /// Loads the weapon choice, subscribes, finds its parts, sets health from the Health upgrade, equips.
    void Initialize();
    /// Puts `weapon` in hand (deactivating the previous one), plays its equip sound and sets the hand IK.
    void EquipWeapon(Weapon* weapon);
    /// Equips the mounted weapon whose item is `weapon` and saves its index; no match changes nothing.
    void EquipWeapon(const Item* weapon);
    /// EquipWeapon(item); true when the weapon in hand changed.
    bool TryEquipItem(const Item* item) override;
    /// Recoil kick of one shot, with the weapon in hand's recoilForce.
    void ShowAnimation() override;
    /// Takes `damage`; at 0 the death sequence runs once (`direction`: the attacker's forward, unit).
    void GetHit(float damage, platform::Vector3 direction) override;

    ITargetable* CurrentTarget() const { return _currTarget; }
    Weapon* EquipedWeapon() const { return _equipedWeapon; }
    const std::vector<Weapon*>& WeaponList() const { return _weaponList; }

protected:
    void Update() override;
    void OnDestroy() override;
    void OnTriggerEnter(platform::Collider& other) override;

private:
    void Subscribe();
    void Unsubscribe();
    void OnUpgradeHandler(UpgradeType upgradeType);
    void ChangedGameState(GameState state);
    platform::Routine FindTargetProcess();
    void SetAim(ITargetable* target);
    void UpdateHpBar(float oldHp, float newHp);

    float _currHp = 0.0f;
    platform::Vector3 _startAimTargetPoint{0.0f};
    ITargetable* _currTarget = nullptr;
    platform::ObjectHandle _currTargetHandle; ///< liveness of the target's component
    PlayerMoveController* _playerMoveController = nullptr;
    PlayerRigBuilder* _playerRigBuilder = nullptr;
    RagdollController* _ragdollController = nullptr;
    Weapon* _equipedWeapon = nullptr;
    std::vector<Weapon*> _weaponList;
    platform::RoutineHandle _searchRoutine; ///< the running target search, if any
    bool _initialize = false;
    int _currWeapon = -1;
    bool _subscribed = false;
};

} // namespace game
