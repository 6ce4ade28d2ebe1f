/*
 * Pins the rounding, rotation and interpolation rules of the math helpers and the ranges of the
 * random generator. The rotation tests mostly compare the angle between two rotations and not
 * their components, since different numbers can describe the same turn. Tolerances allow for float
 * rounding; exact comparisons stand where the result must be a clamped or fixed value.
 */
#include "platform/core/Random.h"
#include "platform/math/Rotation.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

void ExpectVec(const Vector3& a, const Vector3& b, float tol = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Math, RoundsHalvesToEven)
{
    struct Case {
        float in;
        int out;
    };
    const Case cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {-2.5f, -2}, {-0.5f, 0}, {2.4f, 2}, {2.6f, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(RoundToInt(c.in), c.out) << c.in;
}

TEST(Math, LeftHandedEulerTurnsClockwise)
{
    // A quarter turn about y takes forward, +z, to the right, +x.
    ExpectVec(Euler(0, 90, 0) * Vec3Forward(), {1, 0, 0});
    Vector3 pitched = Euler(45, 0, 0) * Vec3Forward();
    EXPECT_LT(pitched.y, 0.0f) << "a positive pitch looks down";
    EXPECT_GT(pitched.z, 0.0f);
    // z first, then x, then y
    Quaternion q = Euler(10, 20, 30);
    // In a product the right-hand factor acts on a vector first, so the z turn of 30 stands last.
    Quaternion manual = AngleAxis(20, Vec3Up()) * AngleAxis(10, Vec3Right()) * AngleAxis(30, Vec3Forward());
    EXPECT_NEAR(Angle(q, manual), 0.0f, 1e-3f);
}

TEST(Math, EulerRoundTripsIntoZeroTo360)
{
    const Vector3 cases[] = {{10, 20, 30}, {-10, 200, 5}, {80, -45, 170}, {0, 359, 0}, {45, 0, 0}};
    for (const Vector3& e : cases) {
        // Angles may come back in another form, as -10 has to return as something in 0 to 360, so
        // the check rebuilds the rotation and compares that.
        Vector3 back = EulerAngles(Euler(e));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        EXPECT_NEAR(Angle(Euler(back), Euler(e)), 0.0f, 0.05f) << e.x << " " << e.y << " " << e.z;
    }
}

TEST(Math, LookRotationAndQuaternionAngle)
{
    ExpectVec(LookRotation({1, 0, 0}) * Vec3Forward(), {1, 0, 0});
    ExpectVec(LookRotation({0, 0, 5}, Vec3Up()) * Vec3Up(), {0, 1, 0});
    // A zero direction has no heading to look along and yields the identity, whose dot product
    // with itself is 1.
    EXPECT_EQ(Dot(LookRotation({0, 0, 0}), QuatIdentity()), 1.0f);
    EXPECT_NEAR(Angle(QuatIdentity(), Euler(0, 90, 0)), 90.0f, 1e-3f);
    // The dot product is the cosine of half the angle: for 0.05 degrees about 0.9999999, which is
    // above the cut-off.
    EXPECT_EQ(Angle(QuatIdentity(), Euler(0, 0.05f, 0)), 0.0f) << "below the 0.999999 cut-off reads as 0";
    EXPECT_NEAR(Angle(QuatIdentity(), -Euler(0, 30, 0)), 30.0f, 1e-3f) << "q and -q are the same rotation";
}

TEST(Math, SlerpClampsAndUnclampedDoesNot)
{
    Quaternion a = QuatIdentity(), b = Euler(0, 90, 0);
    // A factor of 2 is clamped to 1 and ends at b. The unclamped form carries on: 1.5 times 90
    // degrees is 135.
    EXPECT_NEAR(Angle(Slerp(a, b, 2.0f), b), 0.0f, 1e-3f);
    EXPECT_NEAR(Angle(SlerpUnclamped(a, b, 1.5f), Euler(0, 135, 0)), 0.0f, 0.05f);
    EXPECT_NEAR(Angle(Lerp(a, b, 0.5f), Euler(0, 45, 0)), 0.0f, 0.05f);
}

TEST(Math, MoveTowardsNeverOvershootsAndLerpClamps)
{
    EXPECT_EQ(MoveTowards(0.0f, 1.0f, 5.0f), 1.0f);
    EXPECT_EQ(MoveTowards(0.0f, -1.0f, 0.25f), -0.25f);
    // The target is 5 away and the step allows 10, so the result is the target itself.
    ExpectVec(MoveTowards(Vector3(0), Vector3(3, 4, 0), 10.0f), {3, 4, 0});
    EXPECT_EQ(Lerp(0.0f, 10.0f, 1.5f), 10.0f);
}

TEST(Random, RangesFollowTheEngineRulesAndSeedsRepeat)
{
    RandomGenerator g(7);
    bool sawLow = false;
    for (int i = 0; i < 2000; ++i) {
        int v = g.Range(3, 6);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 6) << "the integer range excludes its upper bound";
        // Shows that the lower bound can really come up, which the range checks alone would not.
        sawLow |= v == 3;
        float f = g.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        ASSERT_LE(glm::length(g.InsideUnitCircle()), 1.0f + 1e-6f);
    }
    EXPECT_TRUE(sawLow);
    // An empty or reversed integer range returns its first argument.
    EXPECT_EQ(g.Range(5, 5), 5);
    EXPECT_EQ(g.Range(5, 2), 5);
    RandomGenerator x(99), y(99);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(x.NextU32(), y.NextU32());
}

} // namespace
