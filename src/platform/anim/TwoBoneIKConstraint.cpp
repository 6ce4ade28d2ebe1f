#include "platform/anim/TwoBoneIKConstraint.h"

#include "platform/core/Transform.h"
#include "platform/math/PortableMath.h"

#include <cmath>

namespace platform {

namespace {

// The rotation turning unit-ish `from` onto `to`, exact for small angles (FromToRotation snaps angles under
// ~0.1 degree to none, which would leave a long chain's tip millimetres off).
Quaternion ShortestArc(const Vector3& fromIn, const Vector3& toIn)
{
    const float lf = glm::length(fromIn), lt = glm::length(toIn);
    if (lf < 1e-9f || lt < 1e-9f)
        return QuatIdentity();
    const Vector3 from = fromIn / lf, to = toIn / lt;
    const float d = glm::dot(from, to);
    if (d < -1.0f + 1e-6f) {
        Vector3 axis = glm::cross(Vec3Right(), from);
        if (SqrMagnitude(axis) < 1e-6f)
            axis = glm::cross(Vec3Up(), from);
        return AngleAxisRadians(3.14159265358979f, glm::normalize(axis));
    }
    const Vector3 c = glm::cross(from, to);
    return glm::normalize(Quaternion(1.0f + d, c.x, c.y, c.z));
}

Vector3 PerpendicularPart(const Vector3& v, const Vector3& unitAxis)
{
    return v - unitAxis * glm::dot(v, unitAxis);
}

} // namespace

void SolveTwoBoneIK(Transform& root, Transform& mid, const Transform& tip, const Vector3& goal,
                    const Vector3* hint, float hintWeight)
{
    const Vector3 a = root.position();
    const Vector3 b = mid.position();
    const Vector3 c = tip.position();
    const Vector3 ab = b - a, bc = c - b;
    const float lab = glm::length(ab), lbc = glm::length(bc);
    if (lab < 1e-6f || lbc < 1e-6f)
        return;

    // Bend at mid so that root-to-tip spans the distance to the goal (kept just inside what the two bones
    // can span, so that the acos below stays finite and a straight chain keeps a bend plane).
    const float eps = 1e-5f * (lab + lbc);
    const float lat = Clamp(glm::length(goal - a), std::fabs(lab - lbc) + eps, lab + lbc - eps);
    const float cosNow = Clamp(glm::dot(-ab, bc) / (lab * lbc), -1.0f, 1.0f);
    const float cosWant = Clamp((lab * lab + lbc * lbc - lat * lat) / (2.0f * lab * lbc), -1.0f, 1.0f);
    const float bend = pmath::Acos(cosNow) - pmath::Acos(cosWant);
    Vector3 axis = glm::cross(ab, bc);
    if (SqrMagnitude(axis) < 1e-10f * lab * lab * lbc * lbc) {
        // A straight chain has no bend plane of its own: bend toward the hint, else about the mid's own
        // right axis (a knee's or elbow's hinge in a model built facing +z).
        if (hint)
            axis = glm::cross(ab, *hint - a);
        if (SqrMagnitude(axis) < 1e-10f)
            axis = PerpendicularPart(mid.right(), ab / lab);
        if (SqrMagnitude(axis) < 1e-10f)
            axis = PerpendicularPart(mid.forward(), ab / lab);
    }
    if (SqrMagnitude(axis) > 1e-12f && std::fabs(bend) > 0.0f)
        mid.SetRotation(AngleAxisRadians(bend, glm::normalize(axis)) * mid.rotation());

    // Swing the root so that the tip lies on the line to the goal.
    const Vector3 toGoal = goal - a;
    if (SqrMagnitude(toGoal) > 1e-12f)
        root.SetRotation(ShortestArc(tip.position() - a, toGoal) * root.rotation());

    // Twist the chain about that line so that mid leans toward the hint.
    if (hint && hintWeight > 0.0f && SqrMagnitude(toGoal) > 1e-12f) {
        const Vector3 n = glm::normalize(toGoal);
        const Vector3 m = PerpendicularPart(mid.position() - a, n);
        const Vector3 h = PerpendicularPart(*hint - a, n);
        if (SqrMagnitude(m) > 1e-10f && SqrMagnitude(h) > 1e-10f) {
            const float angle = pmath::Atan2(glm::dot(glm::cross(m, h), n), glm::dot(m, h));
            root.SetRotation(AngleAxisRadians(angle * Clamp01(hintWeight), n) * root.rotation());
        }
    }
}

void TwoBoneIKConstraint::Solve(float w)
{
    Transform* r = root.Get();
    Transform* m = mid.Get();
    Transform* t = tip.Get();
    Transform* g = target.Get();
    if (!r || !m || !t || !g)
        return;
    const float posW = w * Clamp01(targetPositionWeight);
    const float rotW = w * Clamp01(targetRotationWeight);
    if (posW > 0.0f) {
        const Vector3 goal = Lerp(t->position(), g->position(), posW);
        Transform* h = hint.Get();
        Vector3 hintPos = h ? h->position() : Vector3(0.0f);
        SolveTwoBoneIK(*r, *m, *t, goal, h ? &hintPos : nullptr, w * Clamp01(hintWeight));
    }
    if (rotW > 0.0f)
        t->SetRotation(Slerp(t->rotation(), g->rotation(), rotW));
}

void TwoBoneIKConstraint::CollectDriven(std::vector<Transform*>& out) const
{
    for (const TransformRef* ref : {&root, &mid, &tip})
        if (Transform* t = ref->Get())
            out.push_back(t);
}

} // namespace platform
