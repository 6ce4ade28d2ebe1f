/*
 * Drives Animators through small controllers built in code and checks, frame by frame, the state,
 * the bone's pose, the events and the warnings that come out. A test builds a controller, hands it
 * to a model, sets parameters and then calls Step, since a parameter only shows its effect when a
 * frame runs. Most clips hold the bone at a fixed offset from its rest position (0, 1, 0), so the
 * position alone tells which clip is playing and with what weight. Unless a test passes its own
 * frame time, 60 frames make one second.
 */
#include "platform/anim/Animator.h"

#include "AnimTestSupport.h"

#include "platform/anim/AnimationSystem.h"
#include "support/EngineFixture.h"

#include <cmath>
#include <memory>

using namespace platform;
using animtest::EventLog;
using animtest::HoldClip;
using animtest::OneBoneModel;

namespace {

class AnimatorTest : public testsupport::EngineFixture {
protected:
    AnimatorTest()
    {
        // Keeps warnings only, each copied into a string because the view is only borrowed for the
        // call. Tests compare the exact number of warnings, so a stray one makes them fail.
        engine.logger.SetCapture([this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Warning)
                warnings.emplace_back(line);
        });
    }
    std::vector<std::string> warnings;
};

// Wraps one clip in a controller with a single state, which is therefore the one a model starts
// in. "Bone" is added first and so gets index 0, the index that HoldClip writes to.
std::shared_ptr<AnimatorController> OneClipController(AnimationClip clip)
{
    auto c = std::make_shared<AnimatorController>();
    c->AddBone("Bone");
    c->AddState("Play", c->AddClip(std::move(clip)));
    return c;
}

// Idle, Walk, Attack and Dead wired as an enemy's controller is.
std::shared_ptr<AnimatorController> EnemyController()
{
    auto c = std::make_shared<AnimatorController>();
    c->AddBool("Move");
    c->AddBool("Attack");
    c->AddBool("Dead");
    c->AddBone("Bone");
    // Each state moves the bone in its own direction, so the states can be told apart by position
    // as well as by name.
    int idle = c->AddState("Idle", c->AddClip(HoldClip("Idle", {0, 0, 0})));
    int walk = c->AddState("Walk", c->AddClip(HoldClip("Walk", {1, 0, 0})));
    int attack = c->AddState("Attack", c->AddClip(HoldClip("Attack", {0, 0, 1}, 0.0f, 0.5f, false)));
    int dead = c->AddState("Dead", c->AddClip(HoldClip("Dead", {0, -1, 0}, 0.0f, 1.0f, false)));
    // The order of these two matters: when both conditions hold in Idle, the transition added
    // first is taken.
    c->AddTransition(idle, walk, 0.0f).When("Move");
    c->AddTransition(idle, attack, 0.0f).When("Attack");
    c->AddTransition(walk, idle, 0.0f).WhenNot("Move");
    // Exit time is a fraction of the clip, so 1.0 lets the whole 0.5 s attack play before Idle
    // returns, without any parameter.
    c->AddTransition(attack, idle, 0.0f).ExitTime(1.0f);
    c->AddAnyStateTransition(dead, 0.0f).When("Dead");
    return c;
}

} // namespace

