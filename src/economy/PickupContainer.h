#pragma once
// Loot tables: which pickups a defeated enemy drops, and how many of each.

#include <utility>
#include <vector>

namespace platform {
struct Template;
}

namespace game {

/// One row of a loot table: a pickup template and a count range, both ends included.
struct PickupSlot {
    const platform::Template* pickup = nullptr; ///< pooled template carrying a Pickup
    int countMin = 1;                           ///< [Limit: >= 0]
    int countMax = 2;                           ///< [Limit: >= countMin]

    const platform::Template* Pickup() const { return pickup; }
    /// (min, max) units dropped; the dropper draws uniformly in [min, max].
    std::pair<int, int> Count() const { return {countMin, countMax}; }
};

/// A loot table: the slots walked in order by the dropper.
struct PickupContainer {
    std::vector<PickupSlot> pickups;

    const std::vector<PickupSlot>& Pickups() const { return pickups; }
};

} // namespace game
