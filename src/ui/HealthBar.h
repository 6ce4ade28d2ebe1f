#pragma once
// The health bar: a fill for the current hit points, a trailing fill that drains after each hit (drains
// queue and play one after another), and an optional whole-number text. Enemy bars follow a world point.

#include "combat/IHpBar.h"
#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/tween/Tween.h"

#include <array>

namespace platform {
class Image;
class Text;
class Transform;
class WorldAnchor;
} // namespace platform

namespace game {

/// A health bar. Pooled for enemies (the canvas hands them out); the player drives its own.
class HpBar final : public platform::Component, public IHpBar {
public:
    platform::Image* hpBarValue = nullptr;      ///< fill = current / maximum hit points (required)
    platform::Image* damageIndicator = nullptr; ///< trailing fill (required)
    platform::Vector3 offset{0.0f};             ///< [Units: m] world offset from the target
    platform::Text* hpText = nullptr;           ///< current hit points, rounded half to even (optional)
    platform::Transform* target = nullptr;      ///< the followed world point, or null (the bar stays put)

    /// Follows `newTarget` at world up * `_offset` [Units: m] above it.
    void SetTarget(platform::Transform* newTarget, float _offset) override;
    /// Shows a change of hit points; damage queues a linear drain of the indicator lasting
    /// (old - new) / max * 2 s, anything else snaps the indicator to the bar.
    void UpdateBar(float maxHp, float oldHp, float newHp) override;
    platform::GameObject& BarObject() override { return gameObject(); }
    /// Completion of a drain: the next queued drain starts.
    void OnComplete();

    /// Drains waiting or playing (the head one plays).
    int QueuedDrains() const { return _queueCount; }

protected:
    void Awake() override;
    void OnDisable() override;

private:
    /// A fixed ring of drains: hits never touch the heap. When it is full the newest waiting drain is
    /// replaced (a drain starts from wherever the indicator stands, so the bar still ends level).
    static constexpr int kMaxQueued = 8;

    platform::Sequence& Slot(int i) { return _damageIndicatorSequenceQueue[(_queueHead + i) % kMaxQueued]; }
    void ClearQueue(bool complete);

    platform::WorldAnchor* _anchor = nullptr;
    std::array<platform::Sequence, kMaxQueued> _damageIndicatorSequenceQueue;
    int _queueHead = 0;
    int _queueCount = 0;
};

} // namespace game
