#pragma once
// The marker shown on the player's current target.

#include "platform/core/Component.h"

namespace platform {
class CanvasGroup;
}

namespace game {

class ITargetable;

/// Follows the current target; pops in (scale 1.2 -> 1 in 0.2 s, OutBounce) on a new one, hides without.
class TargetMark final : public platform::Component {
public:
    /// Shows the marker on `target` (null hides it).
    void SetTarget(ITargetable* target);
    ITargetable* CurrentTarget() const { return _currTarget; }

protected:
    void Start() override;
    void Update() override;

private:
    void SetAlpha(float alpha);

    platform::CanvasGroup* _canvasGroup = nullptr;
    ITargetable* _currTarget = nullptr;
};

} // namespace game
