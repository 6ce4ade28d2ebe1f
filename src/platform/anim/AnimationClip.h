#pragma once
// Procedural animation clips: a clip is a function of its playback time that writes the local pose of the
// animator's bones (named child transforms of models built from primitives), plus named events at clip
// times. ProceduralClips.h has ready-made clips; content code may write its own ClipFunction.

#include "platform/math/Rotation.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace platform {

class Animator;

/// One bone's local pose, relative to its parent.
struct BonePose {
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 scale{1.0f};
};

/// The pose a clip writes: one entry per bone slot of the controller, starting at the rest pose (the bones'
/// local pose when the animator bound them). Bone index -1 means "not in this model": writes to it do
/// nothing, so a clip built for a biped also plays on a model without arms.
class Pose {
public:
    Pose(std::span<BonePose> bones, std::span<const BonePose> rest) : _bones(bones), _rest(rest) {}

    int BoneCount() const { return static_cast<int>(_bones.size()); }
    /// The bone's pose as bound; `bone` in [0, BoneCount()).
    const BonePose& Rest(int bone) const;
    /// The bone's pose being written; `bone` in [0, BoneCount()).
    BonePose& Bone(int bone);

    /// Moves the bone by `delta` in its parent's space (units).
    void Translate(int bone, const Vector3& delta);
    /// Turns the bone about its own axes by Euler degrees (z, then x, then y), on top of its pose so far.
    void Rotate(int bone, const Vector3& eulerDegrees);
    /// Turns the bone by `q` about its own axes, on top of its pose so far.
    void Rotate(int bone, const Quaternion& q);
    /// Multiplies the bone's scale per axis.
    void ScaleBy(int bone, const Vector3& factor);
    void SetLocalPosition(int bone, const Vector3& p);
    void SetLocalRotation(int bone, const Quaternion& q);

private:
    bool Valid(int bone) const;
    std::span<BonePose> _bones;
    std::span<const BonePose> _rest;
};

/// Where in a clip the animator samples it.
struct ClipSample {
    /// [Limit: 0..1] within the current loop; held at 1 past the end of a clip that does not loop
    float normalizedTime = 0.0f;
    float time = 0.0f;                  ///< [Units: s] normalizedTime * length
    float length = 1.0f;                ///< [Units: s] the clip's length
    int loop = 0;                       ///< completed loops (0 during the first play)
    const Animator* animator = nullptr; ///< the animator playing the clip, to read its parameters
};

/// Writes a pose for a sample. Called every frame the clip plays (and once per blend-tree child), so it must
/// not allocate; it should only write the pose.
using ClipFunction = std::function<void(const ClipSample& sample, Pose& pose)>;

/// A named event at a time of a clip: the animator calls OnAnimationEvent(functionName) on its object's
/// components each time playback passes `time` (once per loop for looping clips).
struct AnimationEvent {
    float time = 0.0f; ///< [Units: s] [Limit: 0..clip length]
    std::string functionName{};
};

/// A clip: length, loop flag, the pose function and its events.
struct AnimationClip {
    std::string name{};
    float length = 1.0f;   ///< [Units: s] [Limit: > 0]
    bool loop = true;      ///< false: holds its last pose once it reaches the end
    ClipFunction sample{}; ///< may be empty: the bones keep their rest pose
    std::vector<AnimationEvent> events{};

    /// Adds an event at `time` seconds; returns the clip for chaining.
    AnimationClip& AddEvent(float time, std::string functionName)
    {
        events.push_back({time, std::move(functionName)});
        return *this;
    }
};

} // namespace platform
