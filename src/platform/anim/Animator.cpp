/*
 * Plays a controller's states on a set of bone transforms: Advance moves the playheads, queues the
 * events they pass, tries transitions, evaluates a pose and writes it out. Poses are vectors
 * indexed by bone slot, and BindBones gives them one common length, so it has to run before a pose
 * is evaluated. Parameters live in _values as floats, which conditions and blend trees read by
 * index. _weights is a single scratch array that holds only the result of the latest
 * ComputeWeights. During a cross-fade the outgoing side is either a playback that still runs or a
 * frozen pose. Events go to AnimationSystem's queue and come back through DeliverEvent.
 */
#include "platform/anim/Animator.h"

#include "platform/anim/AnimationSystem.h"
#include "platform/core/Assert.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/math/PortableMath.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// A frame that passes more loops than this (a very short clip at a very low frame rate) fires each event
// this many times at most; the rest of the loops are skipped rather than flooding the game.
constexpr int kMaxLoopsPerFrame = 16;

// CurrentStateName returns a reference, so its empty result needs a string that outlives the call.
const std::string kEmpty;

// Tests a transform before its children and finishes one child's subtree before the next, so with
// duplicate names the first in that order wins.
Transform* FindDescendant(Transform& t, std::string_view name)
{
    if (t.gameObject().name() == name)
        return &t;
    for (Transform* c : t.children())
        if (Transform* found = FindDescendant(*c, name))
            return found;
    return nullptr;
}

BonePose LocalPose(const Transform& t)
{
    return {t.localPosition(), t.localRotation(), t.localScale()};
}

// `from` and `to` need at least out.size() elements. `out` may be the same vector as `from`, as
// when a frozen pose is evaluated into itself: each field is read before it is overwritten and not
// read again.
void Blend(const std::vector<BonePose>& from, const std::vector<BonePose>& to, float t,
           std::vector<BonePose>& out)
{
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].position = Lerp(from[i].position, to[i].position, t);
        out[i].rotation = Lerp(from[i].rotation, to[i].rotation, t);
        out[i].scale = Lerp(from[i].scale, to[i].scale, t);
    }
}

} // namespace

// ---- set-up ----------------------------------------------------------------------------------------

void Animator::Awake()
{
    _system = &AnimationSystem::Get();
    _system->Add(this);
}

void Animator::OnDestroy()
{
    // The pointer is null when Awake has not registered this animator, and then there is nothing
    // to remove.
    if (_system)
        _system->Remove(this);
    _system = nullptr;
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller)
{
    _controller = std::move(controller);
    _values.clear();
    _source = SourceKind::None;
    _current = {};
    _oldBones.clear();
    _oldRest.clear();
    // The transforms may still hold an animated pose, so their rest poses are saved, paired with
    // the transform pointers, before the slots are cleared. BindBones matches them by pointer,
    // since the new controller may give the same bone another slot.
    if (_bonesBound) {
        for (size_t i = 0; i < _bones.size(); ++i) {
            if (Transform* t = _bones[i].Get()) {
                _oldBones.push_back(t);
                _oldRest.push_back(_rest[i]);
            }
        }
    }
    _bonesBound = false;
    _bones.clear();
    _boneExplicit.clear();
    if (!_controller)
        return;
    const AnimatorController& c = *_controller;
    for (const AnimatorParameter& p : c.parameters())
        _values.push_back(p.defaultValue);
    _bones.resize(c.bones().size());
    // Explicit bindings do not survive a change of controller, so BindBone has to be called after
    // SetController.
    _boneExplicit.assign(c.bones().size(), 0);
    // A controller without states leaves -1 here, which makes Advance return before it indexes the
    // state list.
    _current.state = c.states().empty() ? -1 : c.defaultState();
    _eventWarned.assign(static_cast<size_t>(c.EventCount()), 0);
    // Sized once for the largest blend tree, so that ComputeWeights can fill it for whichever
    // state plays without resizing.
    _weights.assign(static_cast<size_t>(c.MaxBlendChildren()), 0.0f);
    for (const AnimatorTransition& t : c.transitions())
        if (t.conditions.empty() && !t.hasExitTime)
            Log::Warning("animator on '{}': a transition into '{}' has neither a condition nor an exit time "
                         "and is ignored",
                         gameObject().name(), c.states()[static_cast<size_t>(t.to)].name);
}

