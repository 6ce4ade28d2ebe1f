// When tweens start, capture, advance and end: the creation frame, delays, loops and the two clocks.

#include "TweenFixture.h"

#include "platform/core/Time.h"

using namespace platform;
using tweentest::TweenTest;

TEST_F(TweenTest, CountsItsDurationFromTheFrameItIsCreatedIn)
{
    float x = 0.0f;
    int completions = 0;
    TweenFloat(x, 1.0f, 1.0f).OnComplete([&] { ++completions; });
    Step(); // the creation frame starts it and advances it by 0 s
    EXPECT_EQ(x, 0.0f);
    Step(30);
    EXPECT_NEAR(x, 0.5f, 1e-4f);
    Step(29);
    EXPECT_EQ(completions, 0);
    Step();
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0); // killed itself at its end
}

TEST_F(TweenTest, CapturesItsStartWhenItStartsAfterTheDelay)
{
    struct Case {
        const char* name;
        bool relative;
        bool from;
        float mid; // half way through the play
        float end;
    };
    // x is 0 at creation and 4 when the 0.5 s delay ends; the goal is 10.
    const Case cases[] = {
        {"absolute: 4 to 10", false, false, 7.0f, 10.0f},
        {"relative: 4 to 4 + 10", true, false, 9.0f, 14.0f},
        {"from: 10 back to 4", false, true, 7.0f, 4.0f},
        {"from, relative: 14 back to 4", true, true, 9.0f, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float x = 0.0f;
        Tween t = TweenFloat(x, 10.0f, 1.0f).SetDelay(0.5f).SetRelative(c.relative);
        if (c.from)
            t.From();
        Step(16);
        EXPECT_EQ(x, 0.0f);
        x = 4.0f;
        Step(15); // the delay ends
        Step(30);
        EXPECT_NEAR(x, c.mid, 1e-3f);
        Step(30);
        EXPECT_FLOAT_EQ(x, c.end);
        EXPECT_FALSE(t.IsActive());
    }
}

TEST_F(TweenTest, UnscaledTweensAndRealTimeDelayedCallsRunAtTimeScaleZero)
{
    float scaled = 0.0f, unscaled = 0.0f;
    int realCalls = 0, gameCalls = 0;
    TweenFloat(scaled, 1.0f, 1.0f);
    TweenFloat(unscaled, 1.0f, 1.0f).SetUpdate(true);
    Tweens::DelayedCall(
        0.3f, [&] { ++realCalls; }, true);
    Tweens::DelayedCall(0.3f, [&] { ++gameCalls; });
    Time::SetTimeScale(0.0f);

    Step(18); // 17 frames after the creation frame: 0.283 s
    EXPECT_EQ(realCalls, 0);
    Step(); // 0.3 s of real time
    EXPECT_EQ(realCalls, 1);
    Step(42); // 1 s of real time
    EXPECT_EQ(unscaled, 1.0f);
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_EQ(gameCalls, 0);

    Time::SetTimeScale(1.0f);
    Step(17);
    EXPECT_EQ(gameCalls, 0);
    Step();
    EXPECT_EQ(gameCalls, 1);
    EXPECT_EQ(realCalls, 1);
}

TEST_F(TweenTest, KilledDelayedCallNeverCalls)
{
    int calls = 0;
    Tween call = Tweens::DelayedCall(0.1f, [&] { ++calls; });
    Step(3);
    call.Kill();
    Step(30);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(call.IsActive());
}

TEST_F(TweenTest, LoopsEndWhereTheirLastPlayEnds)
{
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        float at1_25s;
        float end;
    };
    const Case cases[] = {
        {"restart twice", 2, LoopType::Restart, 0.25f, 1.0f},
        {"yoyo twice: back to the start", 2, LoopType::Yoyo, 0.75f, 0.0f},
        {"yoyo three times", 3, LoopType::Yoyo, 0.75f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float x = 0.0f;
        int completions = 0;
        Tween t = TweenFloat(x, 1.0f, 1.0f).SetLoops(c.loops, c.type).OnComplete([&] { ++completions; });
        EXPECT_FLOAT_EQ(t.Duration(), static_cast<float>(c.loops));
        Step();
        Step(75);
        EXPECT_NEAR(x, c.at1_25s, 1e-3f);
        Step(c.loops * 60 - 75);
        EXPECT_EQ(x, c.end);
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(t.IsActive());
    }
}

TEST_F(TweenTest, EndlessYoyoPlaysUntilCompletedAtTheEndOfItsPlay)
{
    float x = 0.0f;
    int completions = 0;
    Tween t = TweenFloat(x, 1.0f, 1.0f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completions; });
    Step();
    Step(630); // 10.5 s: half way through the eleventh play, which runs forwards
    EXPECT_NEAR(x, 0.5f, 1e-3f);
    EXPECT_TRUE(t.IsPlaying());
    EXPECT_EQ(t.Duration(), -1.0f);
    t.Complete();
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, PausedTweenHoldsItsValueAndItsTime)
{
    float x = 0.0f;
    Tween t = TweenFloat(x, 1.0f, 1.0f);
    Step(31);
    t.Pause();
    const float held = x;
    Step(60);
    EXPECT_EQ(x, held);
    EXPECT_FALSE(t.IsPlaying());
    t.Play();
    Step(30);
    EXPECT_EQ(x, 1.0f);
}

TEST_F(TweenTest, TweenStartedByATweenCallbackTakesItsFirstStepNextFrame)
{
    // A pickup's rise ends and starts a separate fall from where the rise left it.
    float y = 0.0f;
    int fallFrames = 0;
    TweenFloat(y, 1.0f, 0.25f).OnComplete([&] { TweenFloat(y, 0.0f, 0.5f).OnUpdate([&] { ++fallFrames; }); });
    Step(16); // the rise ends in the sixteenth frame
    EXPECT_EQ(y, 1.0f);
    EXPECT_EQ(fallFrames, 0);
    Step(); // the fall's first step: 0 s
    EXPECT_EQ(fallFrames, 1);
    EXPECT_EQ(y, 1.0f);
    Step(30);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(fallFrames, 31);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}
