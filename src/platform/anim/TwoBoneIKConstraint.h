#pragma once
// Two-bone inverse kinematics: turns root and mid so that tip reaches a world-space target (hands on a
// weapon's grips, feet on foot targets), bending toward an optional hint. An out-of-reach target gets a
// straight chain pointing at it. A model may carry any number of these (one per leg).

#include "platform/anim/RigConstraint.h"
#include "platform/anim/TransformRef.h"

#include <vector>

namespace platform {

class TwoBoneIKConstraint final : public RigConstraint {
public:
    TransformRef root;   ///< upper bone (shoulder, hip); turned
    TransformRef mid;    ///< lower bone (elbow, knee), a descendant of root; turned
    TransformRef tip;    ///< end (hand, foot), a descendant of mid; turned only for the target rotation
    TransformRef target; ///< where the tip goes, in world space
    TransformRef hint;   ///< optional: the mid bends toward it; without one the chain keeps its bend
    float targetPositionWeight = 1.0f; ///< [Limit: 0..1]
    float targetRotationWeight = 1.0f; ///< [Limit: 0..1] how far the tip takes the target's rotation
    float hintWeight = 1.0f;           ///< [Limit: 0..1]

protected:
    void Solve(float w) override;
    void CollectDriven(std::vector<Transform*>& out) const override;
};

/// Solves one two-bone chain in world space toward `goal`, bending toward `hint` by `hintWeight` (no hint:
/// null). The tip transform's rotation is left to the caller. Used by TwoBoneIKConstraint; exposed for
/// game code that places legs itself.
void SolveTwoBoneIK(Transform& root, Transform& mid, const Transform& tip, const Vector3& goal,
                    const Vector3* hint, float hintWeight);

} // namespace platform
