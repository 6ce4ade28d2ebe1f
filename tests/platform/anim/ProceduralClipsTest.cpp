/*
 * Samples the procedural clips straight into arrays of bone poses and compares the results, with
 * no scene or Animator involved. Sample runs a clip on a copy of one fixed rest pose, and
 * Difference and Finite judge what comes back. The checks cover how clips join and start, which
 * way the feet swing, when events are due and how Pose::Rotate combines turns.
 */
#include "platform/anim/ProceduralClips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace platform;

namespace {

// These indices refer to the entries of RestPose(), so the two have to change together.
const clips::BodyBones kBones{0, 1, 2, 3, 4, 5};

// Rest pose of a small biped: body at hip height, head on top, limbs hanging from their pivots.
std::vector<BonePose> RestPose()
{
    std::vector<BonePose> rest(6);
    rest[0].position = {0, 1, 0};
    rest[1].position = {0, 0.8f, 0};
    rest[2].position = {-0.2f, 0, 0};
    rest[3].position = {0.2f, 0, 0};
    rest[4].position = {-0.4f, 0.6f, 0};
    rest[5].position = {0.4f, 0.6f, 0};
    return rest;
}

// Returns the pose at a fraction of the clip: 0.25 of a 0.8 s clip is sampled at 0.2 s. The output
// starts as a copy of the rest pose, so bones that the clip leaves alone compare as unmoved.
std::vector<BonePose> Sample(const AnimationClip& clip, float normalizedTime)
{
    const std::vector<BonePose> rest = RestPose();
    std::vector<BonePose> out = rest;
    Pose pose(out, rest);
    ClipSample s;
    s.normalizedTime = normalizedTime;
    s.length = clip.length;
    s.time = normalizedTime * clip.length;
    clip.sample(s, pose);
    return out;
}

// The largest change of any bone in position, rotation or scale. Angles are turned into radians so
// that one small tolerance suits all three. Both poses need the same number of bones, as b is
// indexed by the size of a.
float Difference(const std::vector<BonePose>& a, const std::vector<BonePose>& b)
{
    float d = 0.0f;
    for (size_t i = 0; i < a.size(); ++i) {
        d = std::max(d, Distance(a[i].position, b[i].position));
        d = std::max(d, Angle(a[i].rotation, b[i].rotation) * Deg2Rad);
        d = std::max(d, Distance(a[i].scale, b[i].scale));
    }
    return d;
}

// Needed next to Difference, which would hide a NaN: std::max(d, NaN) returns d, so a broken pose
// could pass as unchanged.
bool Finite(const std::vector<BonePose>& p)
{
    for (const BonePose& b : p)
        for (float v : {b.position.x, b.position.y, b.position.z, b.rotation.w, b.rotation.x, b.rotation.y,
                        b.rotation.z, b.scale.x, b.scale.y, b.scale.z})
            if (!std::isfinite(v))
                return false;
    return true;
}

} // namespace

