#pragma once
// One layer of a rig: a weight and an ordered list of constraints. Game code tweens the weight (fade a
// layer in when play starts, pulse the recoil layer).

#include "platform/anim/RigConstraint.h"
#include "platform/core/ObjectHandle.h"

#include <vector>

namespace platform {

class RigLayer final : public Component {
public:
    float weight = 1.0f; ///< [Limit: 0..1] scales every constraint of the layer; values outside are clamped

    /// Appends a constraint; constraints solve in the order added. Returns it.
    template <class T> T* AddConstraint(T* constraint)
    {
        _constraints.emplace_back(static_cast<RigConstraint*>(constraint));
        return constraint;
    }
    int ConstraintCount() const { return static_cast<int>(_constraints.size()); }
    /// The constraint at `index`, or null once destroyed.
    RigConstraint* GetConstraint(int index) const
    {
        return _constraints.at(static_cast<size_t>(index)).Get();
    }

private:
    std::vector<Ref<RigConstraint>> _constraints;
};

} // namespace platform
