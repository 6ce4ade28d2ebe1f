// Kill, Complete, Restart, kill by target, destroyed targets and stale handles.

#include "TweenFixture.h"

#include <algorithm>

using namespace platform;
using tweentest::TweenTest;

namespace {
// Checks how tweens and sequences end early or run again, and what their handles and callbacks do
// then. Each test builds tweens, steps part of the way, then kills, completes, restarts or
// destroys something and compares values, recorded events and active counts. The first step after
// creation advances by 0 s, so 31 steps are 0.5 s. Callbacks write to one recorder in the fixture,
// which the tests that loop over recorded cases clear at the top of each pass.
struct Fader : Component {
    float alpha = 1.0f;
};
} // namespace

TEST_F(TweenTest, KillLeavesTheValueOrCompletesIt)
{
    struct Case {
        const char* name;
        bool complete;
        float x;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"where it stands", false, 0.5f, {"kill"}},
        {"with completion", true, 1.0f, {"complete", "kill"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder outlives a pass of the loop, so events of the previous case would otherwise
        // be compared with this one.
        rec.Clear();
        float x = 0.0f;
        Tween t = TweenFloat(x, 1.0f, 1.0f).OnComplete(Mark("complete")).OnKill(Mark("kill"));
        Step(31);
        t.Kill(c.complete);
        EXPECT_NEAR(x, c.x, 1e-4f);
        EXPECT_FALSE(t.IsActive());
        t.Kill(true); // stale: nothing
        Step(60);
        EXPECT_NEAR(x, c.x, 1e-4f);
        // Compared after the stale Kill and 60 more frames, so a second \"kill\" or a late
        // \"complete\" would show up here.
        EXPECT_EQ(rec.events, c.events);
    }
}

TEST_F(TweenTest, KillingASequenceStopsOrCompletesEverythingInIt)
{
    struct Case {
        const char* name;
        bool complete;
        float x, y;
        std::vector<std::string> events;
    };
    // Completion runs what is left in timeline order: x finishes, the callback between the tweens
    // fires, y plays through, and the sequence's own callbacks come last.
    const Case cases[] = {
        {"where it stands", false, 0.5f, 0.0f, {"killed"}},
        {"with completion", true, 1.0f, 1.0f, {"x done", "halfway", "y done", "done", "killed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.Clear();
        float x = 0.0f, y = 0.0f;
        Sequence s = Tweens::CreateSequence();
        s.Append(TweenFloat(x, 1.0f, 0.5f).OnComplete(Mark("x done")))
            .AppendCallback(Mark("halfway"))
            .Append(TweenFloat(y, 1.0f, 0.5f).OnComplete(Mark("y done")))
            .OnComplete(Mark("done"))
            .OnKill(Mark("killed"));
        // 15 frames after the 0 s step are 0.25 s: x is half way through its 0.5 s and y has not
        // begun.
        Step(16);
        s.Kill(c.complete);
        EXPECT_NEAR(x, c.x, 1e-4f);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(rec.events, c.events);
        EXPECT_EQ(tweens.ActiveCount(), 0);
    }
}

TEST_F(TweenTest, KillTweensOfStopsOnlyThatTargetsTweens)
{
    struct Case {
        const char* name;
        bool complete;
        float ax;
        float ascale;
    };
    // After 0.5 s the move from 0 to 10 stands at 5 and the scale from 1 to 2 at 1.5.
    const Case cases[] = {
        {"where they stand", false, 5.0f, 1.5f},
        {"with completion", true, 10.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transform& a = GameObject::Create("A")->transform();
        Transform& b = GameObject::Create("B")->transform();
        Tweens::MoveX(a, 10.0f, 1.0f).SetEase(Ease::Linear);
        Tweens::Scale(a, 2.0f, 1.0f).SetEase(Ease::Linear);
        Tweens::MoveX(b, 10.0f, 1.0f).SetEase(Ease::Linear);
        Step(31);
        // The return value counts the tweens killed: the move and the scale of a, not the move of
        // b.
        EXPECT_EQ(Tweens::KillTweensOf(&a, c.complete), 2);
        EXPECT_FALSE(Tweens::IsTweening(&a));
        EXPECT_TRUE(Tweens::IsTweening(&b));
        // Enough time for b to arrive, and for a to move on if its tweens were still running.
        Step(30);
        EXPECT_NEAR(a.position().x, c.ax, 1e-3f);
        EXPECT_NEAR(a.localScale().y, c.ascale, 1e-4f);
        EXPECT_EQ(b.position().x, 10.0f);
    }
}

TEST_F(TweenTest, DestroyedTargetKillsItsTweensSilently)
{
    GameObject* mover = GameObject::Create("Mover");
    GameObject* other = GameObject::Create("Other");
    Fader* fader = other->AddComponent<Fader>();
    Tweens::Move(mover->transform(), {5.0f, 0.0f, 0.0f}, 1.0f).OnComplete(Mark("move")).OnKill(Mark("move"));
    // The target is the component, not its object, and both lambdas hold the raw pointer, so the
    // tween must not call them once the component is gone.
    Tweens::To(
        *fader, [fader] { return fader->alpha; }, [fader](float a) { fader->alpha = a; }, 0.0f, 1.0f)
        .OnComplete(Mark("fade"))
        .OnKill(Mark("fade"));
    // A sequence dies with any tween in it that loses its target, callbacks and all.
    Sequence s = Tweens::CreateSequence();
    // The first item's target survives. The mover is destroyed about 0.17 s in, before the 0.2 s
    // move ends, so the sequence must die for an item that has not even begun.
    s.Append(Tweens::MoveY(other->transform(), 1.0f, 0.2f))
        .Append(Tweens::Scale(mover->transform(), 2.0f, 0.5f))
        .AppendCallback(Mark("sequence"))
        .OnComplete(Mark("sequence"))
        .OnKill(Mark("sequence"));
    Step(10);
    GameObject::Destroy(mover); // at the end of this frame
    GameObject::Destroy(fader); // the component alone: its object lives on
    Step();
    EXPECT_TRUE(other->IsAlive());
    // Two seconds, longer than any of these tweens, so a survivor would have completed and left an
    // event.
    Step(120);
    EXPECT_TRUE(rec.events.empty());
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenTest, StaleHandleDoesNothingToTheTweenThatReusedItsRecord)
{
    float a = 0.0f, b = 0.0f;
    Tween old = TweenFloat(a, 1.0f, 0.1f);
    Step(10);
    EXPECT_FALSE(old.IsActive());
    Tween reuse = TweenFloat(b, 1.0f, 1.0f);
    // An ASSERT, because without a shared index the calls below would prove nothing. The handles
    // differ in something other than the index.
    ASSERT_EQ(reuse.id().index, old.id().index); // the pool handed out the same record
    old.Pause();
    old.Complete();
    old.Kill();
    old.Restart();
    // No frame has run since b's tween was made; a Complete that reached it would have written 1.
    EXPECT_EQ(b, 0.0f);
    EXPECT_TRUE(reuse.IsPlaying());
    Step(61);
    EXPECT_EQ(b, 1.0f);
}

TEST_F(TweenTest, KeptTweenRestartsFromItsCapturedStart)
{
    float x = 2.0f;
    int completions = 0;
    Tween t = TweenFloat(x, 4.0f, 0.5f).SetAutoKill(false).OnComplete([&] { ++completions; });
    // 31 steps finish the tween; the rest show that it stays at its goal, alive but not playing.
    Step(40);
    EXPECT_EQ(x, 4.0f);
    EXPECT_TRUE(t.IsActive());
    EXPECT_TRUE(t.IsComplete());
    EXPECT_FALSE(t.IsPlaying());
    x = 100.0f; // moved from outside: a restart rewinds to the start it captured, not to this
    t.Restart();
    EXPECT_EQ(x, 2.0f);
    // Unlike a new tween, a restarted one has no 0 s frame: 15 steps are a full 0.25 s, half way
    // from 2 to 4.
    Step(15);
    EXPECT_NEAR(x, 3.0f, 1e-4f);
    Step(15);
    EXPECT_EQ(x, 4.0f);
    EXPECT_EQ(completions, 2);
    t.Kill();
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, KeptSequenceReplaysTheSameValuesOnEveryRestart)
{
    // A recoil kick: up in 0.04 s, back down in 0.35 s, kept for the next shot.
    float weight = 0.0f;
    Sequence kick = Tweens::CreateSequence();
    kick.Append(TweenFloat(weight, 1.0f, 0.04f)).Append(TweenFloat(weight, 0.0f, 0.35f)).SetAutoKill(false);
    std::vector<float> first, second;
    // Spends the 0 s frame outside the recording. A restart has no such frame, so both loops then
    // sample the same times.
    Step(); // the creation frame: 0 s
    for (int i = 0; i < 30; ++i) {
        Step();
        first.push_back(weight);
    }
    EXPECT_TRUE(kick.IsComplete());
    // Were the start captured again, the second run would rise from 0.7 instead of 0 and the
    // samples would differ.
    weight = 0.7f;
    kick.Restart();
    EXPECT_EQ(weight, 0.0f);
    for (int i = 0; i < 30; ++i) {
        Step();
        second.push_back(weight);
    }
    EXPECT_EQ(first, second);
    // Two runs that never moved would also be equal, so the peak is checked. No frame lands on
    // 0.04 s: the third, at 0.05 s, is 0.01 s into the fall and reads about 0.97.
    EXPECT_GT(*std::max_element(first.begin(), first.end()), 0.9f);
    EXPECT_EQ(first.back(), 0.0f);
}

TEST_F(TweenTest, CountsOnlyTopLevelTweens)
{
    float a = 0.0f, b = 0.0f, c = 0.0f;
    TweenFloat(a, 1.0f, 1.0f).Pause();
    Sequence s = Tweens::CreateSequence();
    s.Append(TweenFloat(b, 1.0f, 1.0f)).Append(TweenFloat(c, 1.0f, 1.0f));
    Tweens::DelayedCall(5.0f, [] {});
    Step();
    // The paused tween, the sequence and the delayed call. The two tweens inside the sequence are
    // not counted, and the paused one drops out of the playing count.
    EXPECT_EQ(tweens.ActiveCount(), 3);
    EXPECT_EQ(tweens.PlayingCount(), 2);
    EXPECT_EQ(Tweens::KillAll(), 3);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}
