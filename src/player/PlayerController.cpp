/*
 * Drives the player's combat by polling for a target. Initialize has to run first: it restores the
 * saved weapon and fills health, and Update does nothing until then. Entering the Game state
 * starts a coroutine that picks _currTarget about ten times a second; Update glides the aim point
 * to it and attacks once the move controller reports a small enough angle. GetHit lowers _currHp,
 * and that value at zero ends the search, stops the aiming and makes Update report the death to
 * the session.
 */
#include "player/PlayerController.h"

#include "session/IGameSession.h"

#include "ai/AICharacter.h"
#include "combat/IHpBar.h"
#include "combat/ITargetable.h"
#include "combat/Weapon.h"
#include "economy/PlayerManager.h"
#include "economy/UpgradeEvents.h"
#include "economy/UpgradeType.h"
#include "items/ItemWeapon.h"
#include "platform/audio/AudioManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/save/SaveStore.h"
#include "player/IEnemyFinder.h"
#include "player/PlayerMoveController.h"
#include "player/PlayerRigBuilder.h"
#include "player/RagdollController.h"
#include "player/TargetMark.h"

#include <algorithm>

namespace game {

namespace {

constexpr float kSearchInterval = 0.1f;      ///< [Units: s] between nearest-enemy queries
constexpr float kAimGlideRate = 7.0f;        ///< [Units: 1/s] aim point toward the target
constexpr float kAimReturnRate = 5.0f;       ///< [Units: 1/s] aim point back to rest
constexpr float kFinishCarryDistance = 2.0f; ///< [Units: m] beyond the finish trigger
constexpr float kFinishCarrySeconds = 0.7f;
constexpr float kDeathPushFactor = 4.0f;

void PlayPlayerSound(std::string_view group)
{
    if (platform::AudioManager* audio = platform::AudioManager::Current())
        audio->PlaySound(group, "Player", 1.0f, 0.0f);
}

// With no PlayerManager the caller's own maximum comes back, so Initialize keeps the configured
// health and OnUpgradeHandler works out a change of zero.
float HealthUpgradeValue(float fallback)
{
    if (!PlayerManager::instance)
        return fallback;
    return PlayerManager::instance->UpgradeConfig.GetUpgrade(UpgradeType::Health).CurrValue();
}

} // namespace

void PlayerController::Initialize()
{
    _currWeapon = platform::Saves::LoadInt(KEY_SAVE_WEAPON, -1);
    Subscribe();
    _playerMoveController = GetComponent<PlayerMoveController>();
    _playerRigBuilder = GetComponentInChildren<PlayerRigBuilder>(true);
    _ragdollController = GetComponentInChildren<RagdollController>(true);
    if (aimTarget)
        _startAimTargetPoint = aimTarget->localPosition();
    maxHp = HealthUpgradeValue(maxHp);
    _currHp = maxHp;
    UpdateHpBar(maxHp, maxHp);
    _weaponList.clear();
    // The position in this list is what the save stores, so a change in its order makes an old
    // save select another weapon.
    gameObject().GetComponentsInChildren<Weapon>(_weaponList, true);
    // defaultWeapon is a Weapon*, so the fallbacks use the overload that writes no save and leaves
    // _currWeapon as loaded.
    if (_currWeapon == -1) {
        EquipWeapon(defaultWeapon);
    } else if (_currWeapon < 0 || _currWeapon >= static_cast<int>(_weaponList.size())) {
        // The mounted weapons are scene data; a saved index outside them falls back to the default.
        platform::Log::Warning(
            "save: '{}' = {} names none of the {} mounted weapons; using the default weapon", KEY_SAVE_WEAPON,
            _currWeapon, _weaponList.size());
        EquipWeapon(defaultWeapon);
    } else if (const ItemWeapon* item = _weaponList[static_cast<size_t>(_currWeapon)]->Item();
               item && !item->GetItemSaveData().IsAvailable) {
        // Only an unlocked weapon can be chosen: a saved choice of a locked one (an edited save, cards
        // lost with a damaged one) is not honoured. The stored index stays until the next choice.
        platform::Log::Warning("save: '{}' = {} names {}, which is still locked; using the default weapon",
                               KEY_SAVE_WEAPON, _currWeapon, item->ItemName());
        EquipWeapon(defaultWeapon);
    } else {
        EquipWeapon(_weaponList[static_cast<size_t>(_currWeapon)]);
    }
    // _currHp is 0 until it is filled above, so an Update let through earlier would report a
    // death.
    _initialize = true;
}

void PlayerController::OnDestroy()
{
    Unsubscribe();
}

void PlayerController::Subscribe()
{
    // With no session nothing is hooked, the upgrade event included, and _subscribed stays false
    // so that a later call can still succeed.
    IGameSession* session = IGameSession::Current();
    if (_subscribed || !session)
        return;
    session->OnChangedGameState.Add(this, &PlayerController::ChangedGameState);
    OnUpgradeEvent.Add(this, &PlayerController::OnUpgradeHandler);
    _subscribed = true;
}

void PlayerController::Unsubscribe()
{
    if (!_subscribed)
        return;
    // The session may already be gone at teardown; the upgrade event does not depend on it and has
    // to drop this handler either way.
    if (IGameSession* session = IGameSession::Current())
        session->OnChangedGameState.Remove(this, &PlayerController::ChangedGameState);
    OnUpgradeEvent.Remove(this, &PlayerController::OnUpgradeHandler);
    _subscribed = false;
}

void PlayerController::UpdateHpBar(float oldHp, float newHp)
{
    if (hpBar)
        hpBar->UpdateBar(maxHp, oldHp, newHp);
}

void PlayerController::EquipWeapon(Weapon* weapon)
{
    if (!weapon || weapon == _equipedWeapon)
        return;
    if (_equipedWeapon)
        _equipedWeapon->gameObject().SetActive(false);
    _equipedWeapon = weapon;
    weapon->PlayAudioEquip();
    weapon->gameObject().SetActive(true);
    if (_playerRigBuilder)
        _playerRigBuilder->SetWeapon(weapon);
}

void PlayerController::EquipWeapon(const Item* weapon)
{
    for (size_t i = 0; i < _weaponList.size(); ++i) {
        if (weapon && _weaponList[i]->item == weapon) {
            // This call returns early for the weapon already in hand, but the index and the save
            // are still written, so picking the default weapon explicitly records it as a choice.
            EquipWeapon(_weaponList[i]);
            _currWeapon = static_cast<int>(i);
            platform::Saves::SaveInt(KEY_SAVE_WEAPON, _currWeapon);
            return;
        }
    }
}

bool PlayerController::TryEquipItem(const Item* item)
{
    const Weapon* before = _equipedWeapon;
    EquipWeapon(item);
    return _equipedWeapon != before;
}

void PlayerController::OnUpgradeHandler(UpgradeType upgradeType)
{
    if (upgradeType != UpgradeType::Health)
        return;
    const float oldHp = _currHp;
    const float newMax = HealthUpgradeValue(maxHp);
    // Health moves by the same amount as the maximum, so damage taken stays: 40 of 100 becomes 60
    // of 120. maxHp is assigned before the bar update, which reads it.
    _currHp = oldHp + (newMax - maxHp);
    maxHp = newMax;
    UpdateHpBar(oldHp, _currHp);
}

void PlayerController::ChangedGameState(GameState state)
{
    if (state == GameState::Menu) {
        _currHp = maxHp;
        UpdateHpBar(maxHp, maxHp);
    } else if (state == GameState::Game) {
        transform().SetLocalRotation(platform::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
        // One search loop at a time: a loop left from an earlier level would only repeat the same query.
        StopCoroutine(_searchRoutine);
        _searchRoutine = StartCoroutine(FindTargetProcess());
    }
}

platform::Routine PlayerController::FindTargetProcess()
{
    // Ends by itself at death: GetHit clears the target after setting health to 0, and the loop,
    // waking with health still at 0, leaves without picking a new one.
    while (_currHp > 0.0f) {
        IEnemyFinder* finder = IEnemyFinder::Current();
        AICharacter* enemy = finder ? finder->GetNearestEnemy(attackRange) : nullptr;
        _currTarget = enemy;
        // The handle is stored with the pointer because the pointer alone cannot show that the
        // enemy was destroyed between two searches.
        _currTargetHandle = enemy ? enemy->handle() : platform::ObjectHandle{};
        SetAim(_currTarget);
        co_await platform::WaitForSeconds(kSearchInterval);
    }
}

void PlayerController::SetAim(ITargetable* target)
{
    if (_playerMoveController)
        _playerMoveController->SetRotateTarget(target ? &target->SceneObject().transform() : nullptr);
}

void PlayerController::Update()
{
    if (!_initialize)
        return;
    // Repeats on every frame while health is zero, so the session is told of the death more than
    // once.
    if (_currHp <= 0.0f) {
        if (IGameSession* session = IGameSession::Current())
            session->OnDead();
        return;
    }
    // A target destroyed since the last search must not be followed; the next search replaces it anyway.
    if (_currTarget && !platform::IsAlive(_currTargetHandle)) {
        _currTarget = nullptr;
        SetAim(nullptr);
    }
    if (targetMark)
        targetMark->SetTarget(_currTarget);
    const float dt = platform::Time::deltaTime();
    if (_currTarget) {
        if (aimTarget) {
            const platform::Vector3 aim = _currTarget->SceneObject().transform().position() +
                                          platform::Vector3(0.0f, _currTarget->Height() * 0.5f, 0.0f);
            // At 0.02 s per frame this covers 0.14 of the remaining distance; the clamp keeps a
            // frame longer than 1/7 s from overshooting.
            aimTarget->SetPosition(
                platform::Lerp(aimTarget->position(), aim, std::clamp(dt * kAimGlideRate, 0.0f, 1.0f)));
        }
        // ToTargetAngle is 360 until a turn toward a target has been measured, which blocks
        // firing. While the character is still turning, neither Attack nor StopAttack is called.
        if (_playerMoveController && _playerMoveController->ToTargetAngle() < kFireAngle && _equipedWeapon)
            _equipedWeapon->Attack();
    } else {
        if (aimTarget)
            aimTarget->SetLocalPosition(platform::Lerp(aimTarget->localPosition(), _startAimTargetPoint,
                                                       std::clamp(dt * kAimReturnRate, 0.0f, 1.0f)));
        if (_equipedWeapon)
            _equipedWeapon->StopAttack();
    }
}

void PlayerController::ShowAnimation()
{
    if (_playerRigBuilder && _equipedWeapon)
        _playerRigBuilder->Recoil(_equipedWeapon->recoilForce);
}

void PlayerController::OnTriggerEnter(platform::Collider& other)
{
    if (!other.gameObject().CompareTag("Finish") || !_playerMoveController)
        return;
    // The offset is along world Z: a trigger at z = 10 carries the character to z = 12. When the
    // move ends, MoveTo itself asks the session for the next part.
    _playerMoveController->MoveTo(other.transform().position() +
                                      platform::Vector3(0.0f, 0.0f, kFinishCarryDistance),
                                  platform::Vector3(0.0f), kFinishCarrySeconds);
}

void PlayerController::GetHit(float damage, platform::Vector3 direction)
{
    const float oldHp = _currHp;
    // A hit after death changes nothing, which keeps the sounds and the steps below from running
    // again.
    if (oldHp <= 0.0f)
        return;
    _currHp = oldHp - damage <= 0.0f ? 0.0f : oldHp - damage;
    PlayPlayerSound("TakeDamage");
    UpdateHpBar(oldHp, _currHp);
    if (_currHp > 0.0f)
        return;
    PlayPlayerSound("Death");
    if (_playerMoveController)
        _playerMoveController->DisableControl();
    if (_playerRigBuilder)
        _playerRigBuilder->DisableRigBuilder();
    _currTarget = nullptr;
    SetAim(nullptr);
    if (_equipedWeapon)
        _equipedWeapon->SetRagdoll();
    if (_ragdollController)
        _ragdollController->AddForce(direction * kDeathPushFactor);
}

} // namespace game