void Animator::BindBones()
{
    _bonesBound = true;
    if (!_controller)
        return;
    const auto& names = _controller->bones();
    const size_t n = names.size();
    _rest.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // A slot set through BindBone is left alone even if it was set to null, which keeps it
        // unbound instead of searching by name.
        if (!_boneExplicit[i]) {
            Transform* t = FindDescendant(transform(), names[i]);
            if (!t)
                Log::Warning("animator on '{}': no bone named '{}' under it; that slot does not move",
                             gameObject().name(), names[i]);
            _bones[i] = t;
        }
        Transform* t = _bones[i].Get();
        // A slot without a transform still gets a default pose, so that slot numbers stay aligned
        // across the pose vectors and clips can write to it harmlessly.
        _rest[i] = t ? LocalPose(*t) : BonePose{};
        // A bone carried over from the previous controller may be in mid-animation now. Its saved
        // rest pose replaces the one just read, or the animated offset would become part of the
        // new rest.
        for (size_t k = 0; t && k < _oldBones.size(); ++k)
            if (_oldBones[k] == t)
                _rest[i] = _oldRest[k];
    }
    _oldBones.clear();
    _oldRest.clear();
    // These copies mainly set the length: sampling and blending index the buffers by slot without
    // a bounds check.
    _out = _rest;
    _poseCurrent = _rest;
    _poseSource = _rest;
    _scratch = _rest;
    _frozen = _rest;
}

void Animator::BindBone(int slot, Transform* bone)
{
    FP_ASSERT(_controller && slot >= 0 && slot < static_cast<int>(_bones.size()),
              "BindBone needs a controller with that bone slot");
    if (!_controller || slot < 0 || slot >= static_cast<int>(_bones.size()))
        return;
    auto i = static_cast<size_t>(slot);
    _bones[i] = bone;
    _boneExplicit[i] = 1;
    // Once bones are bound, the rest pose is taken here. Before that only the transform and its
    // flag are stored, and BindBones reads the pose when it runs.
    if (_bonesBound) {
        BonePose rest = bone ? LocalPose(*bone) : BonePose{};
        _rest[i] = rest;
        _out[i] = rest;
    }
}

void Animator::Rebind()
{
    if (_controller)
        BindBones();
}

Transform* Animator::GetBone(int slot) const
{
    if (slot < 0 || slot >= static_cast<int>(_bones.size()))
        return nullptr;
    return _bones[static_cast<size_t>(slot)].Get();
}

// ---- parameters ------------------------------------------------------------------------------------

void Animator::WarnOnce(std::string_view what, std::string_view name) const
{
    for (const std::string& w : _warnedNames)
        if (w == name)
            return;
    _warnedNames.emplace_back(name);
    Log::Warning("animator on '{}': no {} named '{}'", gameObject().name(), what, name);
}

// Returns -1 both for an unknown name and for a parameter of another type, so callers treat the
// two alike. `acceptTrigger` lets GetBool read a trigger, while SetBool still refuses one.
int Animator::Find(std::string_view name, AnimatorParameterType type, bool acceptTrigger) const
{
    if (!_controller)
        return -1;
    int i = _controller->FindParameter(name);
    if (i < 0)
        return -1;
    AnimatorParameterType t = _controller->parameters()[static_cast<size_t>(i)].type;
    if (t == type || (acceptTrigger && t == AnimatorParameterType::Trigger))
        return i;
    return -1;
}

void Animator::SetBool(std::string_view name, bool value)
{
    int i = Find(name, AnimatorParameterType::Bool, false);
    if (i < 0)
        return WarnOnce("bool parameter", name);
    _values[static_cast<size_t>(i)] = value ? 1.0f : 0.0f;
}

bool Animator::GetBool(std::string_view name) const
{
    int i = Find(name, AnimatorParameterType::Bool, true);
    if (i < 0) {
        WarnOnce("bool parameter", name);
        return false;
    }
    return _values[static_cast<size_t>(i)] != 0.0f;
}

