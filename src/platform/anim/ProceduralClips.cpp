/*
 * Builds clips from sine waves and eased ramps. Each builder sets a name, length and loop flag,
 * then stores a sampling function that turns normalised time into moves, turns and scalings of
 * bone slots in a pose. Those functions hold copies of the bones and settings and keep no state
 * between samples, so a clip can be sampled in any order. Where the settings name an event, its
 * time is scaled by the clip's length.
 */
#include "platform/anim/ProceduralClips.h"

#include "platform/math/PortableMath.h"

#include <algorithm>
#include <cmath>

namespace platform::clips {

namespace {

constexpr float kTwoPi = 6.283185307179586f;
constexpr float kPi = 3.14159265358979f;

// Eases from 0 to 1 with zero slope at both ends, so phases start and stop softly: 0.25 gives
// 0.156. The clamp matters because the cubic turns back outside 0..1.
float Smooth(float t)
{
    t = Clamp01(t);
    return t * t * (3.0f - 2.0f * t);
}

// Local turn (degrees) that swings a limb hanging along -y so that its far end moves along the model-frame
// direction (right, forward) by `degrees`: forward needs a negative pitch, right a positive roll.
Vector3 SwingToward(const Vector2& dir, float degrees)
{
    return {-degrees * dir.y, 0.0f, degrees * dir.x};
}

} // namespace

AnimationClip Idle(std::string name, const BodyBones& b, const IdleSettings& s)
{
    AnimationClip clip;
    clip.name = std::move(name);
    clip.length = s.length;
    clip.loop = true;
    clip.sample = [b, s](const ClipSample& t, Pose& pose) {
        const float breath = 0.5f - 0.5f * pmath::Cos(kTwoPi * t.normalizedTime); // 0 at rest, 1 at the top
        pose.Translate(b.body, {0.0f, s.bob * breath, 0.0f});
        pose.ScaleBy(b.body, {1.0f + s.breath * breath, 1.0f, 1.0f + s.breath * breath});
        // Centred on the middle of the breath, so the default 2 degrees runs from -1 to +1 and the
        // loop starts at -1.
        pose.Rotate(b.head, Vector3(s.headNod * (breath - 0.5f), 0.0f, 0.0f));
        pose.Rotate(b.leftArm, Vector3(0.0f, 0.0f, -s.armSway * breath));
        pose.Rotate(b.rightArm, Vector3(0.0f, 0.0f, s.armSway * breath));
    };
    return clip;
}

AnimationClip Walk(std::string name, const BodyBones& b, const WalkSettings& s)
{
    AnimationClip clip;
    clip.name = std::move(name);
    clip.length = s.length;
    clip.loop = true;
    const Vector2 dir = Normalized(s.direction);
    clip.sample = [b, s, dir](const ClipSample& t, Pose& pose) {
        const float phase = kTwoPi * t.normalizedTime;
        const float swing = pmath::Sin(phase); // +1: left leg furthest along the stride
        pose.Rotate(b.leftLeg, SwingToward(dir, s.legSwing * swing));
        pose.Rotate(b.rightLeg, SwingToward(dir, -s.legSwing * swing));
        pose.Rotate(b.leftArm, SwingToward(dir, -s.armSwing * swing));
        pose.Rotate(b.rightArm, SwingToward(dir, s.armSwing * swing));
        // Highest as the legs pass each other, lowest at the foot plants.
        pose.Translate(b.body, {0.0f, s.bob * 0.5f * (1.0f + pmath::Cos(2.0f * phase)), 0.0f});
        // The signs are the reverse of SwingToward's, because what stands above a pivot moves the
        // opposite way from what hangs below it. The head's turn counters the lean.
        pose.Rotate(b.body, Vector3(s.lean * dir.y, 0.0f, -s.lean * dir.x));
        pose.Rotate(b.head, Vector3(-s.lean * dir.y, 0.0f, s.lean * dir.x));
    };
    if (!s.stepEvent.empty()) {
        // The legs are at full swing where the sine is +1 and -1, a quarter and three quarters
        // through the loop: 0.2 s and 0.6 s at the default length.
        clip.AddEvent(0.25f * s.length, s.stepEvent);
        clip.AddEvent(0.75f * s.length, s.stepEvent);
    }
    return clip;
}

AnimationClip Waddle(std::string name, const BodyBones& b, const WaddleSettings& s)
{
    AnimationClip clip;
    clip.name = std::move(name);
    clip.length = s.length;
    clip.loop = true;
    clip.sample = [b, s](const ClipSample& t, Pose& pose) {
        const float phase = kTwoPi * t.normalizedTime;
        const float rock = pmath::Sin(phase); // +1: leaning onto the right foot
        pose.Rotate(b.body, Vector3(0.0f, 0.0f, -s.roll * rock));
        pose.Translate(b.body, {0.0f, s.bob * 0.5f * (1.0f + pmath::Cos(2.0f * phase)), 0.0f});
        pose.Rotate(b.head, Vector3(0.0f, 0.0f, 0.5f * s.roll * rock));
        pose.Rotate(b.leftLeg, SwingToward({0.0f, 1.0f}, s.legSwing * rock));
        pose.Rotate(b.rightLeg, SwingToward({0.0f, 1.0f}, -s.legSwing * rock));
        // The max lets one leg rise at a time: the left while `rock` is positive, the right while
        // it is negative.
        pose.Translate(b.leftLeg, {0.0f, s.legLift * std::max(0.0f, rock), 0.0f});
        pose.Translate(b.rightLeg, {0.0f, s.legLift * std::max(0.0f, -rock), 0.0f});
    };
    if (!s.stepEvent.empty()) {
        // Each lift returns to zero where the sine crosses it, so the left foot lands at half the
        // loop and the right at its end.
        clip.AddEvent(0.5f * s.length, s.stepEvent);
        clip.AddEvent(s.length, s.stepEvent);
    }
    return clip;
}

AnimationClip Lunge(std::string name, const BodyBones& b, const LungeSettings& s)
{
    AnimationClip clip;
    clip.name = std::move(name);
    clip.length = s.length;
    clip.loop = false;
    const float windup = Clamp01(s.windup);
    // Clamping to `windup` or later keeps the three phases in order and gives std::clamp a lower
    // bound no greater than its upper one, which it requires.
    const float strikeEnd = std::clamp(s.strikeEnd, windup, 1.0f);
    clip.sample = [b, s, windup, strikeEnd](const ClipSample& t, Pose& pose) {
        const float u = t.normalizedTime;
        // Reach: 0 -> -0.3 (leaning back) in the wind-up, 1 at the end of the strike, back to 0.
        // Lift: arms rise to 1.5 x armRaise for the blow, come down to 0.5 x through it, then hang again.
        float reach, lift;
        if (u < windup) {
            float k = Smooth(windup > 0.0f ? u / windup : 1.0f);
            reach = -0.3f * k;
            lift = 1.5f * k;
        } else if (u < strikeEnd) {
            float k = strikeEnd > windup ? (u - windup) / (strikeEnd - windup) : 1.0f;
            k = 1.0f - (1.0f - k) * (1.0f - k); // fast out of the wind-up
            // Both curves meet their neighbours: k = 0 gives -0.3 and 1.5, where the wind-up
            // ended, and k = 1 gives 1 and 0.5, where the recovery starts. Halfway through the
            // strike the easing makes k 0.75, so reach is already 0.675.
            reach = -0.3f + 1.3f * k;
            lift = 1.5f - k;
        } else {
            float k = Smooth(strikeEnd < 1.0f ? (u - strikeEnd) / (1.0f - strikeEnd) : 1.0f);
            reach = 1.0f - k;
            lift = 0.5f * (1.0f - k);
        }
        pose.Translate(b.body, {0.0f, 0.0f, s.distance * reach});
        pose.Rotate(b.body, Vector3(s.pitch * reach, 0.0f, 0.0f));
        const Vector3 armTurn = SwingToward({0.0f, 1.0f}, s.armRaise * lift); // hands forward and up
        pose.Rotate(b.leftArm, armTurn);
        pose.Rotate(b.rightArm, armTurn);
        pose.Rotate(b.head, Vector3(-0.5f * s.pitch * reach, 0.0f, 0.0f));
    };
    if (!s.strikeEvent.empty())
        clip.AddEvent(Clamp01(s.strikeAt) * s.length, s.strikeEvent);
    return clip;
}

AnimationClip DeathTopple(std::string name, const BodyBones& b, const DeathSettings& s)
{
    AnimationClip clip;
    clip.name = std::move(name);
    clip.length = s.length;
    clip.loop = false;
    // An axis that normalises to zero falls back to +x, a forward topple, since a turn needs a
    // direction.
    const Vector3 axis = Normalized(s.axis) == Vector3(0.0f) ? Vec3Right() : Normalized(s.axis);
    // The lower limit keeps the division by `fallTime` finite.
    const float fallTime = std::clamp(s.fallTime, 0.01f, 1.0f);
    clip.sample = [b, s, axis, fallTime](const ClipSample& t, Pose& pose) {
        const float u = t.normalizedTime;
        float fall;
        if (u < fallTime) {
            float k = u / fallTime;
            fall = k * k; // gathers speed like a falling body
        } else {
            float k = fallTime < 1.0f ? (u - fallTime) / (1.0f - fallTime) : 1.0f;
            // The sine is zero at both ends, so the bounce starts from a full fall and settles
            // there. Halfway, fall is 1 - 0.08 * 0.5 = 0.96, or 86.4 of the default 90 degrees.
            fall = 1.0f - 0.08f * pmath::Sin(k * kPi) * (1.0f - k); // one small bounce, then still
        }
        pose.Rotate(b.body, AngleAxis(s.angle * fall, axis));
        pose.Translate(b.body, {0.0f, -s.drop * fall, 0.0f});
        pose.Rotate(b.leftArm, Vector3(0.0f, 0.0f, -40.0f * fall));
        pose.Rotate(b.rightArm, Vector3(0.0f, 0.0f, 40.0f * fall));
        pose.Rotate(b.head, Vector3(-15.0f * fall, 0.0f, 0.0f));
    };
    if (!s.event.empty())
        clip.AddEvent(Clamp01(s.eventAt) * s.length, s.event);
    return clip;
}

AnimationClip Oscillate(std::string name, int bone, const Vector3& eulerAmplitude, float length, float cycles,
                        const Vector3& moveAmplitude, float phase)
{
    AnimationClip clip;
    clip.name = std::move(name);
    clip.length = length;
    clip.loop = true;
    clip.sample = [=](const ClipSample& t, Pose& pose) {
        // A whole number of `cycles` makes the end of the loop meet its start; 1.5 cycles at phase
        // 0.25 would jump from -1 back to 1.
        const float k = pmath::Sin(kTwoPi * (cycles * t.normalizedTime + phase));
        pose.Rotate(bone, eulerAmplitude * k);
        pose.Translate(bone, moveAmplitude * k);
    };
    return clip;
}

} // namespace platform::clips
