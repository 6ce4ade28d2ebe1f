/*
 * Blends the positions of several sources by weight and moves one transform toward that mean.
 * Solve reads the mean, adds the offset turned from parent space into world space, then covers the
 * share of the distance given by the weight. Without a usable source or a live constrained object,
 * nothing moves.
 */
#include "platform/anim/MultiPositionConstraint.h"

#include "platform/core/Transform.h"

namespace platform {

bool WeightedSourcePosition(const WeightedTransform* sources, size_t count, Vector3& out)
{
    Vector3 sum(0.0f);
    float total = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        Transform* t = sources[i].transform.Get();
        float w = sources[i].weight;
        if (!t || w <= 0.0f)
            continue;
        sum += t->position() * w;
        total += w;
    }
    // Weights need not sum to 1: weights 1 and 3 give the second source three quarters. On failure
    // `out` is left unwritten.
    if (total <= 0.0f)
        return false;
    out = sum / total;
    return true;
}

namespace {
Vector3 ParentToWorldVector(const Transform& t, const Vector3& v)
{
    return t.parent() ? t.parent()->TransformVector(v) : v;
}
Vector3 WorldToParentVector(const Transform& t, const Vector3& v)
{
    // The zero fourth component keeps the parent's translation out of the result.
    return t.parent() ? Vector3(t.parent()->worldToLocalMatrix() * Vector4(v, 0.0f)) : v;
}
} // namespace

void MultiPositionConstraint::Solve(float w)
{
    Transform* t = constrainedObject.Get();
    Vector3 source;
    if (!t || !WeightedSourcePosition(sourceObjects.data(), sourceObjects.size(), source))
        return;
    const Vector3 current = t->position();
    if (maintainOffset && !_maintainedTaken) {
        // Subtracting `offset` makes the first goal equal the current position, so later changes
        // to `offset` show as movement.
        _maintained = WorldToParentVector(*t, current - source) - offset;
        _maintainedTaken = true;
    }
    Vector3 goal = source + ParentToWorldVector(*t, offset + (maintainOffset ? _maintained : Vector3(0.0f)));
    if (!constrainX)
        goal.x = current.x;
    if (!constrainY)
        goal.y = current.y;
    if (!constrainZ)
        goal.z = current.z;
    t->SetPosition(current + (goal - current) * w);
}

void MultiPositionConstraint::CollectDriven(std::vector<Transform*>& out) const
{
    if (Transform* t = constrainedObject.Get())
        out.push_back(t);
}

} // namespace platform
