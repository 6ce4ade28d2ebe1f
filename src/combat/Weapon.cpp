/*
 * Supplies what a concrete gun builds on: stats with the upgrade applied, sounds, and the fall
 * from the hands. A missing item gives a rate and damage of 0, and without an audio manager the
 * sounds are skipped.
 */
#include "combat/Weapon.h"

#include "economy/PlayerManager.h"
#include "economy/UpgradeType.h"
#include "items/ItemWeapon.h"
#include "platform/audio/AudioManager.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace game {

float Weapon::AttackRate() const
{
    return item ? item->rate : 0.0f;
}

platform::Vector2 Weapon::Damage() const
{
    const float base = item ? item->damage : 0.0f;
    const float m = PlayerManager::instance
                        ? PlayerManager::instance->UpgradeConfig.GetUpgrade(UpgradeType::Damage).CurrValue()
                        : 1.0f;
    // A base damage of 20 with an upgrade value of 1.5 gives (30, 30); without a player manager
    // the factor is 1.
    const float d = m * base;
    return platform::Vector2(d, d);
}

void Weapon::PlayAudioEquip()
{
    if (platform::AudioManager* audio = platform::AudioManager::Current())
        audio->PlaySound("WeaponEquip", WeaponTypeName(item ? item->weaponType : WeaponType::None), 1.0f,
                         0.0f);
}

void Weapon::PlayAudioShoot()
{
    if (!item || item->ShotAudio.empty())
        return;
    if (platform::AudioManager* audio = platform::AudioManager::Current())
        audio->PlaySound(item->ShotAudio, {}, 1.0f, 0.0f);
}

void Weapon::SetRagdoll()
{
    // The gun leaves the hands: it becomes a loose body that falls with the character.
    if (!GetComponent<platform::Rigidbody>())
        gameObject().AddComponent<platform::Rigidbody>();
    // Without an enabled collider the loose body would fall through the ground.
    if (platform::Collider* collider = GetComponent<platform::Collider>())
        collider->SetEnabled(true);
}

} // namespace game