TEST(ProceduralClips, LoopsJoinSeamlesslyAndOneShotsStartAtRest)
{
    struct Case {
        const char* name;
        AnimationClip clip;
        bool endsAtRest; // one-shots that recover
    };
    const Case cases[] = {
        {"idle", clips::Idle("Idle", kBones), true},
        {"walk forward", clips::Walk("Walk", kBones), true},
        {"walk right", clips::Walk("WalkRight", kBones, {.direction = {1, 0}}), true},
        {"waddle", clips::Waddle("Waddle", kBones), true},
        {"oscillate", clips::Oscillate("Sway", 0, {0, 0, 10}, 1.0f, 2.0f, {0, 0.1f, 0}), true},
        {"lunge", clips::Lunge("Attack", kBones), true},
        {"death", clips::DeathTopple("Death", kBones), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = Sample(c.clip, 0.0f);
        // Loops must meet their own start, and one-shots that recover must return to it. Death
        // does neither, as it ends lying down.
        if (c.clip.loop || c.endsAtRest) {
            EXPECT_LT(Difference(start, Sample(c.clip, 1.0f)), 1e-4f);
        }
        // Loops are not held to this, as they may begin in the middle of a movement.
        if (!c.clip.loop) {
            EXPECT_LT(Difference(start, RestPose()), 1e-5f);
        }
        // Catches a clip that writes nothing, which would pass every other check here. The 21
        // samples include both ends.
        float moved = 0.0f;
        for (int i = 0; i <= 20; ++i) {
            const auto p = Sample(c.clip, static_cast<float>(i) / 20.0f);
            ASSERT_TRUE(Finite(p)) << "at " << i / 20.0f;
            moved = std::max(moved, Difference(p, RestPose()));
        }
        EXPECT_GT(moved, 0.01f);
    }
}

TEST(ProceduralClips, WalkSwingsTheFeetAlongTheStrideDirection)
{
    struct Case {
        const char* name;
        Vector2 direction; // (right, forward)
    };
    const Case cases[] = {{"forward", {0, 1}}, {"right", {1, 0}}, {"back-left", {-0.6f, -0.8f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = Sample(clips::Walk("Walk", kBones, {.direction = c.direction}), 0.25f);
        // A quarter into the stride the left foot is furthest along the stride, the right one behind.
        const Vector3 left = p[2].rotation * Vector3(0, -1, 0);
        const Vector3 right = p[3].rotation * Vector3(0, -1, 0);
        // A direction is (right, forward), so its y becomes z in space. All three have length 1,
        // which makes the dot product the sine of the leg's swing: 0.4 asks for about 24 degrees.
        const Vector3 along(c.direction.x, 0, c.direction.y);
        EXPECT_GT(glm::dot(left, along), 0.4f);
        EXPECT_LT(glm::dot(right, along), -0.4f);
    }
}

TEST(ProceduralClips, DeathToppleStaysDownAndEventsSitOnTheirTimes)
{
    const AnimationClip death =
        clips::DeathTopple("Death", kBones, {.angle = 90, .event = "Explosion", .eventAt = 0.5f});
    const auto end = Sample(death, 1.0f);
    EXPECT_NEAR(Angle(end[0].rotation, RestPose()[0].rotation), 90.0f, 0.01f);
    ASSERT_EQ(death.events.size(), 1u);
    // eventAt is a fraction of the clip, while the stored event time is in seconds.
    EXPECT_FLOAT_EQ(death.events[0].time, 0.5f * death.length);

    const AnimationClip walk = clips::Walk("Walk", kBones, {.length = 0.8f, .stepEvent = "OnStep"});
    ASSERT_EQ(walk.events.size(), 2u);
    // The steps come at a quarter and three quarters of the clip: 0.2 and 0.6 s of 0.8 s.
    EXPECT_FLOAT_EQ(walk.events[0].time, 0.2f);
    EXPECT_FLOAT_EQ(walk.events[1].time, 0.6f);
}

namespace {

// Clips turn bones by Euler angles through Pose::Rotate, which skips the axes at 0: it must still be
// exactly Euler's rotation (z, then x, then y) applied after the bone's own.
TEST(ProceduralClips, PoseRotateByEulerMatchesEuler)
{
    // Covers no turn, single axes, pairs and all three together, as well as negative zero and
    // angles of a full turn or more.
    const Vector3 cases[] = {{0, 0, 0},  {0, 0, 10},   {35, 0, 0},    {0, -70, 0},
                             {20, 0, 5}, {0, 40, -15}, {-30, 60, 0},  {12, -150, 33},
                             {90, 0, 0}, {0, 180, 0},  {-0.0f, 0, 0}, {359, 1, -720}};
    // Starts from a turned bone, because with an identity start a product in the wrong order would
    // give the same result.
    const Quaternion start = Euler(5, 25, -10);
    for (const Vector3& e : cases) {
        std::vector<BonePose> bones(1), rest(1);
        bones[0].rotation = start;
        Pose pose(bones, rest);
        pose.Rotate(0, e);
        const Quaternion want = start * Euler(e);
        // Same or opposite quaternion: both are the same rotation.
        EXPECT_NEAR(std::abs(glm::dot(bones[0].rotation, want)), 1.0f, 1e-6f)
            << e.x << ", " << e.y << ", " << e.z;
    }
}

} // namespace
