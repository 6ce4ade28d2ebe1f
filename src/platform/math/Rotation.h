#pragma once
// Rotation helpers in the engine's left-handed frame. Euler angles are degrees applied z, then x, then y
// (rotation = Ry * Rx * Rz); read back they lie in [0, 360). A positive angle turns clockwise looking along
// the axis, so Euler(0, 90, 0) turns +z into +x and Euler(45, 0, 0) pitches forward down.

#include "platform/math/Math.h"

namespace platform {

/// The identity rotation.
inline Quaternion QuatIdentity()
{
    return Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
}
/// Rotation of `degrees` about `axis` (need not be normalised).
Quaternion AngleAxis(float degrees, const Vector3& axis);
/// Rotation of `radians` about `unitAxis`, which must be normalised: glm::angleAxis's arithmetic over the
/// portable sine and cosine (glm's own calls the C library's).
inline Quaternion AngleAxisRadians(float radians, const Vector3& unitAxis)
{
    const float s = pmath::Sin(radians * 0.5f);
    return Quaternion(pmath::Cos(radians * 0.5f), unitAxis * s);
}
/// Rotation from Euler angles in degrees (z, then x, then y).
Quaternion Euler(float x, float y, float z);
inline Quaternion Euler(const Vector3& e)
{
    return Euler(e.x, e.y, e.z);
}
/// Euler angles in degrees of a rotation, each in [0, 360).
Vector3 EulerAngles(const Quaternion& q);
/// The rotation whose forward is `forward` and whose up is as close to `up` as possible; identity for a
/// zero forward.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3(0.0f, 1.0f, 0.0f));
/// The rotation that turns `from` onto `to`.
Quaternion FromToRotation(const Vector3& from, const Vector3& to);
/// Angle in degrees between two rotations: 2 * acos(min(|dot|, 1)); 0 when |dot| > 0.999999.
float Angle(const Quaternion& a, const Quaternion& b);
/// Normalised lerp with t clamped to [0, 1], the short way round.
Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
/// Spherical interpolation with t clamped to [0, 1].
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
/// Spherical interpolation; t is not clamped.
Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
/// Turns `from` toward `to` by at most maxDegrees.
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
/// q rotated vector.
inline Vector3 Rotate(const Quaternion& q, const Vector3& v)
{
    return q * v;
}
inline Quaternion Inverse(const Quaternion& q)
{
    return glm::inverse(q);
}
inline float Dot(const Quaternion& a, const Quaternion& b)
{
    return glm::dot(a, b);
}

} // namespace platform
