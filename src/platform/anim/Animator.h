#pragma once
// The animation folder: Animator plays an AnimatorController's procedural clips on named child transforms
// ("bones"), with parameters, transitions, cross-fades, blend trees and animation events; RigBuilder and
// its layers of constraints adjust the pose afterwards. Both run in the engine's Animation phase (after
// tweens, before LateUpdate). This folder owns no rendering, physics or game rules.
//
//   auto* anim = model->AddComponent<platform::Animator>();
//   anim->SetController(controller);        // shared, read-only; bones bind by name on the first frame
//   anim->SetBool("Move", true);            // transitions are tried in the Animation phase of this frame

#include "platform/anim/AnimatorController.h"
#include "platform/anim/TransformRef.h"
#include "platform/core/Component.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class AnimationSystem;

/// Implemented by components that take animation events: the Animator calls it on every component of its
/// own object, in component order, for each event that playback passes.
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    /// Handles the event named `name` (an AnimationEvent's functionName); returns true when the name is one
    /// this component answers to. An event no component answers to is logged once per animator.
    virtual bool OnAnimationEvent(std::string_view name) = 0;
};

/// Plays a controller on this object's bones. Each frame, in the Animation phase: the playing state (and
/// the one fading out during a cross-fade) advances and queues the events it passed; one transition may be
/// taken (parameters as set by this frame's Update); the pose is written to the bones. Events are
/// delivered once every animator has advanced. Turning the component off (or deactivating its object)
/// freezes the pose and the playhead and fires no events; parameters keep their values throughout.
class Animator final : public Component {
public:
    float speed = 1.0f;           ///< [Limit: >= 0] multiplies playback and cross-fade speed
    bool useUnscaledTime = false; ///< advance on unscaled time (plays while the time scale is 0)

    /// Plays `controller` from its default state; parameters reset to their defaults. Bones bind by name
    /// on the next frame (or at Rebind); a bone the previous controller moved keeps its rest pose. Null
    /// stops animating and leaves the pose as it is.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* controller() const { return _controller.get(); }

    // Parameters by name. An unknown name (or one of another type) logs a warning once per name and does
    // nothing; getters then return false / 0.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const; ///< also reads whether a trigger is set
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetTrigger(std::string_view name); ///< set until a transition that waits for it is taken
    void ResetTrigger(std::string_view name);
    bool HasParameter(std::string_view name) const;

    /// Binds bone slot `slot` to `bone` instead of the one found by name; its rest pose is taken now.
    void BindBone(int slot, Transform* bone);
    /// Finds every bone by name again (depth first under this object, itself included, inactive ones
    /// too) and takes their current local poses as the rest pose.
    void Rebind();
    /// The transform bound to bone slot `slot`, or null (not bound yet, not found, or destroyed).
    Transform* GetBone(int slot) const;

    /// Jumps to `state` at `normalizedTime` with no cross-fade; an unknown name warns once and does nothing.
    void Play(std::string_view state, float normalizedTime = 0.0f);
    /// Cross-fades to `state` over `duration` seconds, starting it at `normalizedTime` (before the bones
    /// are bound, on the first frame, it switches at once).
    void CrossFade(std::string_view state, float duration, float normalizedTime = 0.0f);

    /// Index of the state playing (the destination while cross-fading), or -1 with no controller.
    int CurrentState() const { return _current.state; }
    /// Name of the state playing, or "" with no controller.
    const std::string& CurrentStateName() const;
    bool IsInState(std::string_view state) const { return CurrentStateName() == state; }
    /// Normalised time of the state playing, not wrapped: 2.25 is a quarter into its third loop.
    float CurrentNormalizedTime() const { return static_cast<float>(_current.time); }
    bool IsInTransition() const { return _source != SourceKind::None; }

private:
    friend class AnimationSystem;

    struct Playback {
        int state = -1;
        double time = 0.0;   ///< normalised, unwrapped
        bool entered = true; ///< no time has passed since it began: an event at its start time is still due
    };
    enum class SourceKind : uint8_t { None, State, Frozen };

    void Awake() override;
    void OnDestroy() override;

    /// Advances by `dt` seconds of the animator's clock, queues passed events, takes a transition and
    /// writes the pose.
    void Advance(float dt);
    /// Delivers one event the last Advance queued.
    void DeliverEvent(int clip, int eventIndex);

    void BindBones();
    void AdvancePlayback(Playback& pb, float dt, bool fireEvents);
    void TryTransitions(double previousTime);
    bool ConditionsHold(const AnimatorTransition& t) const;
    bool ExitTimePassed(const AnimatorTransition& t, double previousTime) const;
    void StartTransition(int to, float duration, float offset);
    void ComputeWeights(const AnimatorState& st); ///< into _weights
    float StateLength(const AnimatorState& st);   ///< seconds, after ComputeWeights
    int EventClip(const AnimatorState& st) const; ///< after ComputeWeights
    void SampleClip(int clip, double time, std::vector<BonePose>& out);
    void EvaluateState(const Playback& pb, std::vector<BonePose>& out);
    void EvaluateOutput(std::vector<BonePose>& out);
    void ApplyPose();

    int Find(std::string_view name, AnimatorParameterType type, bool acceptTrigger) const;
    void WarnOnce(std::string_view what, std::string_view name) const;

    std::shared_ptr<const AnimatorController> _controller;
    std::vector<float> _values;
    Playback _current, _sourcePlayback;
    SourceKind _source = SourceKind::None;
    float _blendElapsed = 0.0f;
    float _blendDuration = 0.0f;

    std::vector<TransformRef> _bones;
    std::vector<uint8_t> _boneExplicit;
    std::vector<BonePose> _rest, _out, _poseCurrent, _poseSource, _scratch, _frozen;
    std::vector<Transform*> _oldBones; ///< bones of the previous controller, to keep their rest pose
    std::vector<BonePose> _oldRest;
    std::vector<float> _weights;
    std::vector<uint8_t> _eventWarned;
    mutable std::vector<std::string> _warnedNames;
    bool _bonesBound = false;
    AnimationSystem* _system = nullptr; ///< set while registered
};

} // namespace platform