TEST_F(AnimatorTest, EventFiresOncePerPassInTheFrameThatPassesIt)
{
    struct Case {
        const char* name;
        float length; // s
        bool loop;
        float eventTime; // s
        float dt;        // s per frame
        float seconds;   // how long to run
    };
    // The cases cover frames that land near the event, a frame that jumps over it, an event at
    // time 0, several passes inside one frame, and a clip that stops at its end.
    const Case cases[] = {
        {"120 fps", 1.0f, true, 0.26f, 1.0f / 120, 3.05f},
        {"60 fps", 1.0f, true, 0.26f, 1.0f / 60, 3.05f},
        {"10 fps", 1.0f, true, 0.26f, 1.0f / 10, 3.05f},
        {"one frame jumps over the event", 1.0f, true, 0.26f, 0.3f, 3.05f},
        {"event at the start of the clip", 1.0f, true, 0.0f, 1.0f / 60, 2.5f},
        {"frames longer than the clip", 0.1f, true, 0.05f, 0.25f, 2.0f},
        {"clip that does not loop", 0.5f, false, 0.4f, 1.0f / 60, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimationClip clip = HoldClip("Clip", {0, 0, 0}, 0.0f, c.length, c.loop);
        clip.AddEvent(c.eventTime, "Hit");
        OneBoneModel m(OneClipController(std::move(clip)));
        // The number of the first frame that Step will run, taken beforehand so that the log's
        // frame numbers can be turned into frames of this case.
        const int64_t firstFrame = engine.time.frameCount + 1;
        const int frames = static_cast<int>(std::ceil(c.seconds / c.dt));
        Step(frames, c.dt);

        const double played = frames * static_cast<double>(c.dt);
        // Counts how often playback passes the event. With 0.3 s frames, 3.05 s rounds up to 11
        // frames or 3.3 s, and (3.3 - 0.26) / 1 rounds down to 3, plus the first pass gives 4: at
        // 0.26, 1.26, 2.26 and 3.26 s. A clip that does not loop passes it once.
        const int passes = c.loop ? static_cast<int>(std::floor((played - c.eventTime) / c.length)) + 1 : 1;
        // Has to be an ASSERT, because the loop below indexes fired by pass.
        ASSERT_EQ(m.log->Count("Hit"), passes);
        // Left out for the 0.1 s clip with 0.25 s frames, where 20 firings share 8 frames.
        if (c.length > c.dt) {
            // One firing per pass, each in the frame whose playback reaches the event's time.
            for (int k = 0; k < passes; ++k) {
                const double at = c.eventTime + k * static_cast<double>(c.length);
                // Frames count from 1 here, and frame n ends at n * dt. At 10 fps the event at
                // 0.26 s gives 2.6, rounded up to the third frame. An event at time 0 would give
                // frame 0, so it is raised to the first frame.
                const int64_t frame = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(at / c.dt)));
                EXPECT_EQ(m.log->fired[static_cast<size_t>(k)].frame, firstFrame - 1 + frame) << "pass " << k;
            }
        }
        // The model is destroyed and one more frame run, so that it is gone before the next case
        // starts.
        GameObject::Destroy(m.root);
        Step(1);
    }
}

TEST_F(AnimatorTest, BoolParametersSwitchStatesByTheFirstMatchingTransition)
{
    OneBoneModel m(EnemyController());
    Step(1);
    EXPECT_EQ(m.animator->CurrentStateName(), "Idle");

    // Both Idle transitions hold: the one added first wins.
    m.animator->SetBool("Move", true);
    m.animator->SetBool("Attack", true);
    Step(1);
    EXPECT_EQ(m.animator->CurrentStateName(), "Walk");
    EXPECT_EQ(m.bone->localPosition(), Vector3(1, 1, 0)); // instant transition: the new pose this frame

    m.animator->SetBool("Move", false);
    // One frame takes one transition: Walk goes to Idle here although Attack is set, and only the
    // next frame leaves Idle for Attack.
    Step(1);
    EXPECT_EQ(m.animator->CurrentStateName(), "Idle");
    Step(1); // Attack is still set
    EXPECT_EQ(m.animator->CurrentStateName(), "Attack");

    // The attack runs to its exit time (0.5 s clip) before returning to Idle.
    m.animator->SetBool("Attack", false);
    // The clip lasts 30 frames. After 28 it is still short of its end, and the 3 frames that
    // follow carry it past.
    Step(28);
    EXPECT_EQ(m.animator->CurrentStateName(), "Attack");
    Step(3);
    EXPECT_EQ(m.animator->CurrentStateName(), "Idle");

    // Any state goes to Dead, and Dead does not restart itself while the bool stays set.
    m.animator->SetBool("Move", true);
    Step(2);
    ASSERT_EQ(m.animator->CurrentStateName(), "Walk");
    m.animator->SetBool("Dead", true);
    Step(30);
    EXPECT_EQ(m.animator->CurrentStateName(), "Dead");
    // The first of the 30 frames enters Dead at time 0 and the other 29 advance it, giving 29/60
    // of the 1 s clip. If the any-state transition fired again while the bool is set, the time
    // would keep falling back to 0.
    EXPECT_NEAR(m.animator->CurrentNormalizedTime(), 29.0f / 60.0f, 1e-4f);
    EXPECT_TRUE(m.animator->GetBool("Dead")); // parameters keep their values
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionThatTakesIt)
{
    auto c = std::make_shared<AnimatorController>();
    c->AddTrigger("Hit");
    c->AddBone("Bone");
    int idle = c->AddState("Idle", c->AddClip(HoldClip("Idle", {0, 0, 0})));
    int flinch = c->AddState("Flinch", c->AddClip(HoldClip("Flinch", {0, 0, 1}, 0.0f, 0.25f, false)));
    c->AddTransition(idle, flinch, 0.0f).When("Hit");
    c->AddTransition(flinch, idle, 0.0f).ExitTime(1.0f);
    OneBoneModel m(c);
    m.animator->SetTrigger("Hit");
    Step(1);
    EXPECT_EQ(m.animator->CurrentStateName(), "Flinch");
    // Unlike a bool, a trigger is cleared by the transition that uses it; GetBool can read either
    // kind.
    EXPECT_FALSE(m.animator->GetBool("Hit"));
    // Flinch lasts 0.25 s, or 15 frames, so 20 frames are enough to get back to Idle and to be
    // sent to Flinch again if the trigger were still set.
    Step(20);
    EXPECT_EQ(m.animator->CurrentStateName(), "Idle"); // and stays there: the trigger is spent
}

