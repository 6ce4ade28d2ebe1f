// The easing curves: their ends, reference values of the standard equations, and tweens that use them.

#include "TweenFixture.h"

using namespace platform;
using tweentest::TweenTest;

// Checks the easing functions first as plain numbers, then through running tweens. EaseValue is
// sampled at the ends and at fixed points, and the tween tests then step the engine until the same
// values appear in a float. Their frame counts include a first step of 0 s, so 31 steps are half
// of a one-second tween.
TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne)
{
    // The loop needs enumerators that run without gaps from 0 to InOutElastic; a curve added after
    // that one would not be visited.
    for (int i = 0; i <= static_cast<int>(Ease::InOutElastic); ++i) {
        const Ease e = static_cast<Ease>(i);
        SCOPED_TRACE(EaseName(e));
        EXPECT_NEAR(EaseValue(e, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(EaseValue(e, 1.0f), 1.0f, 1e-6f);
        EXPECT_NEAR(EaseValue(e, 2.0f), 1.0f, 1e-6f); // clamped
    }
}

TEST(Ease, MatchesTheReferenceEquations)
{
    struct Case {
        Ease ease;
        float t;
        float value;
    };
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::InOutCubic, 0.75f, 0.9375f},
        {Ease::OutBack, 0.5f, 1.0876975f}, // past the goal: the overshoot
        {Ease::InBack, 0.5f, -0.0876975f}, // behind the start
        {Ease::OutBounce, 0.25f, 0.47265625f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 0.8f, 0.94f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::InOutBounce, 0.25f, 0.1171875f},
        {Ease::OutSine, 0.5f, 0.70710678f},
        {Ease::OutElastic, 0.075f, 1.0f}, // the first crossing of the goal: a quarter period
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EaseName(c.ease));
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.value, 1e-5f) << "t = " << c.t;
    }
}

TEST_F(TweenTest, BounceAndBackTweensPassTheirCurveAndEndOnTheGoal)
{
    struct Case {
        Ease ease;
        float half; // 0 to 10, half way through
    };
    const Case cases[] = {{Ease::OutBounce, 7.65625f}, {Ease::OutBack, 10.876975f}, {Ease::OutQuad, 7.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(EaseName(c.ease));
        // The tween holds a reference to this local, so it has to finish before the loop body
        // ends.
        float x = 0.0f;
        TweenFloat(x, 10.0f, 1.0f).SetEase(c.ease);
        Step(31);
        EXPECT_NEAR(x, c.half, 1e-3f);
        Step(30);
        EXPECT_EQ(x, 10.0f);
    }
}

TEST_F(TweenTest, DefaultEaseIsOutQuad)
{
    float x = 0.0f;
    // Built without TweenFloat, which would set Linear and hide the default: half way, Linear
    // gives 0.5 and OutQuad 0.75.
    Tweens::To(
        {}, [&x] { return x; }, [&x](float v) { x = v; }, 1.0f, 1.0f);
    Step(31);
    EXPECT_NEAR(x, 0.75f, 1e-4f);
}