void Animator::SetFloat(std::string_view name, float value)
{
    int i = Find(name, AnimatorParameterType::Float, false);
    if (i < 0)
        return WarnOnce("float parameter", name);
    _values[static_cast<size_t>(i)] = value;
}

float Animator::GetFloat(std::string_view name) const
{
    int i = Find(name, AnimatorParameterType::Float, false);
    if (i < 0) {
        WarnOnce("float parameter", name);
        return 0.0f;
    }
    return _values[static_cast<size_t>(i)];
}

void Animator::SetTrigger(std::string_view name)
{
    int i = Find(name, AnimatorParameterType::Trigger, false);
    if (i < 0)
        return WarnOnce("trigger parameter", name);
    _values[static_cast<size_t>(i)] = 1.0f;
}

void Animator::ResetTrigger(std::string_view name)
{
    int i = Find(name, AnimatorParameterType::Trigger, false);
    if (i < 0)
        return WarnOnce("trigger parameter", name);
    _values[static_cast<size_t>(i)] = 0.0f;
}

bool Animator::HasParameter(std::string_view name) const
{
    return _controller && _controller->FindParameter(name) >= 0;
}

// ---- states ----------------------------------------------------------------------------------------

const std::string& Animator::CurrentStateName() const
{
    if (!_controller || _current.state < 0)
        return kEmpty;
    return _controller->states()[static_cast<size_t>(_current.state)].name;
}

void Animator::Play(std::string_view state, float normalizedTime)
{
    int s = _controller ? _controller->FindState(state) : -1;
    if (s < 0)
        return WarnOnce("state", state);
    // Dropping the source ends a running cross-fade, so the next frame shows the new state alone.
    // The playback starts as entered, which keeps an event exactly at the start time due.
    _source = SourceKind::None;
    _current = {s, std::max(0.0f, normalizedTime), true};
}

void Animator::CrossFade(std::string_view state, float duration, float normalizedTime)
{
    int s = _controller ? _controller->FindState(state) : -1;
    if (s < 0)
        return WarnOnce("state", state);
    StartTransition(s, std::max(0.0f, duration), std::max(0.0f, normalizedTime));
}

// Picks what to fade out of. With no fade running, the current playback is copied and keeps
// advancing; during a fade, the blended output is evaluated into _frozen, which has to happen
// before _current and the blend timer are overwritten. Unbound bones have no pose buffers to
// blend, so the switch is then immediate.
void Animator::StartTransition(int to, float duration, float offset)
{
    if (duration <= 0.0f || !_bonesBound) {
        _source = SourceKind::None;
    } else if (_source == SourceKind::None) {
        _source = SourceKind::State;
        _sourcePlayback = _current;
    } else {
        // Interrupting a cross-fade: fade out of the pose as it stands now, frozen.
        EvaluateOutput(_frozen);
        _source = SourceKind::Frozen;
    }
    _blendElapsed = 0.0f;
    _blendDuration = duration;
    _current = {to, offset, true};
}

// Conditions are combined with a logical and, and an empty list holds. Bools and triggers are
// stored as 0 or 1, hence the comparison with zero.
bool Animator::ConditionsHold(const AnimatorTransition& t) const
{
    for (const AnimatorCondition& c : t.conditions) {
        float v = _values[static_cast<size_t>(c.parameter)];
        bool ok = false;
        switch (c.mode) {
        case AnimatorConditionMode::If:
            ok = v != 0.0f;
            break;
        case AnimatorConditionMode::IfNot:
            ok = v == 0.0f;
            break;
        case AnimatorConditionMode::Greater:
            ok = v > c.threshold;
            break;
        case AnimatorConditionMode::Less:
            ok = v < c.threshold;
            break;
        }
        if (!ok)
            return false;
    }
    return true;
}

