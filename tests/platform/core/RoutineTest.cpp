/*
 * Checks when coroutines started on a component resume and what ends them. StartCoroutine runs a
 * routine up to its first wait, and each Step then advances the engine one frame and resumes the
 * routines whose wait is over. Stopping the routine, deactivating its object or destroying it ends
 * the routine; disabling only the component does not. Tests read the result from captured flags,
 * the list of resume frames or the count of running routines.
 */
#include "platform/core/Engine.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

using namespace platform;
using testsupport::EngineFixture;

namespace {

struct Host : Component {};

class RoutineTest : public EngineFixture {
protected:
    Host* host = GameObject::Create("host")->AddComponent<Host>();
    std::vector<int64_t> resumedAt; // frame numbers

    // Both arguments are taken by value, so they are kept in the coroutine's own frame across the
    // waits. Each resume stores the current frame number.
    Routine Every(float seconds, int times)
    {
        for (int i = 0; i < times; ++i) {
            co_await WaitForSeconds(seconds);
            resumedAt.push_back(engine.time.frameCount);
        }
    }
};

TEST_F(RoutineTest, RunsToTheFirstWaitAtOnce)
{
    int stage = 0;
    // The lambda has a name because a coroutine lambda reaches its captures through the closure
    // object. A temporary closure would be gone at the first resume.
    auto r = [&]() -> Routine {
        stage = 1;
        co_await NextFrame();
        stage = 2;
    };
    host->StartCoroutine(r());
    EXPECT_EQ(stage, 1);
    Step();
    EXPECT_EQ(stage, 2);
}

TEST_F(RoutineTest, WaitForSecondsCountsScaledTimeFromTheWait)
{
    Step(); // frame 1
    host->StartCoroutine(Every(0.1f, 2));
    Step(20);
    // 0.1 s at 60 frames/s: resumes 6 frames after the wait began (time reaches t + 0.1 exactly).
    ASSERT_EQ(resumedAt.size(), 2u);
    // The wait starts in frame 1 and lasts 6 frames, so it ends in frame 7. The second wait starts
    // there and ends in frame 13.
    EXPECT_EQ(resumedAt[0], 7);
    EXPECT_EQ(resumedAt[1], 13);
}

TEST_F(RoutineTest, ScaledWaitsFreezeAtTimeScaleZeroRealtimeWaitsDoNot)
{
    bool scaled = false, real = false;
    auto s = [&]() -> Routine {
        co_await WaitForSeconds(0.05f);
        scaled = true;
    };
    auto r = [&]() -> Routine {
        co_await WaitForSecondsRealtime(0.05f);
        real = true;
    };
    host->StartCoroutine(s());
    host->StartCoroutine(r());
    // Both waits have already begun when time is frozen. Ten frames are about 0.17 s of real time,
    // enough for the realtime wait but nothing for the scaled one.
    Time::SetTimeScale(0.0f);
    Step(10);
    EXPECT_FALSE(scaled);
    EXPECT_TRUE(real);
}

TEST_F(RoutineTest, EndOfFrameResumesAfterLateUpdateInTheSameFrame)
{
    struct Late : Component {
        std::vector<std::string>* log = nullptr;
        void LateUpdate() override { log->push_back("late"); }
    };
    std::vector<std::string> log;
    GameObject::Create("l")->AddComponent<Late>()->log = &log;
    Step();
    // Drops the "late" entry of the first frame, so the log holds one frame only, the one in which
    // the routine waits.
    log.clear();
    auto r = [&]() -> Routine {
        co_await WaitForEndOfFrame();
        log.push_back("eof");
    };
    host->StartCoroutine(r());
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"late", "eof"}));
}