TEST_F(AnimatorTest, UnknownParameterWarnsOnceAndDoesNothing)
{
    OneBoneModel m(EnemyController());
    Step(1);
    // A name is reported once however often it is used, so the two Jump calls and the two Speed
    // reads give one warning each.
    m.animator->SetBool("Jump", true);
    m.animator->SetBool("Jump", false);
    EXPECT_EQ(m.animator->GetFloat("Speed"), 0.0f);
    EXPECT_EQ(m.animator->GetFloat("Speed"), 0.0f);
    // A parameter of the wrong type is treated like an unknown one: it warns, and the bool keeps
    // its value.
    m.animator->SetFloat("Move", 1.0f); // a bool, not a float
    m.animator->SetTrigger("Nope");
    m.animator->Play("Fly");
    Step(5);

    // One warning each for Jump, Speed, Move, Nope and Fly, in the order of the calls. The five
    // frames run before this show that none are added later.
    ASSERT_EQ(warnings.size(), 5u);
    EXPECT_NE(warnings[0].find("'Jump'"), std::string::npos);
    EXPECT_NE(warnings[1].find("'Speed'"), std::string::npos);
    EXPECT_NE(warnings[2].find("'Move'"), std::string::npos);
    EXPECT_FALSE(m.animator->GetBool("Move"));
    EXPECT_EQ(m.animator->CurrentStateName(), "Idle");
}

TEST_F(AnimatorTest, DisabledAnimatorFreezesItsPoseAndFiresNoEvents)
{
    // Swings the bone about z once a second, with an event every 0.1 s.
    AnimationClip swing;
    swing.name = "Swing";
    swing.length = 1.0f;
    swing.sample = [](const ClipSample& s, Pose& pose) {
        // A moving pose is needed here, because with a clip that holds still a frozen animator
        // would look the same as a running one.
        pose.Rotate(0, Vector3(0.0f, 0.0f, 40.0f * std::sin(6.2831853f * s.normalizedTime)));
    };
    // Events at 0.05, 0.15 and so on up to 0.95 s lie away from the moments where the test stops
    // and resumes.
    for (int i = 0; i < 10; ++i)
        swing.AddEvent(0.05f + 0.1f * static_cast<float>(i), "Tick");
    OneBoneModel m(OneClipController(std::move(swing)));
    // Ten frames reach about 0.167 s, past the first two events. With the two resumed stretches of
    // 12 frames the whole test stays under 0.6 s, so the clip does not wrap and times can be
    // compared directly.
    Step(10);
    const int ticks = m.log->Count("Tick");
    ASSERT_GT(ticks, 0);

    // Switching off the component and deactivating its object must freeze playback alike. The
    // second round goes on from where the first one left the clip.
    for (int how = 0; how < 2; ++how) {
        SCOPED_TRACE(how == 0 ? "component off" : "object inactive");
        const Quaternion pose = m.bone->localRotation();
        const float t = m.animator->CurrentNormalizedTime();
        const int before = m.log->Count("Tick");
        if (how == 0)
            m.animator->SetEnabled(false);
        else
            m.root->SetActive(false);
        // Half a second, in which a running clip would have fired five events.
        Step(30);
        EXPECT_EQ(m.bone->localRotation(), pose);
        EXPECT_EQ(m.animator->CurrentNormalizedTime(), t);
        EXPECT_EQ(m.log->Count("Tick"), before);

        if (how == 0)
            m.animator->SetEnabled(true);
        else
            m.root->SetActive(true);
        Step(12); // 0.2 s: playback resumes where it stopped
        EXPECT_NEAR(m.animator->CurrentNormalizedTime(), t + 0.2f, 1e-4f);
        // 0.2 s of playback covers two events: 0.25 and 0.35 s in the first round, 0.45 and 0.55 s
        // in the second.
        EXPECT_EQ(m.log->Count("Tick"), before + 2);
        EXPECT_NE(m.bone->localRotation(), pose);
    }
}

