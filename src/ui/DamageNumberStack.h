#pragma once
// Where a new damage number goes so that it never lands on another: hits on one target close together
// add up into one rising total; any other number stacks above the live ones it would cover.

#include "platform/ui/UiTypes.h"

#include <span>

namespace game {

/// A live damage number as the stacking sees it.
struct LiveDamageNumber {
    const void* owner = nullptr; ///< the target it counts for (null: never merged into)
    float lastGrowth = 0.0f;     ///< [Units: s] game time it appeared or last added a hit
    platform::Rect box;          ///< [Units: px] where its text rests on the screen
};

/// The stacking rule.
struct DamageNumberStack {
    /// [Units: s] a hit on the same target within this time of its number's last growth adds to it
    static constexpr float kMergeWindow = 0.4f;

    /// The live number that takes a hit on `owner` at game time `now` [Units: s]: the youngest of the same
    /// (non-null) owner grown within kMergeWindow; -1 when the hit needs a number of its own.
    static int MergeInto(std::span<const LiveDamageNumber> live, const void* owner, float now);
    /// [Units: px] how far a new number resting on `box` rises above its point: the fewest steps of
    /// `rowStep` [Units: px, > 0] that keep it off every live box (0 when nothing is in the way).
    static float Rise(std::span<const LiveDamageNumber> live, platform::Rect box, float rowStep);
    /// The boxes share some area (touching edges do not).
    static bool Overlap(const platform::Rect& a, const platform::Rect& b);
};

} // namespace game
