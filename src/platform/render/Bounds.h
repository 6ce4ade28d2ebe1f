#pragma once
// An axis-aligned box in world or mesh space, used for culling and for placing blob shadows.

#include "platform/math/Math.h"

namespace platform {

/// Axis-aligned bounding box given by its centre and half-size.
struct Bounds {
    Vector3 center{0.0f};
    Vector3 extents{0.0f}; ///< half the size on each axis; [Limit: >= 0]

    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    Vector3 size() const { return extents * 2.0f; }
    /// The box spanning `lo` to `hi` (each component of lo <= hi).
    static Bounds FromMinMax(const Vector3& lo, const Vector3& hi)
    {
        return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
    }
    /// Grows the box to contain `p`.
    void Encapsulate(const Vector3& p)
    {
        Vector3 lo = glm::min(min(), p);
        Vector3 hi = glm::max(max(), p);
        *this = FromMinMax(lo, hi);
    }
    void Encapsulate(const Bounds& b)
    {
        Vector3 lo = glm::min(min(), b.min());
        Vector3 hi = glm::max(max(), b.max());
        *this = FromMinMax(lo, hi);
    }
    /// True when `p` lies inside or on the box.
    bool Contains(const Vector3& p) const
    {
        Vector3 d = glm::abs(p - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
    /// The closest point of the box to `p` (p itself when inside).
    Vector3 ClosestPoint(const Vector3& p) const { return glm::clamp(p, min(), max()); }
    /// The box that holds this one after the affine transform `m` (not tight for rotations).
    Bounds Transformed(const Matrix4& m) const
    {
        Vector3 c = Vector3(m * Vector4(center, 1.0f));
        Vector3 e = glm::abs(Vector3(m[0])) * extents.x + glm::abs(Vector3(m[1])) * extents.y +
                    glm::abs(Vector3(m[2])) * extents.z;
        return {c, e};
    }
};

} // namespace platform
