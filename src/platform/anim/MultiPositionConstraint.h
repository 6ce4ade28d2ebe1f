#pragma once
// Drives a transform's world position to the weighted mean of its sources plus an offset, e.g. the weapon
// held at an aim pivot, kicked back by a tweened offset on every shot.

#include "platform/anim/RigConstraint.h"
#include "platform/anim/WeightedTransform.h"

#include <vector>

namespace platform {

class MultiPositionConstraint final : public RigConstraint {
public:
    TransformRef constrainedObject;               ///< the transform moved
    std::vector<WeightedTransform> sourceObjects; ///< where it goes (weighted mean of their positions)
    /// [Units: the constrained object's parent space] added to the sources' position; game code changes it
    /// freely (a recoil kick). Without a parent it is in world space.
    Vector3 offset{0.0f};
    /// Keep the distance to the sources found at the first solve, on top of `offset`
    bool maintainOffset = false;
    bool constrainX = true, constrainY = true, constrainZ = true; ///< world axes the constraint may move

protected:
    void Solve(float w) override;
    void CollectDriven(std::vector<Transform*>& out) const override;

private:
    Vector3 _maintained{0.0f};
    bool _maintainedTaken = false;
};

} // namespace platform
