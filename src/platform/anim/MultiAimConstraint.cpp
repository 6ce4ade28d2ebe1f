#include "platform/anim/MultiAimConstraint.h"

#include "platform/core/Transform.h"

namespace platform {

void MultiAimConstraint::Solve(float w)
{
    Transform* t = constrainedObject.Get();
    Vector3 target;
    if (!t || !WeightedSourcePosition(sourceObjects.data(), sourceObjects.size(), target))
        return;
    const Vector3 dir = target - t->position();
    if (SqrMagnitude(dir) < 1e-12f || SqrMagnitude(aimAxis) < 1e-12f)
        return;
    // Map the local aim axis onto forward, then forward onto the direction to the target.
    const Quaternion axes = LookRotation(aimAxis, upAxis);
    const Quaternion desired = LookRotation(dir, worldUpVector) * Inverse(axes) * Euler(offsetEuler);
    t->SetRotation(Slerp(t->rotation(), desired, w));
}

void MultiAimConstraint::CollectDriven(std::vector<Transform*>& out) const
{
    if (Transform* t = constrainedObject.Get())
        out.push_back(t);
}

} // namespace platform
