#pragma once
// Vector and scalar maths in the engine's conventions: a left-handed world (+x right, +y up, +z forward),
// degrees at the interface, halves rounded to the even neighbour. Only glm types; nothing here allocates.

#include "platform/math/PortableMath.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace platform {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

inline constexpr float Deg2Rad = 0.017453292519943295f;
inline constexpr float Rad2Deg = 57.29577951308232f;
inline constexpr float Epsilon = 1.17549435e-38f;

inline Vector3 Vec3Forward()
{
    return {0.0f, 0.0f, 1.0f};
}
inline Vector3 Vec3Right()
{
    return {1.0f, 0.0f, 0.0f};
}
inline Vector3 Vec3Up()
{
    return {0.0f, 1.0f, 0.0f};
}

/// Rounds to the nearest whole number, halves to the even neighbour (0.5 -> 0, 1.5 -> 2, -2.5 -> -2).
inline int RoundToInt(float v)
{
    return static_cast<int>(std::nearbyint(v));
}
/// As RoundToInt, keeping the float type.
inline float Round(float v)
{
    return std::nearbyint(v);
}

inline float Clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}
inline float Clamp(float v, float lo, float hi)
{
    return std::clamp(v, lo, hi);
}

/// Linear interpolation with t clamped to [0, 1].
inline float Lerp(float a, float b, float t)
{
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t)
{
    return a + (b - a) * t;
}
inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t)
{
    return a + (b - a) * Clamp01(t);
}
inline Vector2 Lerp(const Vector2& a, const Vector2& b, float t)
{
    return a + (b - a) * Clamp01(t);
}
inline Vector4 Lerp(const Vector4& a, const Vector4& b, float t)
{
    return a + (b - a) * Clamp01(t);
}
/// Where t lies between a and b, clamped to [0, 1]; 0 when a == b.
inline float InverseLerp(float a, float b, float v)
{
    return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}

/// Moves current toward target by at most maxDelta; never overshoots.
inline float MoveTowards(float current, float target, float maxDelta)
{
    if (std::fabs(target - current) <= maxDelta)
        return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
inline Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta)
{
    Vector3 d = target - current;
    float dist = glm::length(d);
    if (dist <= maxDelta || dist == 0.0f)
        return target;
    return current + d / dist * maxDelta;
}

/// Length of v; 0 for the zero vector.
inline float Magnitude(const Vector3& v)
{
    return glm::length(v);
}
inline float SqrMagnitude(const Vector3& v)
{
    return glm::dot(v, v);
}
inline float Distance(const Vector3& a, const Vector3& b)
{
    return glm::length(a - b);
}
/// v scaled to length 1, or the zero vector when v is (almost) zero.
inline Vector3 Normalized(const Vector3& v)
{
    float m = glm::length(v);
    return m > 1e-5f ? v / m : Vector3(0.0f);
}
inline Vector2 Normalized(const Vector2& v)
{
    float m = glm::length(v);
    return m > 1e-5f ? v / m : Vector2(0.0f);
}
/// v with its length limited to maxLength.
inline Vector3 ClampMagnitude(const Vector3& v, float maxLength)
{
    float m2 = glm::dot(v, v);
    if (m2 > maxLength * maxLength)
        return v / std::sqrt(m2) * maxLength;
    return v;
}
/// Unsigned angle between two vectors in degrees, 0 when either is (almost) zero.
float Angle(const Vector3& from, const Vector3& to);
/// Signed angle from `from` to `to` around `axis` in degrees; positive turns clockwise looking along +axis.
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
/// The shortest difference between two angles in degrees, in (-180, 180].
float DeltaAngle(float current, float target);
/// Scalar lerp of angles in degrees that takes the short way round.
float LerpAngle(float a, float b, float t);
/// Float comparison with the engine's tolerance.
bool Approximately(float a, float b);

} // namespace platform
