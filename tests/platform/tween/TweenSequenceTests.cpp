// Sequences: where Append, Join, Insert, Prepend and intervals place items; callbacks and captures in time
// order however long the frame; loops; building a paused sequence later.

#include "TweenFixture.h"

using namespace platform;
using tweentest::TweenTest;

namespace {

// Records which event happened at which frame after the creation frame.
struct FrameLog {
    // Set by the test before each Step; callbacks read it when they fire, not when they are made.
    int frame = 0;
    std::vector<std::pair<std::string, int>> events;
    // The callback keeps this log's address and the text pointer, so the log must stay in place
    // while the tweens live, and the text should be a literal.
    TweenCallback At(const char* what)
    {
        return [this, what] { events.emplace_back(what, frame); };
    }
};

} // namespace

TEST_F(TweenTest, SequencePlacesItemsWhereAppendJoinInsertAndIntervalsSay)
{
    FrameLog log;
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
    Sequence s = Tweens::CreateSequence();
    // a fills 0 to 0.5 s with b joined at 0, and c follows from 0.5 to 1. The inserted d waits out
    // its delay, 0.25 + 0.25, and runs from 0.5 to 0.75. The tween joined after it starts at 0.5
    // too, not at the 0.25 given to Insert. The interval then counts from the end of c, which puts
    // the callback at 1.25 s.
    s.Append(TweenFloat(a, 1.0f, 0.5f).OnStart(log.At("a+")).OnComplete(log.At("a-")))
        .Join(TweenFloat(b, 1.0f, 0.25f).OnStart(log.At("b+")).OnComplete(log.At("b-")))
        .Append(TweenFloat(c, 1.0f, 0.5f).OnStart(log.At("c+")).OnComplete(log.At("c-")))
        .Insert(0.25f,
                TweenFloat(d, 1.0f, 0.25f).SetDelay(0.25f).OnStart(log.At("d+")).OnComplete(log.At("d-")))
        .Join(TweenFloat(d, 1.0f, 0.1f).OnStart(log.At("joined d+")))
        .AppendInterval(0.25f)
        .AppendCallback(log.At("callback"))
        .OnComplete(log.At("done"));
    EXPECT_FLOAT_EQ(s.Duration(), 1.25f);
    // The log's own counter drives the loop, so frame 0 is the creation frame. It runs past frame
    // 75 to catch anything that fires late.
    for (log.frame = 0; log.frame <= 80; ++log.frame)
        Step();
    // 60 frames a second: 0.25 s is frame 15.
    const std::vector<std::pair<std::string, int>> expected = {
        {"a+", 0},         {"b+", 0},  {"b-", 15}, {"a-", 30},       {"c+", 30},   {"d+", 30},
        {"joined d+", 30}, {"d-", 45}, {"c-", 60}, {"callback", 75}, {"done", 75},
    };
    // Order counts as well as frame: at frame 30, a ends before c and the two d tweens start.
    EXPECT_EQ(log.events, expected);
}

TEST_F(TweenTest, PrependMovesEverythingLater)
{
    FrameLog log;
    float a = 0.0f, b = 0.0f;
    Sequence s = Tweens::CreateSequence();
    // Prepending b moves a to 0.25 s, and the interval moves b to 0.25 and a to 0.5. The callback
    // is inserted after both, so its time 0 is the final start of the timeline and nothing shifts
    // it.
    s.Append(TweenFloat(a, 1.0f, 0.5f).OnStart(log.At("a+")))
        .Prepend(TweenFloat(b, 1.0f, 0.25f).OnStart(log.At("b+")))
        .PrependInterval(0.25f)
        .InsertCallback(0.0f, log.At("start"));
    EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
    for (log.frame = 0; log.frame <= 70; ++log.frame)
        Step();
    const std::vector<std::pair<std::string, int>> expected = {{"start", 0}, {"b+", 15}, {"a+", 30}};
    EXPECT_EQ(log.events, expected);
}

TEST_F(TweenTest, OneLongFrameRunsTheSequenceInTimeOrder)
{
    float x = 0.0f;
    Sequence s = Tweens::CreateSequence();
    // The callback inserted at 0.05 s lies inside this tween and does not move the end, so the
    // next Append still lands at 0.1 s.
    s.Append(TweenFloat(x, 10.0f, 0.1f).OnComplete(Mark("first done")))
        .InsertCallback(0.05f, Mark("at 0.05"))
        // Captures its start when reached: the first tween's end, though the same frame ran both.
        .Append(TweenFloat(x, 5.0f, 0.1f).SetRelative().OnStart(Mark("second starts")))
        .InsertCallback(0.15f, Mark("at 0.15"))
        .AppendCallback(Mark("at the end"))
        .OnComplete(Mark("done"));
    Step();
    // One frame of 0.3 s, longer than the whole 0.2 s sequence, so every event falls into a single
    // update.
    Step(1, 0.3f);
    const std::vector<std::string> expected = {"at 0.05", "first done", "second starts",
                                               "at 0.15", "at the end", "done"};
    EXPECT_EQ(rec.events, expected);
    // 10 from the first tween plus the relative 5; a start captured before the frame would have
    // given 5.
    EXPECT_EQ(x, 15.0f);
}

