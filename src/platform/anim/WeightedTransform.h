#pragma once
// A source transform with a weight, for constraints that follow several sources.

#include "platform/anim/TransformRef.h"

namespace platform {

struct WeightedTransform {
    TransformRef transform{};
    float weight = 1.0f; ///< [Limit: >= 0] relative to the other sources' weights
};

/// The weighted mean of the live sources' world positions; false when no live source has weight > 0.
bool WeightedSourcePosition(const WeightedTransform* sources, size_t count, Vector3& out);

} // namespace platform