bool Animator::ExitTimePassed(const AnimatorTransition& t, double previousTime) const
{
    // Due at exitTime, exitTime + 1, exitTime + 2, ...: passed when one of those lies in
    // (previous, now], or [previous, now] in the first frame of the state.
    double now = _current.time - t.exitTime;
    double before = previousTime - t.exitTime;
    if (now < 0.0)
        return false;
    if (before < 0.0)
        return true;
    // A due point was crossed when the whole-loop count since exitTime changed. With exitTime
    // 0.75, going from 1.70 to 1.80 gives 0.95 and 1.05, whose floors are 0 and 1, so it passes;
    // going on to 1.90 gives 1.05 and 1.15, and it does not.
    return std::floor(now) != std::floor(before);
}

// Takes at most one transition per call. The state list belongs to _current, which is the
// destination during a cross-fade, so a fade can be interrupted by the transitions of the state it
// leads to.
void Animator::TryTransitions(double previousTime)
{
    const AnimatorController& c = *_controller;
    auto tryOne = [&](int index) {
        const AnimatorTransition& t = c.transitions()[static_cast<size_t>(index)];
        if (t.conditions.empty() && !t.hasExitTime)
            return false;
        if (t.from == AnimatorTransition::kAnyState && t.to == _current.state && !t.canTransitionToSelf)
            return false;
        if (!ConditionsHold(t))
            return false;
        if (t.hasExitTime && !ExitTimePassed(t, previousTime))
            return false;
        // Triggers are consumed only after every test has passed. Clearing them earlier would lose
        // a trigger that is still waiting for the exit time.
        for (const AnimatorCondition& cond : t.conditions)
            if (c.parameters()[static_cast<size_t>(cond.parameter)].type == AnimatorParameterType::Trigger)
                _values[static_cast<size_t>(cond.parameter)] = 0.0f;
        StartTransition(t.to, t.duration, t.offset);
        return true;
    };
    for (int index : c.anyStateTransitions())
        if (tryOne(index))
            return;
    for (int index : c.states()[static_cast<size_t>(_current.state)].transitions)
        if (tryOne(index))
            return;
}

// ---- playback --------------------------------------------------------------------------------------

