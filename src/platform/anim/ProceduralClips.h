#pragma once
// Ready-made procedural clips for models built from primitives: idle breathing, a walk cycle (any direction,
// for 2D blend trees), a waddle, an attack lunge, a death topple and a plain oscillation. Each takes the
// controller's bone slots (-1 for a part the model lacks) and settings with defaults; angles are degrees,
// distances units. Bones are assumed built facing +z, legs and arms hanging along -y from their pivots.

#include "platform/anim/AnimationClip.h"

#include <string>

namespace platform::clips {

/// Bone slots of a simple body; any may be -1.
struct BodyBones {
    int body = -1; ///< the torso (or the whole model under the animated root)
    int head = -1;
    int leftLeg = -1;
    int rightLeg = -1;
    int leftArm = -1;
    int rightArm = -1;
};

struct IdleSettings {
    float length = 2.0f;  ///< [Units: s] one breath
    float bob = 0.02f;    ///< [Units: units] body rise at the top of a breath
    float breath = 0.03f; ///< chest swell as a fraction of the body's scale
    float headNod = 2.0f; ///< [Units: degrees]
    float armSway = 3.0f; ///< [Units: degrees] arms drift out and back
};
/// Looping breathing: the body rises and swells, the head nods, the arms drift.
AnimationClip Idle(std::string name, const BodyBones& bones, const IdleSettings& s = {});

struct WalkSettings {
    float length = 0.8f;           ///< [Units: s] one full stride (two steps)
    Vector2 direction{0.0f, 1.0f}; ///< stride direction in the model's frame: (right, forward), unit length
    float legSwing = 30.0f;        ///< [Units: degrees] each way
    float armSwing = 25.0f;        ///< [Units: degrees] each way, against the legs
    float bob = 0.05f;             ///< [Units: units] body rise as the legs pass
    float lean = 5.0f;             ///< [Units: degrees] body lean into the stride direction
    std::string stepEvent{};       ///< if set, an event of this name at each foot plant (twice a stride)
};
/// Looping walk: legs swing along the stride direction, arms against them, the body bobs twice a stride.
AnimationClip Walk(std::string name, const BodyBones& bones, const WalkSettings& s = {});

struct WaddleSettings {
    float length = 0.7f;     ///< [Units: s] one rock left and right
    float roll = 8.0f;       ///< [Units: degrees] body rock each way
    float bob = 0.04f;       ///< [Units: units]
    float legSwing = 20.0f;  ///< [Units: degrees]
    float legLift = 0.05f;   ///< [Units: units] the unweighted foot rises
    std::string stepEvent{}; ///< if set, an event of this name each time a foot comes down
};
/// Looping waddle: the body rocks from side to side, lifting the unweighted leg.
AnimationClip Waddle(std::string name, const BodyBones& bones, const WaddleSettings& s = {});

struct LungeSettings {
    float length = 0.9f;       ///< [Units: s]
    float windup = 0.35f;      ///< [Limit: 0..1] normalised end of the lean back
    float strikeEnd = 0.5f;    ///< [Limit: windup..1] normalised end of the lunge; recovery follows
    float distance = 0.3f;     ///< [Units: units] forward reach of the body at the strike
    float pitch = 20.0f;       ///< [Units: degrees] forward tilt at the strike
    float armRaise = 70.0f;    ///< [Units: degrees] arms lift in the wind-up and slam through the strike
    std::string strikeEvent{}; ///< if set, an event of this name at `strikeAt`
    float strikeAt = 0.45f;    ///< [Limit: 0..1] normalised time of the strike event
};
/// One-shot attack: lean back, lunge forward, recover to the rest pose.
AnimationClip Lunge(std::string name, const BodyBones& bones, const LungeSettings& s = {});

struct DeathSettings {
    float length = 1.0f;            ///< [Units: s]
    float angle = 90.0f;            ///< [Units: degrees] how far the body falls
    Vector3 axis{1.0f, 0.0f, 0.0f}; ///< local axis it falls about: +x topples forward, +z to the left
    float fallTime = 0.6f;          ///< [Limit: 0..1] normalised time it hits the ground
    float drop = 0.0f;              ///< [Units: units] how far the body sinks as it falls
    std::string event{};            ///< if set, an event of this name at `eventAt`
    float eventAt = 0.6f;           ///< [Limit: 0..1] normalised time of that event
};
/// One-shot death: the body topples with growing speed, bounces a little and stays down.
AnimationClip DeathTopple(std::string name, const BodyBones& bones, const DeathSettings& s = {});

/// Looping sine swing of one bone: `eulerAmplitude` degrees and `moveAmplitude` units at the peaks,
/// `cycles` full swings per loop, starting at `phase` (fraction of a cycle).
AnimationClip Oscillate(std::string name, int bone, const Vector3& eulerAmplitude, float length,
                        float cycles = 1.0f, const Vector3& moveAmplitude = Vector3(0.0f),
                        float phase = 0.0f);

} // namespace platform::clips