TEST_F(AnimatorTest, CrossFadeBlendsThePosesOverTheTransitionTime)
{
    auto c = std::make_shared<AnimatorController>();
    c->AddBool("Move");
    c->AddBone("Bone");
    int idle = c->AddState("Idle", c->AddClip(HoldClip("Idle", {0, 0, 0}, 0.0f)));
    int walk = c->AddState("Walk", c->AddClip(HoldClip("Walk", {2, 0, 0}, 40.0f)));
    // The fade takes 0.5 s, which is 30 frames, so each frame adds 1/30 to the weight of the new
    // state.
    c->AddTransition(idle, walk, 0.5f).When("Move");
    c->AddTransition(walk, idle, 0.5f).WhenNot("Move");
    OneBoneModel m(c);
    Step(1);
    m.animator->SetBool("Move", true);
    Step(1); // the transition starts: still all Idle
    EXPECT_TRUE(m.animator->IsInTransition());
    EXPECT_NEAR(m.bone->localPosition().x, 0.0f, 1e-5f);
    Step(15); // 0.25 s in: half way
    EXPECT_NEAR(m.bone->localPosition().x, 1.0f, 1e-3f);
    EXPECT_NEAR(animtest::ZAngle(*m.bone), 20.0f, 0.5f);

    // Interrupted in the next frame (16/30 of the way): fades back to Idle from the pose it had reached.
    m.animator->SetBool("Move", false);
    // The old fade still advances by this frame, to 16/30, and the pose reached there becomes the
    // start of the new one. That avoids a jump: x stays at 2 * 16/30, about 1.07, while the
    // current state is already Idle.
    Step(1);
    const float reached = 2.0f * 16.0f / 30.0f;
    EXPECT_EQ(m.animator->CurrentStateName(), "Idle");
    EXPECT_NEAR(m.bone->localPosition().x, reached, 1e-3f);
    Step(15);
    // Half of the new 30-frame fade has passed, so half of the reached offset is left, about 0.53.
    EXPECT_NEAR(m.bone->localPosition().x, 0.5f * reached, 1e-3f);
    Step(20);
    EXPECT_FALSE(m.animator->IsInTransition());
    EXPECT_NEAR(m.bone->localPosition().x, 0.0f, 1e-5f);
    EXPECT_NEAR(m.bone->localPosition().y, 1.0f, 1e-5f); // the rest pose is kept under the clip's offsets
}

TEST_F(AnimatorTest, BlendTreesWeighTheirChildrenByTheParameters)
{
    auto c = std::make_shared<AnimatorController>();
    c->AddFloat("Move X");
    c->AddFloat("Move Y");
    c->AddFloat("Move");
    c->AddBone("Bone");
    int centre = c->AddClip(HoldClip("Idle", {0, 0, 0}));
    int right = c->AddClip(HoldClip("Right", {1, 0, 0}));
    int left = c->AddClip(HoldClip("Left", {-1, 0, 0}));
    int fwd = c->AddClip(HoldClip("Forward", {0, 0, 1}));
    int back = c->AddClip(HoldClip("Back", {0, 0, -1}));
    // The first state added, so the model starts in this tree. Its children are placed by their 2D
    // positions; the number in the middle is the threshold that the 1D tree uses.
    c->AddBlendTree2D(
        "Walk", "Move X", "Move Y",
        {{centre, 0, {0, 0}}, {right, 0, {1, 0}}, {left, 0, {-1, 0}}, {fwd, 0, {0, 1}}, {back, 0, {0, -1}}});
    // The children are listed from the high threshold to the low one, so the check at the end also
    // shows that the tree does not depend on them being given in rising order.
    int blend1D = c->AddBlendTree1D("Legs", "Move", {{fwd, 1.0f, {}}, {centre, 0.0f, {}}});
    (void)blend1D;

    struct Case {
        const char* name;
        Vector2 input;
        Vector3 offset; // expected bone offset from rest
    };
    // Puts the diagonal input on the unit circle, halfway between two children. Right and Forward
    // then get a weight of 0.5 each, not 0.707, and at 0.3 of the way out 0.15 each. Input beyond
    // the children, such as (0, -3), counts as full Back.
    const float d = std::sqrt(0.5f);
    const Case cases[] = {
        {"still", {0, 0}, {0, 0, 0}},
        {"full right", {1, 0}, {1, 0, 0}},
        {"half forward", {0, 0.5f}, {0, 0, 0.5f}},
        {"diagonal", {d, d}, {0.5f, 0, 0.5f}},
        {"back-left, 0.3 of the way out", {-0.3f * d, -0.3f * d}, {-0.15f, 0, -0.15f}},
        {"beyond the children", {0, -3}, {0, 0, -1}},
    };
    OneBoneModel m(c);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        m.animator->SetFloat("Move X", k.input.x);
        m.animator->SetFloat("Move Y", k.input.y);
        Step(1);
        // Takes away the rest position, which leaves only what the blended clips add.
        Vector3 got = m.bone->localPosition() - Vector3(0, 1, 0);
        EXPECT_NEAR(got.x, k.offset.x, 1e-4f);
        EXPECT_NEAR(got.z, k.offset.z, 1e-4f);
    }

    // Play changes the state directly, with no transition between the two trees. Move at 0.25 then
    // weighs Forward by 0.25 and Idle by 0.75.
    m.animator->Play("Legs");
    m.animator->SetFloat("Move", 0.25f);
    Step(1);
    EXPECT_NEAR(m.bone->localPosition().z, 0.25f, 1e-4f);
}

