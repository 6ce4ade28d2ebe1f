#pragma once
// One seeded generator per engine (xoshiro128**), with the engine's ranges: the integer range excludes its
// upper bound, the float range includes it. The same seed gives the same sequence on every machine.

#include "platform/math/Math.h"

#include <cstdint>

namespace platform {

/// A small, fast, portable generator; the state of the engine's random numbers.
class RandomGenerator {
public:
    explicit RandomGenerator(uint32_t seed = 1) { Seed(seed); }
    void Seed(uint32_t seed);
    uint32_t NextU32();
    /// Uniform in [0, 1], both ends included.
    float Value();
    /// a inclusive, b exclusive; a when b <= a.
    int Range(int a, int b);
    /// Both ends included; works with b < a.
    float Range(float a, float b);
    /// Uniform over the unit disc.
    Vector2 InsideUnitCircle();
    /// Uniform inside the unit ball.
    Vector3 InsideUnitSphere();
    /// Uniform on the unit sphere.
    Vector3 OnUnitSphere();

private:
    uint32_t _s[4] = {};
};

/// Static front door to the running engine's generator.
struct Random {
    static void InitState(uint32_t seed);
    static float value();
    static int Range(int a, int b);
    static float Range(float a, float b);
    static Vector2 insideUnitCircle();
    static Vector3 insideUnitSphere();
    static Vector3 onUnitSphere();
    static RandomGenerator& Generator();
};

} // namespace platform