void Animator::ComputeWeights(const AnimatorState& st)
{
    const auto& ch = st.children;
    const size_t n = ch.size();
    std::fill(_weights.begin(), _weights.begin() + static_cast<long>(n), 0.0f);
    if (st.motion == MotionType::BlendTree1D) {
        float v = _values[static_cast<size_t>(st.parameterX)];
        if (v <= ch.front().threshold) {
            _weights[0] = 1.0f;
            return;
        }
        if (v >= ch.back().threshold) {
            _weights[n - 1] = 1.0f;
            return;
        }
        // The input lies strictly between the end thresholds here, and the children must be sorted
        // for a pair to enclose it. With thresholds 2 and 6 and an input of 3, t is 0.25, so the
        // weights are 0.75 and 0.25. Equal thresholds give t = 0 instead of a division by zero.
        for (size_t i = 0; i + 1 < n; ++i) {
            float a = ch[i].threshold, b = ch[i + 1].threshold;
            if (v >= a && v <= b) {
                float t = b > a ? (v - a) / (b - a) : 0.0f;
                _weights[i] = 1.0f - t;
                _weights[i + 1] = t;
                return;
            }
        }
        return;
    }
    if (st.motion != MotionType::BlendTree2D)
        return;
    const Vector2 p(_values[static_cast<size_t>(st.parameterX)], _values[static_cast<size_t>(st.parameterY)]);
    int centre = -1;
    for (size_t i = 0; i < n; ++i)
        if (glm::length(ch[i].position) < 1e-5f) {
            centre = static_cast<int>(i);
            break;
        }
    const float inputLength = glm::length(p);
    // An input at the origin has no direction to compare angles with. The centre child takes it
    // all, or without one the child nearest to the input, the lowest index winning a tie.
    if (inputLength < 1e-5f || (centre >= 0 && n == 1)) {
        size_t best = 0;
        if (centre >= 0) {
            best = static_cast<size_t>(centre);
        } else {
            for (size_t i = 1; i < n; ++i)
                if (glm::length(ch[i].position - p) < glm::length(ch[best].position - p))
                    best = i;
        }
        _weights[best] = 1.0f;
        return;
    }
    // The nearest child direction counter-clockwise of the input and the nearest clockwise of it.
    constexpr float kTwoPi = 6.283185307179586f;
    const float inputAngle = pmath::Atan2(p.y, p.x);
    int ccw = -1, cw = -1;
    float ccwGap = kTwoPi, cwGap = kTwoPi;
    for (size_t i = 0; i < n; ++i) {
        if (static_cast<int>(i) == centre)
            continue;
        float a = pmath::Atan2(ch[i].position.y, ch[i].position.x);
        // Both angles come from Atan2, so their difference lies within one turn either way. Adding
        // two turns makes it positive before fmod, which keeps the sign of its first argument.
        float d = std::fmod(a - inputAngle + 2.0f * kTwoPi, kTwoPi); // counter-clockwise gap
        float e = std::fmod(inputAngle - a + 2.0f * kTwoPi, kTwoPi); // clockwise gap
        if (d < ccwGap) {
            ccwGap = d;
            ccw = static_cast<int>(i);
        }
        if (e < cwGap) {
            cwGap = e;
            cw = static_cast<int>(i);
        }
    }
    float wCcw = 1.0f, wCw = 0.0f;
    // Each side is weighted by the other side's gap, so the nearer direction gets more: with gaps
    // of 60 degrees counter-clockwise and 30 clockwise, the shares are 1/3 and 2/3. When one child
    // is nearest both ways, it keeps the full weight.
    if (ccw != cw && ccwGap + cwGap > 1e-6f) {
        wCcw = cwGap / (ccwGap + cwGap);
        wCw = 1.0f - wCcw;
    }
    float radial = 1.0f;
    // The two directional children are at full strength when the input reaches their interpolated
    // distance r. With r = 1 and an input length of 0.5, the centre gets 0.5 and the shares 1/3
    // and 2/3 shrink to about 0.17 and 0.33. Without a centre child the input's length has no
    // effect.
    if (centre >= 0) {
        float r = wCcw * glm::length(ch[static_cast<size_t>(ccw)].position) +
                  wCw * glm::length(ch[static_cast<size_t>(cw)].position);
        radial = r > 1e-6f ? Clamp01(inputLength / r) : 1.0f;
        _weights[static_cast<size_t>(centre)] = 1.0f - radial;
    }
    // Added rather than assigned, because both indices can name the same child and the second line
    // would then overwrite its weight with 0.
    _weights[static_cast<size_t>(ccw)] += wCcw * radial;
    _weights[static_cast<size_t>(cw)] += wCw * radial;
}

// A blend tree lasts the weighted mean of its clips: 1.0 s at weight 0.75 and 0.6 s at 0.25 give
// 0.9 s. The children share one normalised time, so they stay in phase while the weights change.
float Animator::StateLength(const AnimatorState& st)
{
    const auto& clips = _controller->clips();
    if (st.motion == MotionType::Clip)
        return clips[static_cast<size_t>(st.clip)].length;
    float len = 0.0f;
    for (size_t i = 0; i < st.children.size(); ++i)
        len += _weights[i] * clips[static_cast<size_t>(st.children[i].clip)].length;
    return len > 1e-6f ? len : 1.0f;
}

int Animator::EventClip(const AnimatorState& st) const
{
    if (st.motion == MotionType::Clip)
        return st.clip;
    // A blend tree's events come from its heaviest child only, so that blended walk cycles do not step twice.
    size_t best = 0;
    for (size_t i = 1; i < st.children.size(); ++i)
        if (_weights[i] > _weights[best])
            best = i;
    return st.children[best].clip;
}