namespace {
// Writes its own calls into the list that the event log also uses, so one vector shows the order
// across components. In LateUpdate it compares the bone with the clip's offset to tell whether
// this frame's pose is already in place.
struct OrderProbe : Component {
    std::vector<std::string>* order = nullptr;
    Transform* bone = nullptr;
    void Update() override { order->push_back("update"); }
    void LateUpdate() override
    {
        order->push_back(bone->localPosition().x == 1.0f ? "late sees the pose" : "late sees an old pose");
    }
};
} // namespace

TEST_F(AnimatorTest, AnimatesAndDeliversEventsAfterUpdateAndBeforeLateUpdate)
{
    AnimationClip clip = HoldClip("Clip", {1, 0, 0}, 0.0f, 1.0f);
    // An event at time 0 fires in the first frame, so a single Step is enough to see the whole
    // order.
    clip.AddEvent(0.0f, "Start");
    std::vector<std::string> order;
    OneBoneModel m(OneClipController(std::move(clip)));
    m.log->order = &order;
    auto* probe = m.root->AddComponent<OrderProbe>();
    probe->order = &order;
    probe->bone = m.bone;
    Step(1);
    EXPECT_EQ(order, (std::vector<std::string>{"update", "event Start", "late sees the pose"}));
}

TEST_F(AnimatorTest, EventWithoutReceiverWarnsOnce)
{
    AnimationClip clip = HoldClip("Clip", {0, 0, 0}, 0.0f, 0.5f);
    clip.AddEvent(0.1f, "AttackCast");
    auto* root = GameObject::Create("Lonely");
    // The bone has to exist, or a missing-bone warning would add to the count below. What the
    // object lacks is an EventLog to receive the event.
    GameObject::Create("Bone", &root->transform());
    auto* a = root->AddComponent<Animator>();
    a->SetController(OneClipController(std::move(clip)));
    // Two seconds play the 0.5 s clip four times, so the event goes unheard four times for one
    // warning.
    Step(120);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("'AttackCast'"), std::string::npos);
}

TEST_F(AnimatorTest, MissingBoneWarnsAndTheOthersStillMove)
{
    auto c = std::make_shared<AnimatorController>();
    // The model has no "Tail", yet it keeps index 0 and "Bone" gets 1. The clip can go on writing
    // to both indices, and the write to the missing bone moves nothing.
    int tail = c->AddBone("Tail");
    int bone = c->AddBone("Bone");
    AnimationClip clip;
    clip.name = "Wag";
    clip.sample = [tail, bone](const ClipSample&, Pose& pose) {
        pose.Translate(tail, {1, 0, 0});
        pose.Translate(bone, {0, 0, 2});
    };
    c->AddState("Wag", c->AddClip(std::move(clip)));
    OneBoneModel m(c);
    Step(2);
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_EQ(m.animator->GetBone(tail), nullptr);
    EXPECT_EQ(m.bone->localPosition(), Vector3(0, 1, 2));
}

TEST_F(AnimatorTest, SwappingControllersKeepsTheBonesRestPose)
{
    OneBoneModel m(OneClipController(HoldClip("Lean", {1, 0, 0})));
    Step(3);
    ASSERT_EQ(m.bone->localPosition(), Vector3(1, 1, 0));
    // The bone stands at (1, 1, 0) when the new controller arrives, so the rest pose has to come
    // from before the first clip moved it, not from where the bone is now.
    m.animator->SetController(OneClipController(HoldClip("Duck", {0, 0, 1})));
    Step(1);
    EXPECT_EQ(m.bone->localPosition(), Vector3(0, 1, 1)); // not (1, 1, 1): the rest is still (0, 1, 0)
}
