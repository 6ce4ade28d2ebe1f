/*
 * Maps a tween's progress from 0 to 1 onto an eased value through one switch of closed formulas.
 * The curves start at 0 and end at 1, up to float rounding, but the Back and Elastic ones leave
 * that range on the way, so callers must not assume a result within 0 and 1. The functions keep no
 * state.
 */
#include "platform/tween/Ease.h"

#include "platform/math/PortableMath.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kOvershoot = 1.70158f;

// Four parabolas with the same steepness, 7.5625 = 2.75 squared, so that each one meets its
// neighbour at height 1. The second is centred on 1.5 / 2.75 with its low point at 0.75; at its
// edges, 0.5 / 2.75 away, it adds 0.25 and reaches 1 again.
float OutBounce(float t)
{
    if (t < 1.0f / 2.75f)
        return 7.5625f * t * t;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

float InBounce(float t)
{
    return 1.0f - OutBounce(1.0f - t);
}

// Period p, amplitude 1: the phase shift is p / 4.
float InElastic(float t, float p)
{
    // The decaying power of two never reaches zero, so the formula would miss 0 slightly at the
    // start; the ends are returned exactly instead.
    if (t <= 0.0f || t >= 1.0f)
        return t <= 0.0f ? 0.0f : 1.0f;
    float s = p / 4.0f;
    t -= 1.0f;
    return -(pmath::Pow(2.0f, 10.0f * t) * pmath::Sin((t - s) * (2.0f * kPi) / p));
}

float OutElastic(float t, float p)
{
    if (t <= 0.0f || t >= 1.0f)
        return t <= 0.0f ? 0.0f : 1.0f;
    float s = p / 4.0f;
    return pmath::Pow(2.0f, -10.0f * t) * pmath::Sin((t - s) * (2.0f * kPi) / p) + 1.0f;
}

} // namespace

float EaseValue(Ease ease, float t)
{
    // Progress past either end holds the end value rather than extrapolating the curve.
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return 1.0f - pmath::Cos(t * (kPi / 2.0f));
    case Ease::OutSine:
        return pmath::Sin(t * (kPi / 2.0f));
    case Ease::InOutSine:
        return -0.5f * (pmath::Cos(kPi * t) - 1.0f);
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return -t * (t - 2.0f);
    case Ease::InOutQuad:
        if (t < 0.5f)
            return 2.0f * t * t;
        return -2.0f * t * t + 4.0f * t - 1.0f;
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic: {
        float u = t - 1.0f;
        return u * u * u + 1.0f;
    }
    case Ease::InOutCubic: {
        if (t < 0.5f)
            return 4.0f * t * t * t;
        float u = 2.0f * t - 2.0f;
        return 0.5f * u * u * u + 1.0f;
    }
    case Ease::InBack:
        // Dips below zero before rising: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088.
        return t * t * ((kOvershoot + 1.0f) * t - kOvershoot);
    case Ease::OutBack: {
        float u = t - 1.0f;
        return u * u * ((kOvershoot + 1.0f) * u + kOvershoot) + 1.0f;
    }
    case Ease::InOutBack: {
        // Each half is drawn at half height, so the overshoot constant is enlarged to keep the
        // pull-back visible.
        const float s = kOvershoot * 1.525f;
        float u = 2.0f * t;
        if (u < 1.0f)
            return 0.5f * (u * u * ((s + 1.0f) * u - s));
        u -= 2.0f;
        return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
    }
    case Ease::InBounce:
        return InBounce(t);
    case Ease::OutBounce:
        return OutBounce(t);
    case Ease::InOutBounce:
        // The in-out forms play the in curve at double speed and half height, then the out curve
        // likewise, raised by 0.5; both halves give 0.5 at t = 0.5.
        if (t < 0.5f)
            return 0.5f * InBounce(2.0f * t);
        return 0.5f * OutBounce(2.0f * t - 1.0f) + 0.5f;
    case Ease::InElastic:
        return InElastic(t, 0.3f);
    case Ease::OutElastic:
        return OutElastic(t, 0.3f);
    case Ease::InOutElastic:
        // At double speed a period of 0.45 covers 0.225 of the whole tween.
        if (t < 0.5f)
            return 0.5f * InElastic(2.0f * t, 0.45f);
        return 0.5f * OutElastic(2.0f * t - 1.0f, 0.45f) + 0.5f;
    }
    // Reached only by a value outside the listed cases, which then behaves as Linear.
    return t;
}

// Returns string literals, so the pointer stays valid and needs no freeing; an unlisted value
// gives "?" rather than null.
const char* EaseName(Ease ease)
{
    switch (ease) {
    case Ease::Linear:
        return "Linear";
    case Ease::InSine:
        return "InSine";
    case Ease::OutSine:
        return "OutSine";
    case Ease::InOutSine:
        return "InOutSine";
    case Ease::InQuad:
        return "InQuad";
    case Ease::OutQuad:
        return "OutQuad";
    case Ease::InOutQuad:
        return "InOutQuad";
    case Ease::InCubic:
        return "InCubic";
    case Ease::OutCubic:
        return "OutCubic";
    case Ease::InOutCubic:
        return "InOutCubic";
    case Ease::InBack:
        return "InBack";
    case Ease::OutBack:
        return "OutBack";
    case Ease::InOutBack:
        return "InOutBack";
    case Ease::InBounce:
        return "InBounce";
    case Ease::OutBounce:
        return "OutBounce";
    case Ease::InOutBounce:
        return "InOutBounce";
    case Ease::InElastic:
        return "InElastic";
    case Ease::OutElastic:
        return "OutElastic";
    case Ease::InOutElastic:
        return "InOutElastic";
    }
    return "?";
}

} // namespace platform