TEST_F(TweenTest, SequenceLoopsRestartOrYoyo)
{
    struct Case {
        const char* name;
        LoopType type;
        float at1_25s;
        float end;
    };
    // 1.25 s is a quarter into the second play: 0.25 when it starts over, 1 - 0.25 = 0.75 when it
    // runs back.
    const Case cases[] = {
        {"restart: rewinds and plays again", LoopType::Restart, 0.25f, 1.0f},
        {"yoyo: plays back", LoopType::Yoyo, 0.75f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float x = 0.0f;
        int ends = 0;
        Sequence s = Tweens::CreateSequence();
        s.Append(TweenFloat(x, 1.0f, 1.0f)).SetLoops(2, c.type).OnComplete([&] { ++ends; });
        Step();
        Step(75);
        EXPECT_NEAR(x, c.at1_25s, 1e-3f);
        Step(45);
        EXPECT_EQ(x, c.end);
        // OnComplete fires once, after the last loop, not at the end of each play.
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE(s.IsActive());
    }
}

TEST_F(TweenTest, EndlessSequenceCallsBackOncePerPlay)
{
    // A button pulse: squeeze, hold, back with a bounce, hold; forever.
    Transform& button = GameObject::Create("Button")->transform();
    int cycles = 0;
    Sequence s = Tweens::CreateSequence();
    // One cycle is 0.25 + 0.2 + 0.25 + 0.3 = 1 s, with the callback at its very end.
    s.Append(Tweens::Scale(button, 0.8f, 0.25f))
        .AppendInterval(0.2f)
        .Append(Tweens::Scale(button, 1.0f, 0.25f).SetEase(Ease::OutBounce))
        .AppendInterval(0.3f)
        .AppendCallback([&] { ++cycles; })
        .SetLoops(-1);
    Step();
    Step(60 * 5 + 15); // five cycles and a quarter of a second
    EXPECT_EQ(cycles, 5);
    // A quarter second into the sixth cycle the squeeze has just ended, so the scale is at its
    // goal of 0.8.
    EXPECT_NEAR(button.localScale().x, 0.8f, 1e-4f);
    EXPECT_TRUE(s.IsPlaying());
}

TEST_F(TweenTest, PausedSequenceIsFilledLaterAndCapturesWhenItPlays)
{
    float fill = 0.0f;
    // Paused at once, because a playing sequence with nothing in it completes at its first update
    // and could not be filled later.
    Sequence s = Tweens::CreateSequence().Pause();
    Step(30);
    // Changed while the sequence waits: the tween must start from this value, not from the 0 at
    // creation.
    fill = 0.25f;
    s.Append(TweenFloat(fill, 1.0f, 0.5f)).Play();
    Step(); // its first update: 0 s
    EXPECT_EQ(fill, 0.25f);
    // Half of the 0.5 s play: 0.25 + 0.75 / 2 = 0.625. The 30 paused frames count for nothing.
    Step(15);
    EXPECT_NEAR(fill, 0.625f, 1e-4f);
    Step(15);
    EXPECT_EQ(fill, 1.0f);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, EmptySequenceCompletesAtItsFirstUpdate)
{
    // The handle is dropped on purpose; the Tweens service keeps the sequence alive until it
    // completes.
    Tweens::CreateSequence().OnComplete(Mark("done"));
    Step();
    EXPECT_EQ(rec.events, std::vector<std::string>{"done"});
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenTest, NestedSequencePlaysInItsPlaceForwardsAndBack)
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    Sequence inner = Tweens::CreateSequence();
    inner.Append(TweenFloat(x, 1.0f, 0.25f)).Append(TweenFloat(y, 1.0f, 0.25f));
    Sequence outer = Tweens::CreateSequence();
    // On the outer timeline z takes 0 to 0.25 s, x 0.25 to 0.5 and y 0.5 to 0.75.
    outer.Append(TweenFloat(z, 1.0f, 0.25f)).Append(inner).SetLoops(2, LoopType::Yoyo);
    // With false the result is one play, 0.75 s, although two loops are set.
    EXPECT_FLOAT_EQ(outer.Duration(false), 0.75f);
    // Appending hands the inner sequence over to the outer one, so it no longer counts as a tween
    // of its own.
    EXPECT_EQ(tweens.ActiveCount(), 1);
    Step();
    Step(30); // 0.5 s: z and x done, y not begun
    EXPECT_EQ(z, 1.0f);
    EXPECT_EQ(x, 1.0f);
    EXPECT_NEAR(y, 0.0f, 1e-4f);
    // The way back began at 0.75 s, so at 1.0 s the timeline stands at 0.75 - 0.25 = 0.5: y is
    // fully undone and x not yet touched.
    Step(30); // 1.0 s: running back, 0.5 s on the timeline
    EXPECT_NEAR(y, 0.0f, 1e-4f);
    EXPECT_NEAR(x, 1.0f, 1e-4f);
    Step(30); // 1.5 s: home
    // The inner sequence must rewind its own items in reverse order for x to be back at its start
    // here.
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(z, 0.0f);
    EXPECT_FALSE(outer.IsActive());
}
