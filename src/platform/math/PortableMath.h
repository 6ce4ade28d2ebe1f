#pragma once
// The one door to the transcendental functions for the game and the engine: sine, cosine, tangent, their
// inverses, powers, exponentials and logarithms. The C libraries of the desktop and the browser round them
// differently in the last bit, and one bit is enough for a seeded run to go its own way; everything that
// needs one goes through here, so that one implementation compiled into both builds can stand behind it.
// For now each forwards to the platform's <cmath>; scripts/check-portable-math reports what still reaches
// the platform's functions directly.

#include <cmath>

namespace platform::pmath {

inline float Sin(float x)
{
    return std::sin(x);
} ///< radians
inline float Cos(float x)
{
    return std::cos(x);
} ///< radians
inline float Tan(float x)
{
    return std::tan(x);
} ///< radians
inline float Asin(float x)
{
    return std::asin(x);
} ///< [Limit: -1..1] -> -pi/2..pi/2
inline float Acos(float x)
{
    return std::acos(x);
} ///< [Limit: -1..1] -> 0..pi
inline float Atan(float x)
{
    return std::atan(x);
} ///< -> -pi/2..pi/2
inline float Atan2(float y, float x)
{
    return std::atan2(y, x);
} ///< -> -pi..pi
inline float Pow(float x, float y)
{
    return std::pow(x, y);
}
inline float Exp(float x)
{
    return std::exp(x);
}
inline float Log(float x)
{
    return std::log(x);
} ///< natural logarithm
inline double Sin(double x)
{
    return std::sin(x);
}
inline double Cos(double x)
{
    return std::cos(x);
}
inline double Atan2(double y, double x)
{
    return std::atan2(y, x);
}
inline double Pow(double x, double y)
{
    return std::pow(x, y);
}
inline double Exp(double x)
{
    return std::exp(x);
}
inline double Log(double x)
{
    return std::log(x);
}

} // namespace platform::pmath
