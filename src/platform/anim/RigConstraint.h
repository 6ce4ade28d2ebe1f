#pragma once
// The base of the rig's constraints: components that move transforms after animation, each weighted by
// its own weight times its layer's. A RigLayer holds them in solving order; a RigBuilder holds the layers.

#include "platform/core/Component.h"

#include <vector>

namespace platform {

class Transform;

class RigConstraint : public Component {
public:
    float weight = 1.0f; ///< [Limit: 0..1] multiplied by the layer's weight; 0 leaves the pose alone

protected:
    friend class RigBuilder;
    /// Moves the constrained transforms; `w` in (0, 1] is this constraint's weight times its layer's.
    virtual void Solve(float w) = 0;
    /// Appends the transforms whose local pose Solve writes (the rig restores them between frames).
    virtual void CollectDriven(std::vector<Transform*>& out) const = 0;
};

} // namespace platform