TEST_F(RoutineTest, WaitUntilTestsOncePerFrame)
{
    int checks = 0;
    bool flag = false, done = false;
    auto r = [&]() -> Routine {
        co_await WaitUntil([&] {
            ++checks;
            return flag;
        });
        done = true;
    };
    host->StartCoroutine(r());
    Step(3);
    // Three frames give three tests, so starting the routine does not evaluate the condition by
    // itself.
    EXPECT_EQ(checks, 3);
    flag = true;
    Step();
    EXPECT_TRUE(done);
}

TEST_F(RoutineTest, StopEndsOneRoutineAndStaleHandlesAreHarmless)
{
    // The wait is shorter than a frame, so the routine would keep resuming if the stop had no
    // effect.
    RoutineHandle h = host->StartCoroutine(Every(0.01f, 100));
    Step(3);
    size_t seen = resumedAt.size();
    host->StopCoroutine(h);
    EXPECT_FALSE(h);
    RoutineHandle again = h;
    host->StopCoroutine(again); // stale: nothing happens
    Step(5);
    EXPECT_EQ(resumedAt.size(), seen);
    EXPECT_EQ(engine.routines.RunningCount(), 0);
}

TEST_F(RoutineTest, DeactivatingTheObjectStopsRoutinesForGoodDisablingTheComponentDoesNot)
{
    host->StartCoroutine(Every(0.0f, 1000));
    Step(2);
    host->SetEnabled(false);
    Step(2);
    // A zero wait still gives up the frame, so the routine resumes once per step: two before
    // disabling and two after.
    EXPECT_EQ(resumedAt.size(), 4u) << "a disabled component's routines keep running";
    host->gameObject().SetActive(false);
    host->gameObject().SetActive(true);
    Step(3);
    // Switching the object back on does not bring the routine back, so the count stays at 4.
    EXPECT_EQ(resumedAt.size(), 4u);
    EXPECT_EQ(engine.routines.RunningCount(), 0);
}

TEST_F(RoutineTest, DestroyingTheObjectStopsItsRoutinesAndChildren)
{
    GameObject* child = GameObject::Create("child", &host->transform());
    Host* childHost = child->AddComponent<Host>();
    childHost->StartCoroutine(Every(0.0f, 1000));
    // Only the parent is destroyed; the routine runs on the child and has to end with it by the
    // end of the step.
    GameObject::Destroy(&host->gameObject());
    Step();
    EXPECT_EQ(engine.routines.RunningCount(), 0);
}

TEST_F(RoutineTest, ARoutineMayStopItselfAndWaitForAnother)
{
    RoutineHandle self;
    bool after = false;
    auto selfStop = [&]() -> Routine {
        // This first wait is needed: `self` is assigned only after StartCoroutine returns, so
        // stopping earlier would use an empty handle.
        co_await NextFrame();
        host->StopCoroutine(self);
        // The body runs on after stopping itself, up to this wait, and is never resumed from it,
        // so `after` stays false.
        co_await NextFrame();
        after = true;
    };
    self = host->StartCoroutine(selfStop());
    RoutineHandle worker = host->StartCoroutine(Every(0.0f, 3));
    bool joined = false;
    // The handle is a by-value parameter, which puts a copy in the coroutine's frame for the whole
    // wait.
    auto waiter = [&](RoutineHandle w) -> Routine {
        co_await WaitForRoutine(w);
        joined = true;
    };
    host->StartCoroutine(waiter(worker));
    Step(6);
    EXPECT_FALSE(after);
    EXPECT_TRUE(joined);
}

TEST_F(RoutineTest, StartOnAnInactiveObjectDoesNotRun)
{
    host->gameObject().SetActive(false);
    bool ran = false;
    auto r = [&]() -> Routine {
        ran = true;
        // Makes the lambda a coroutine, as it has no wait of its own.
        co_return;
    };
    // The returned handle tests false. `ran` staying false also shows that calling r() only
    // creates the routine, and that its body waits for StartCoroutine to run it.
    EXPECT_FALSE(host->StartCoroutine(r()));
    EXPECT_FALSE(ran);
}

} // namespace
