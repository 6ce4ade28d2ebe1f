#include "platform/math/Rotation.h"

#include "platform/math/PortableMath.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtx/quaternion.hpp>

namespace platform {

namespace {
float Wrap360(float deg)
{
    float r = std::fmod(deg, 360.0f);
    if (r < 0.0f)
        r += 360.0f;
    // fmod of a value just below 0 can give exactly 360 after the addition
    if (r >= 360.0f)
        r -= 360.0f;
    return r;
}
} // namespace

float Angle(const Vector3& from, const Vector3& to)
{
    float denom = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
    if (denom < 1e-15f)
        return 0.0f;
    float d = std::clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
    return pmath::Acos(d) * Rad2Deg;
}

float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis)
{
    float unsignedAngle = Angle(from, to);
    // In this frame cross(a, b) points along the axis about which a turns clockwise onto b.
    float s = glm::dot(axis, glm::cross(from, to));
    return s < 0.0f ? -unsignedAngle : unsignedAngle;
}

float DeltaAngle(float current, float target)
{
    float d = std::fmod(target - current, 360.0f);
    // fmod keeps the sign of its dividend, so a negative remainder is lifted first and the upper
    // half then folded down, leaving (-180, 180]. From 350 to 10 the steps are -340, then 20.
    if (d < 0.0f)
        d += 360.0f;
    if (d > 180.0f)
        d -= 360.0f;
    return d;
}

float LerpAngle(float a, float b, float t)
{
    return a + DeltaAngle(a, b) * Clamp01(t);
}

bool Approximately(float a, float b)
{
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

Quaternion AngleAxis(float degrees, const Vector3& axis)
{
    Vector3 n = Normalized(axis);
    if (n == Vector3(0.0f))
        return QuatIdentity();
    return AngleAxisRadians(degrees * Deg2Rad, n);
}

Quaternion Euler(float x, float y, float z)
{
    // The axes are unit already: AngleAxis's normalising would divide by exactly 1 and change no bit.
    return AngleAxisRadians(y * Deg2Rad, Vec3Up()) * AngleAxisRadians(x * Deg2Rad, Vec3Right()) *
           AngleAxisRadians(z * Deg2Rad, Vec3Forward());
}

Vector3 EulerAngles(const Quaternion& qIn)
{
    glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // glm is column-major: m[c][r]. With R = Ry * Rx * Rz: R(1,2) = -sin(x), R(0,2) = sin(y)cos(x),
    // R(2,2) = cos(y)cos(x), R(1,0) = cos(x)sin(z), R(1,1) = cos(x)cos(z).
    float r12 = m[2][1];
    float sx = std::clamp(-r12, -1.0f, 1.0f);
    float x = pmath::Asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.9999995f) {
        y = pmath::Atan2(m[2][0], m[2][2]);
        z = pmath::Atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: z folds into y.
        z = 0.0f;
        y = pmath::Atan2(-m[0][2], m[0][0]);
    }
    return {Wrap360(x * Rad2Deg), Wrap360(y * Rad2Deg), Wrap360(z * Rad2Deg)};
}

Quaternion LookRotation(const Vector3& forwardIn, const Vector3& upIn)
{
    Vector3 f = Normalized(forwardIn);
    if (f == Vector3(0.0f))
        return QuatIdentity();
    // The order matters: +y crossed with +z gives +x, the right vector. A zero up also ends in the
    // fallback below.
    Vector3 r = glm::cross(upIn, f);
    if (SqrMagnitude(r) < 1e-12f) {
        // up is parallel to forward: any right vector will do; take the one nearest the world's.
        return FromToRotation(Vec3Forward(), f);
    }
    r = glm::normalize(r);
    Vector3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

Quaternion FromToRotation(const Vector3& fromIn, const Vector3& toIn)
{
    Vector3 from = Normalized(fromIn);
    Vector3 to = Normalized(toIn);
    if (from == Vector3(0.0f) || to == Vector3(0.0f))
        return QuatIdentity();
    float d = glm::dot(from, to);
    if (d >= 1.0f - 1e-6f)
        return QuatIdentity();
    if (d <= -1.0f + 1e-6f) {
        Vector3 axis = glm::cross(Vec3Right(), from);
        if (SqrMagnitude(axis) < 1e-6f)
            axis = glm::cross(Vec3Up(), from);
        return AngleAxisRadians(glm::pi<float>(), glm::normalize(axis));
    }
    // glm::rotation's half-angle form (its own opposite-vector branch, never reached after the one above,
    // would call the C library's sine and cosine).
    const Vector3 c = glm::cross(from, to);
    const float s = std::sqrt((1.0f + d) * 2.0f);
    const float invs = 1.0f / s;
    return Quaternion(s * 0.5f, c.x * invs, c.y * invs, c.z * invs);
}

float Angle(const Quaternion& a, const Quaternion& b)
{
    float d = std::fabs(glm::dot(a, b));
    if (d > 0.999999f)
        return 0.0f;
    return 2.0f * pmath::Acos(std::min(d, 1.0f)) * Rad2Deg;
}

Quaternion Lerp(const Quaternion& a, const Quaternion& bIn, float t)
{
    t = Clamp01(t);
    Quaternion b = glm::dot(a, bIn) < 0.0f ? -bIn : bIn;
    Quaternion r(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    return glm::normalize(r);
}

Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& bIn, float t)
{
    Quaternion b = bIn;
    float cosTheta = glm::dot(a, b);
    if (cosTheta < 0.0f) {
        b = -b;
        cosTheta = -cosTheta;
    }
    if (cosTheta > 1.0f - 1e-6f) {
        Quaternion r(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                     a.z + (b.z - a.z) * t);
        return glm::normalize(r);
    }
    float angle = pmath::Acos(cosTheta);
    float s = pmath::Sin(angle);
    float wa = pmath::Sin((1.0f - t) * angle) / s;
    float wb = pmath::Sin(t * angle) / s;
    return glm::normalize(
        Quaternion(a.w * wa + b.w * wb, a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb));
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t)
{
    return SlerpUnclamped(a, b, Clamp01(t));
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees)
{
    float angle = Angle(from, to);
    // Angle reads 0 for rotations less than about 0.16 degrees apart, so those snap to `to` and
    // the division below never sees zero. At 90 degrees apart with maxDegrees 30, t is 1/3.
    if (angle == 0.0f)
        return to;
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

} // namespace platform
