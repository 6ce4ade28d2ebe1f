#pragma once
// The one door to the transcendental functions for the game and the engine: sine, cosine, tangent, their
// inverses, hypotenuse, cube root, powers, exponentials and logarithms. The C libraries of the desktop and
// the browser round them differently in the last bit, and one bit is enough for a seeded run to go its own
// way: every one of them goes through here, to fp_libm (musl's maths compiled into both builds with the
// game's flags; platform/math/libm/). Under names of ours, no compiler treats them as built-ins either: no
// folding of constant arguments with its own library, no fusing of sin and cos into sincos.
// scripts/check-portable-math fails the build when code of ours reaches the platform's functions.
// Square root, absolute value, floor, ceil and fmod are exact everywhere: <cmath>'s are fine.

#include "platform/math/libm/PortableLibm.h"

namespace platform::pmath {

// clang-format off
inline float Sin(float x) { return fp_sinf(x); }                  ///< radians
inline float Cos(float x) { return fp_cosf(x); }                  ///< radians
inline float Tan(float x) { return fp_tanf(x); }                  ///< radians
inline float Asin(float x) { return fp_asinf(x); }                ///< [Limit: -1..1] -> -pi/2..pi/2
inline float Acos(float x) { return fp_acosf(x); }                ///< [Limit: -1..1] -> 0..pi
inline float Atan(float x) { return fp_atanf(x); }                ///< -> -pi/2..pi/2
inline float Atan2(float y, float x) { return fp_atan2f(y, x); }  ///< -> -pi..pi
inline float Hypot(float x, float y) { return fp_hypotf(x, y); }  ///< sqrt(x² + y²) without overflow
inline float Cbrt(float x) { return fp_cbrtf(x); }
inline float Pow(float x, float y) { return fp_powf(x, y); }
inline float Exp(float x) { return fp_expf(x); }
inline float Exp2(float x) { return fp_exp2f(x); }
inline float Log(float x) { return fp_logf(x); }                  ///< natural logarithm
inline float Log2(float x) { return fp_log2f(x); }
inline float Log10(float x) { return fp_log10f(x); }

inline double Sin(double x) { return fp_sin(x); }
inline double Cos(double x) { return fp_cos(x); }
inline double Tan(double x) { return fp_tan(x); }
inline double Asin(double x) { return fp_asin(x); }
inline double Acos(double x) { return fp_acos(x); }
inline double Atan(double x) { return fp_atan(x); }
inline double Atan2(double y, double x) { return fp_atan2(y, x); }
inline double Hypot(double x, double y) { return fp_hypot(x, y); }
inline double Cbrt(double x) { return fp_cbrt(x); }
inline double Pow(double x, double y) { return fp_pow(x, y); }
inline double Exp(double x) { return fp_exp(x); }
inline double Exp2(double x) { return fp_exp2(x); }
inline double Log(double x) { return fp_log(x); }
inline double Log2(double x) { return fp_log2(x); }
inline double Log10(double x) { return fp_log10(x); }
// clang-format on

} // namespace platform::pmath