void Animator::AdvancePlayback(Playback& pb, float dt, bool fireEvents)
{
    const AnimatorState& st = _controller->states()[static_cast<size_t>(pb.state)];
    ComputeWeights(st);
    const double a = pb.time;
    // Playback time counts loops, not seconds: 0.1 s of a 2 s state at speed 1 adds 0.05.
    const double b = a + static_cast<double>(dt * st.speed / StateLength(st));
    const bool inclusive = pb.entered;
    // A step that moves nothing leaves `entered` set, so an event at the start time is still due
    // once time does pass.
    if (b <= a)
        return;
    pb.time = b;
    pb.entered = false;
    if (!fireEvents)
        return;
    const int clipIndex = EventClip(st);
    const AnimationClip& clip = _controller->clips()[static_cast<size_t>(clipIndex)];
    if (clip.events.empty())
        return;
    // Leaving out the start of the interval gives an event on a frame boundary to the earlier
    // frame only. The first frame of a playback has no earlier one, so it includes its start.
    auto due = [&](double at) { return (inclusive ? at >= a : at > a) && at <= b; };
    // A looping clip is checked once for each loop the step touches. With an event at 0.5 s of a 2
    // s clip and a step from 1.9 to 2.3, loops 1 and 2 give 1.25 and 2.25, and only the second is
    // due. A clip that does not loop is checked for loop 0 alone, so its events do not repeat as
    // time runs past 1.
    const int firstLoop = clip.loop ? std::max(0, static_cast<int>(std::floor(a))) : 0;
    const int lastLoop =
        clip.loop ? std::min(firstLoop + kMaxLoopsPerFrame - 1, static_cast<int>(std::floor(b))) : 0;
    for (int loop = firstLoop; loop <= lastLoop; ++loop) {
        for (size_t e = 0; e < clip.events.size(); ++e) {
            double at = loop + static_cast<double>(clip.events[e].time / clip.length);
            if (due(at))
                _system->QueueEvent(this, clipIndex, static_cast<int>(e));
        }
    }
}

void Animator::SampleClip(int clipIndex, double time, std::vector<BonePose>& out)
{
    const AnimationClip& clip = _controller->clips()[static_cast<size_t>(clipIndex)];
    // Starting from the rest pose means that bones the clip does not write stay at rest instead of
    // keeping values from an earlier sample.
    out = _rest;
    if (!clip.sample)
        return;
    ClipSample s;
    s.length = clip.length;
    s.animator = this;
    // A looping clip splits its time, so 2.25 becomes loop 2 at 0.25. Any other clip holds its
    // last pose once time passes 1.
    if (clip.loop) {
        double loops = std::floor(time);
        s.loop = static_cast<int>(loops);
        s.normalizedTime = static_cast<float>(time - loops);
    } else {
        s.normalizedTime = static_cast<float>(std::clamp(time, 0.0, 1.0));
    }
    s.time = s.normalizedTime * clip.length;
    Pose pose(out, _rest);
    clip.sample(s, pose);
}

// For a blend tree, `out` accumulates the weighted children while _scratch holds each sample in
// turn, so `out` must not be _scratch.
void Animator::EvaluateState(const Playback& pb, std::vector<BonePose>& out)
{
    const AnimatorState& st = _controller->states()[static_cast<size_t>(pb.state)];
    if (st.motion == MotionType::Clip) {
        SampleClip(st.clip, pb.time, out);
        return;
    }
    // Recomputed on each call, because the other side of a cross-fade may have overwritten
    // _weights since.
    ComputeWeights(st);
    for (BonePose& b : out)
        b = {Vector3(0.0f), Quaternion(0.0f, 0.0f, 0.0f, 0.0f), Vector3(0.0f)};
    for (size_t c = 0; c < st.children.size(); ++c) {
        float w = _weights[c];
        if (w <= 0.0f)
            continue;
        SampleClip(st.children[c].clip, pb.time, _scratch);
        for (size_t i = 0; i < out.size(); ++i) {
            out[i].position += w * _scratch[i].position;
            out[i].scale += w * _scratch[i].scale;
            // Sum rotations on the rest rotation's side of the sphere so that q and -q do not cancel.
            Quaternion q = _scratch[i].rotation;
            if (glm::dot(q, _rest[i].rotation) < 0.0f)
                q = -q;
            out[i].rotation = out[i].rotation + q * w;
        }
    }
    // A weighted sum of unit quaternions is generally shorter than 1 and has to be normalised. If
    // the rotations cancel out, no direction is left and the rest rotation is used.
    for (size_t i = 0; i < out.size(); ++i) {
        float len = glm::length(out[i].rotation);
        out[i].rotation = len > 1e-6f ? out[i].rotation / len : _rest[i].rotation;
    }
}

