#pragma once
// A health bar as the characters that own one see it. The bar itself (ui/) implements it.

namespace platform {
class GameObject;
class Transform;
} // namespace platform

namespace game {

/// A health bar, as its owner drives it.
class IHpBar {
public:
    /// The bar's scene object (pooled for enemies: the owner despawns it).
    virtual platform::GameObject& BarObject() = 0;
    /// Follows `newTarget` at world up * `offset` [Units: m] above it; null: the bar stays put.
    virtual void SetTarget(platform::Transform* newTarget, float offset) = 0;
    /// Shows a change of hit points from `oldHp` to `newHp` out of `maxHp`.
    virtual void UpdateBar(float maxHp, float oldHp, float newHp) = 0;

protected:
    ~IHpBar() = default;
};

} // namespace game
