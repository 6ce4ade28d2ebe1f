/*
 * Turns one stream of 32-bit draws into floats, integer ranges and points in a disc or ball. Every
 * draw advances the same four state words, so a repeated sequence needs the same seed and the same
 * order of calls. The static functions forward to the running engine's generator.
 */
#include "platform/core/Random.h"

#include "platform/core/Assert.h"
#include "platform/core/Engine.h"
#include "platform/math/PortableMath.h"

#include <cmath>

namespace platform {

namespace {
// k must be 1 to 31, since shifting by 32 is undefined.
uint32_t Rotl(uint32_t x, int k)
{
    return (x << k) | (x >> (32 - k));
}
uint32_t SplitMix32(uint32_t& x)
{
    uint32_t z = (x += 0x9E3779B9u);
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    return z ^ (z >> 16);
}
} // namespace

void RandomGenerator::Seed(uint32_t seed)
{
    uint32_t x = seed;
    // Each step is one-to-one and x differs each time, so the four words differ and cannot all be
    // zero, a state the generator would never leave.
    for (uint32_t& s : _s)
        s = SplitMix32(x);
}

uint32_t RandomGenerator::NextU32()
{
    // The result and t are taken from the old _s[1], before the lines below change it.
    uint32_t result = Rotl(_s[1] * 5u, 7) * 9u;
    uint32_t t = _s[1] << 9;
    _s[2] ^= _s[0];
    _s[3] ^= _s[1];
    _s[1] ^= _s[2];
    _s[0] ^= _s[3];
    _s[2] ^= t;
    _s[3] = Rotl(_s[3], 11);
    return result;
}

float RandomGenerator::Value()
{
    // 24 bits over 2^24 - 1 so that both 0 and 1 can come out.
    return static_cast<float>(NextU32() >> 8) / 16777215.0f;
}

int RandomGenerator::Range(int a, int b)
{
    // An empty range returns without drawing, so the sequence does not advance.
    if (b <= a)
        return a;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    // Lemire's multiply-shift: unbiased enough for game use and portable.
    uint64_t r = (static_cast<uint64_t>(NextU32()) * span) >> 32;
    // For Range(10, 14) the span is 4, and a draw of 0x80000000 gives r = 2, hence 12.
    return static_cast<int>(a + static_cast<int64_t>(r));
}

float RandomGenerator::Range(float a, float b)
{
    return a + (b - a) * Value();
}

Vector2 RandomGenerator::InsideUnitCircle()
{
    float angle = Value() * 6.2831853f;
    // Area grows with the square of the radius, so the root keeps points from crowding the centre:
    // a value of 0.25 gives radius 0.5.
    float radius = std::sqrt(Value());
    return {pmath::Cos(angle) * radius, pmath::Sin(angle) * radius};
}

Vector3 RandomGenerator::OnUnitSphere()
{
    // Equal steps in z cut equal areas from a sphere, so a uniform z gives a uniform point; z =
    // 0.6 gives r = 0.8.
    float z = Range(-1.0f, 1.0f);
    float angle = Value() * 6.2831853f;
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * pmath::Cos(angle), r * pmath::Sin(angle), z};
}

Vector3 RandomGenerator::InsideUnitSphere()
{
    // Volume grows with the cube of the radius, so a value of 0.125 gives radius 0.5.
    return OnUnitSphere() * pmath::Cbrt(Value());
}

RandomGenerator& Random::Generator()
{
    Engine* e = Engine::Current();
    FP_ASSERT(e != nullptr, "Random is used with no engine running");
    return e->random;
}

void Random::InitState(uint32_t seed)
{
    Generator().Seed(seed);
}
float Random::value()
{
    return Generator().Value();
}
int Random::Range(int a, int b)
{
    return Generator().Range(a, b);
}
float Random::Range(float a, float b)
{
    return Generator().Range(a, b);
}
Vector2 Random::insideUnitCircle()
{
    return Generator().InsideUnitCircle();
}
Vector3 Random::insideUnitSphere()
{
    return Generator().InsideUnitSphere();
}
Vector3 Random::onUnitSphere()
{
    return Generator().OnUnitSphere();
}

} // namespace platform
