#pragma once
// Internal to platform/physics: the record of one pair of colliders touching after a step, and the merge of
// a step's records into one per pair. Kept apart from Bullet's headers so that tests can reach it.

#include "platform/math/Math.h"

#include <array>
#include <cstdint>
#include <vector>

namespace platform {
class Collider;
}

namespace platform::physicsdetail {

/// One pair of colliders touching or overlapping after a step.
struct PairRecord {
    uint64_t key = 0;      ///< (smaller id << 32) | larger id
    Collider* a = nullptr; ///< the collider with the smaller id
    Collider* b = nullptr;
    bool trigger = false;
    uint8_t contactCount = 0;
    uint32_t made = 0; ///< the record's place in the step's list (the merge sets it: ties keep that order)
    float minDistance = 1e30f;
    Vector3 relativeVelocity{0.0f}; ///< a's minus b's
    struct Contact {
        Vector3 point;  ///< on b's surface
        Vector3 normal; ///< out of b, toward a
        float separation;
    };
    std::array<Contact, 4> contacts{};
};

/// Orders `records` by key and merges the records of each pair into its first: triggers and nearest
/// distances combine, contacts follow one another in the order the records were made (up to four), and
/// the first record's colliders and relative velocity stand. The result does not hang on how the standard
/// library orders equal keys.
void MergePairRecords(std::vector<PairRecord>& records);

} // namespace platform::physicsdetail
