/*
 * Picks the live damage number that a new hit on the same owner can join, or finds how far along y
 * a new box must shift to clear the live ones.
 */
#include "ui/DamageNumberStack.h"

namespace game {

bool DamageNumberStack::Overlap(const platform::Rect& a, const platform::Rect& b)
{
    // Strict comparisons let boxes share an edge: y 0 with height 20 does not overlap y 20.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

int DamageNumberStack::MergeInto(std::span<const LiveDamageNumber> live, const void* owner, float now)
{
    // A null owner would otherwise match live entries that have none.
    if (!owner)
        return -1;
    int best = -1;
    for (size_t i = 0; i < live.size(); ++i) {
        const LiveDamageNumber& n = live[i];
        const float age = now - n.lastGrowth;
        // The latest growth wins, a tie going to the later entry; a growth time after now is
        // skipped.
        if (n.owner == owner && age >= 0.0f && age <= kMergeWindow &&
            (best < 0 || n.lastGrowth >= live[static_cast<size_t>(best)].lastGrowth))
            best = static_cast<int>(i);
    }
    return best;
}

float DamageNumberStack::Rise(std::span<const LiveDamageNumber> live, platform::Rect box, float rowStep)
{
    // Each live box can block at most the rows its height spans plus one, so a free row is always found
    // within that many steps.
    const float step = rowStep > 0.0f ? rowStep : 1.0f;
    // One live box 40 high with step 20 gives 1 + 2 + 2 = 5 rows, offsets 0 to 80.
    int rows = 1;
    for (const LiveDamageNumber& n : live)
        rows += static_cast<int>(n.box.height / step) + 2;
    for (int k = 0; k < rows; ++k) {
        platform::Rect moved = box;
        moved.y += static_cast<float>(k) * step;
        bool free = true;
        for (const LiveDamageNumber& n : live)
            if (Overlap(moved, n.box)) {
                free = false;
                break;
            }
        if (free)
            return static_cast<float>(k) * step;
    }
    return static_cast<float>(rows) * step;
}

} // namespace game