void Animator::EvaluateOutput(std::vector<BonePose>& out)
{
    EvaluateState(_current, _poseCurrent);
    if (_source == SourceKind::None) {
        out = _poseCurrent;
        return;
    }
    // Runs from 0, all source, to 1, all current: 0.05 s into a 0.2 s fade gives 0.25.
    float t = _blendDuration > 0.0f ? Clamp01(_blendElapsed / _blendDuration) : 1.0f;
    if (_source == SourceKind::State) {
        EvaluateState(_sourcePlayback, _poseSource);
        Blend(_poseSource, _poseCurrent, t, out);
    } else {
        Blend(_frozen, _poseCurrent, t, out);
    }
}

void Animator::ApplyPose()
{
    for (size_t i = 0; i < _bones.size(); ++i) {
        Transform* t = _bones[i].Get();
        if (!t)
            continue;
        const BonePose& p = _out[i];
        // Writing only what changed keeps still bones (and their children's caches) untouched.
        if (t->localPosition() != p.position)
            t->SetLocalPosition(p.position);
        if (t->localRotation() != p.rotation)
            t->SetLocalRotation(p.rotation);
        if (t->localScale() != p.scale)
            t->SetLocalScale(p.scale);
    }
}

void Animator::Advance(float dt)
{
    if (!_controller || _current.state < 0)
        return;
    // Binding waits for the first advance, so bones added after SetController are still found, and
    // the rest pose is read before the first write to the bones.
    if (!_bonesBound)
        BindBones();
    const float step = std::max(0.0f, dt * speed);
    // Both values are saved first, because AdvancePlayback changes them and the exit time test
    // needs the whole interval.
    const double previous = _current.time;
    const bool wasEntered = _current.entered;
    AdvancePlayback(_current, step, true);
    if (_source == SourceKind::State)
        AdvancePlayback(_sourcePlayback, step, true);
    // The fade is closed before transitions are tried. One taken in the frame a fade ends can then
    // fade out of the running state instead of a frozen pose.
    if (_source != SourceKind::None) {
        _blendElapsed += step;
        if (_blendElapsed >= _blendDuration)
            _source = SourceKind::None;
    }
    // In a state's first frame its start counts as passed too (an exit time of 0 is due at once).
    TryTransitions(wasEntered ? std::nextafter(previous, -1.0) : previous);
    // Evaluated after the transition, so an immediate switch shows in this frame. A new cross-fade
    // has elapsed 0 here and still shows the pose it leaves.
    EvaluateOutput(_out);
    ApplyPose();
}

void Animator::DeliverEvent(int clip, int eventIndex)
{
    // Time passes between queueing and delivery, and the component may have been turned off or
    // lost its controller meanwhile; the event is then dropped.
    if (!isActiveAndEnabled() || !_controller)
        return;
    const AnimationEvent& e =
        _controller->clips()[static_cast<size_t>(clip)].events[static_cast<size_t>(eventIndex)];
    bool handled = false;
    // Index loop: a handler may add components to this object.
    for (size_t i = 0; i < gameObject().components().size(); ++i) {
        Component* c = gameObject().components()[i].get();
        if (!c->IsAlive())
            continue;
        // The call stands before `|| handled`, so short-circuiting cannot keep later receivers
        // from getting an event that an earlier one handled.
        if (auto* r = dynamic_cast<AnimationEventReceiver*>(c))
            handled = r->OnAnimationEvent(e.functionName) || handled;
    }
    // The flat index gives each clip's event its own flag, so two events with the same function
    // name are each warned about once.
    auto flat = static_cast<size_t>(_controller->EventBase(clip) + eventIndex);
    if (!handled && !_eventWarned[flat]) {
        _eventWarned[flat] = 1;
        Log::Warning("animator on '{}': animation event '{}' of clip '{}' has no receiver",
                     gameObject().name(), e.functionName,
                     _controller->clips()[static_cast<size_t>(clip)].name);
    }
}

} // namespace platform
