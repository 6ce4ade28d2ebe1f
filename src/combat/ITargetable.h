#pragma once
// What the player aims at and hits: the weapons' side of a target. The enemies (ai/) implement it; the
// player, the weapons and the game controller only read it.

#include "platform/core/GameObject.h"
#include "platform/math/Math.h"

#include <cstdint>

namespace game {

class Weapon;

/// Who a target is.
enum class TargetType : int32_t { None = 0, Player = 1, NPC = 2, Toilet = 3 };

/// A thing the player can aim at and hit. Only the enemies implement it.
class ITargetable {
public:
    virtual ~ITargetable() = default;
    /// The target's scene object; its position is the target's position.
    virtual platform::GameObject& SceneObject() = 0;
    /// Current hit points; <= 0 means dead.
    virtual float CurrHp() const = 0;
    /// [Units: m] the target's height; aimers aim at half of it above its position.
    virtual float Height() const = 0;
    /// Who the target is.
    virtual TargetType type() const = 0;
    /// Notification of being picked as a target by `source` (nothing sends it today; enemies ignore it).
    virtual void OnTargeted(ITargetable* source) = 0;
    /// Notification of being dropped as a target by `source` (nothing sends it today; enemies ignore it).
    virtual void OnUntargeted(ITargetable* source) = 0;
    /// Applies a hit from `weapon` (may be null) at the world point `hitPoint` for `damage` hit points.
    virtual void GetHit(Weapon* weapon, const platform::Vector3& hitPoint, float damage) = 0;
};

} // namespace game
