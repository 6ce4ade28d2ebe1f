// What each kind of tween writes: rotations, punches, shakes, paths, text and integers.

#include "TweenFixture.h"

#include "platform/math/Rotation.h"

#include <algorithm>
#include <cmath>

using namespace platform;
using tweentest::TweenTest;

// Checks the values that the specialised tweens write to a transform, a string or an int. Each
// test starts a tween, steps the engine, and samples the property at chosen frames or on every
// frame of a loop. Most set a linear ease, so progress equals elapsed time over duration and the
// expected values can be worked out by hand. The first step adds 0 s, so a one-second tween is
// half done at step 31 and finished at step 61.
TEST_F(TweenTest, RotationsTurnTheWayTheirModeSays)
{
    enum class Kind { Shortest, Full, Quaternion };
    struct Case {
        const char* name;
        Kind kind;
        float fromY, toY;
        float midY; // in [0, 360)
    };
    const Case cases[] = {
        {"shortest: 10 to 350 through 0", Kind::Shortest, 10.0f, 350.0f, 0.0f},
        {"full: 10 to 350 through 180", Kind::Full, 10.0f, 350.0f, 180.0f},
        {"quaternion: the short way", Kind::Quaternion, 10.0f, 350.0f, 0.0f},
        {"a door wing: 0 to 120", Kind::Shortest, 0.0f, 120.0f, 60.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transform& t = GameObject::Create("Wing")->transform();
        t.SetLocalEulerAngles({0.0f, c.fromY, 0.0f});
        const Vector3 goal(0.0f, c.toY, 0.0f);
        // The quaternion builder takes a rotation and no mode, so the Euler goal is converted
        // first.
        Tween tw = c.kind == Kind::Quaternion
                       ? Tweens::LocalRotateQuaternion(t, Euler(goal), 1.0f)
                       : Tweens::LocalRotate(t, goal, 1.0f,
                                             c.kind == Kind::Full ? RotateMode::Full : RotateMode::Shortest);
        tw.SetEase(Ease::Linear);
        Step(31);
        // Compared as an angle difference, since 359.99 and 0 degrees are almost the same heading
        // but far apart as numbers.
        EXPECT_NEAR(DeltaAngle(t.localEulerAngles().y, c.midY), 0.0f, 0.01f);
        Step(30);
        EXPECT_LT(Angle(t.localRotation(), Euler(goal)), 0.01f);
    }
}

TEST_F(TweenTest, PunchSwingsAroundTheStartAndReturnsToIt)
{
    struct Case {
        const char* name;
        float elasticity;
        float lowest; // of the scale's x while it swings
    };
    // Vibrato 2: out to +0.5, back to -0.375 (times elasticity), +0.25, -0.125, home.
    const Case cases[] = {
        {"elastic: swings back past the start", 1.0f, 0.625f},
        {"no elasticity: never past the start", 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transform& t = GameObject::Create("Pickup")->transform();
        t.SetLocalScale(Vector3(1.0f));
        Tweens::PunchScale(t, Vector3(0.5f), 0.25f, 2, c.elasticity).SetEase(Ease::Linear);
        float highest = 1.0f, lowest = 1.0f;
        // The tween lasts 15 frames and the first step is 0 s, so this loop reaches 14/60 s; the
        // two steps after it pass the end.
        for (int i = 0; i < 15; ++i) {
            Step();
            highest = std::max(highest, t.localScale().x);
            lowest = std::min(lowest, t.localScale().x);
        }
        Step(2);
        EXPECT_NEAR(highest, 1.5f, 1e-3f);
        EXPECT_NEAR(lowest, c.lowest, 1e-3f);
        // Exact on purpose: a punch must leave no drift in the scale, or repeated punches would
        // add up.
        EXPECT_EQ(t.localScale(), Vector3(1.0f));
    }
}

TEST_F(TweenTest, ShakeStaysWithinItsStrengthFadesAndEndsAtTheStart)
{
    Transform& t = GameObject::Create("Label")->transform();
    const Vector3 start(3.0f, 4.0f, 5.0f);
    t.SetLocalPosition(start);
    Tweens::ShakePosition(t, 1.0f, Vector3(1.0f, 1.0f, 0.0f), 10, 90.0f, true).SetEase(Ease::Linear);
    float earlyReach = 0.0f, lateReach = 0.0f;
    // These steps cover 0 to 59/60 s. The single step after the loop reaches 1 s, where the label
    // must be back exactly.
    for (int i = 0; i < 60; ++i) {
        Step();
        const Vector3 d = t.localPosition() - start;
        // The bound holds for each axis separately, so the length of the offset may exceed 1.
        EXPECT_LE(std::fabs(d.x), 1.0f + 1e-5f);
        EXPECT_LE(std::fabs(d.y), 1.0f + 1e-5f);
        EXPECT_EQ(d.z, 0.0f); // a strength without z shakes in x-y only
        (i < 30 ? earlyReach : lateReach) = std::max(i < 30 ? earlyReach : lateReach, Magnitude(d));
    }
    Step();
    // Shows that the label really moved; a shake that did nothing would pass the bounds above.
    EXPECT_GT(earlyReach, 0.5f);
    EXPECT_LT(lateReach, earlyReach);
    EXPECT_EQ(t.localPosition(), start);
}

TEST_F(TweenTest, PathRunsThroughItsPointsAndYoyoesBack)
{
    Transform& hand = GameObject::Create("Hand")->transform();
    const Vector3 points[] = {{1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}};
    // The hand's own position, the origin, is where the path begins. That adds a first leg of
    // length 1, so the whole path is 2 long.
    Tweens::LocalPath(hand, points, 1.0f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
    struct Sample {
        int frames; // after the creation frame
        Vector3 at;
    };
    // At 45 frames, 0.75 of the length 2 is 1.5: all of the first leg and half of the second.
    const Sample samples[] = {
        {30, {1.0f, 0.0f, 0.0f}},  // half the length: the first point
        {45, {1.0f, 0.5f, 0.0f}},  // even speed along the path
        {60, {1.0f, 1.0f, 0.0f}},  // the last point
        {90, {1.0f, 0.0f, 0.0f}},  // on the way back
        {120, {0.0f, 0.0f, 0.0f}}, // home
    };
    Step();
    int done = 0;
    for (const Sample& s : samples) {
        // Sample times are absolute, so step only the difference from the one before: 30, 15, 15,
        // 30, 30.
        Step(s.frames - done);
        done = s.frames;
        EXPECT_LT(Distance(hand.localPosition(), s.at), 1e-3f) << "after " << s.frames << " frames";
    }
}

TEST_F(TweenTest, TextRevealsTheGoalOverTheStartWithTagsWhole)
{
    std::string text = "wxyz";
    Tweens::Text(
        {}, [&text]() -> const std::string& { return text; }, [&text](std::string_view v) { text = v; },
        "<c>AB</c>CD", 1.0f)
        .SetEase(Ease::Linear);
    struct Sample {
        // Counts the creation frame, unlike the path samples: 1 is 0 s and 16 is 0.25 s.
        int frames;
        const char* text;
    };
    // The goal has four visible characters, so each quarter second reveals one and covers one of
    // the start. Tags take no time: at step 31 A and B are shown, and the closing tag comes with
    // C.
    const Sample samples[] = {
        {1, "wxyz"}, {16, "<c>Axyz"}, {31, "<c>AByz"}, {46, "<c>AB</c>Cz"}, {61, "<c>AB</c>CD"}};
    int done = 0;
    for (const Sample& s : samples) {
        Step(s.frames - done);
        done = s.frames;
        EXPECT_EQ(text, s.text);
    }
}

TEST_F(TweenTest, IntegerTweenWritesWholeNumbersAndEndsOnItsGoal)
{
    int shown = 120;
    std::vector<int> seen;
    Tweens::To(
        {}, [&shown] { return shown; }, [&shown](int v) { shown = v; }, 80, 0.5f)
        .OnUpdate([&] { seen.push_back(shown); });
    // The tween is done after 31 steps; the extra ones must not change the value.
    Step(40);
    EXPECT_EQ(shown, 80);
    // Reverse iterators turn \"never rises\" into \"sorted\"; equal neighbours pass, as when
    // rounding gives the same number twice.
    EXPECT_TRUE(std::is_sorted(seen.rbegin(), seen.rend())); // counts down, never back up
    // The first update comes at 0 s, so it reports the start value.
    EXPECT_EQ(seen.front(), 120);
}
