#pragma once
// Turns a transform so that one of its local axes points at the weighted mean of its sources, another
// staying as close as it can to a world up: a head or a gun barrel following a target.

#include "platform/anim/RigConstraint.h"
#include "platform/anim/WeightedTransform.h"

#include <vector>

namespace platform {

class MultiAimConstraint final : public RigConstraint {
public:
    TransformRef constrainedObject;               ///< the transform turned
    std::vector<WeightedTransform> sourceObjects; ///< what it aims at
    Vector3 aimAxis{0.0f, 0.0f, 1.0f};            ///< local axis that points at the target
    Vector3 upAxis{0.0f, 1.0f, 0.0f};             ///< local axis kept nearest `worldUpVector`
    Vector3 worldUpVector{0.0f, 1.0f, 0.0f};
    Vector3 offsetEuler{0.0f}; ///< [Units: degrees] extra local turn after aiming

protected:
    void Solve(float w) override;
    void CollectDriven(std::vector<Transform*>& out) const override;
};

} // namespace platform
