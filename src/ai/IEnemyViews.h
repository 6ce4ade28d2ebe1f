#pragma once
// What an enemy shows on the screen: its world health bar and the numbers of the damage it takes. The
// canvas controller (ui/) implements it and installs itself while it exists; the enemies only ask.

#include "platform/math/Math.h"

namespace game {

class IHpBar;
class ITargetable;

/// The enemies' views, as the enemies see them.
class IEnemyViews {
public:
    /// The views of the running scene, or null when none is installed (a test without a canvas).
    static IEnemyViews* Current() { return _current; }
    /// Makes `views` the current ones (null uninstalls); the canvas controller calls it at creation.
    static void Install(IEnemyViews* views) { _current = views; }

    /// A pooled world health bar for `owner`, hidden until given a target; null when the scene has none.
    virtual IHpBar* InitializeWorldHpBar(ITargetable* owner) = 0;
    /// A floating damage number `value` at `worldPos` [Units: m] for the enemy `owner`.
    virtual void ShowEnemyDamage(platform::Vector3 worldPos, float value, const void* owner) = 0;

protected:
    ~IEnemyViews() = default;

private:
    static inline IEnemyViews* _current = nullptr;
};

} // namespace game
