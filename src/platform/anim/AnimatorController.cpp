/*
 * Fills the tables an animator plays from. Each Add call appends to a vector and hands back the
 * new entry's position, and later calls refer to earlier entries by that index or by name. Build
 * order therefore matters: parameters and clips come before the states that use them, and states
 * before the transitions that join them. Transitions are returned wrapped in a builder that edits
 * the stored entry in place. No method removes or reorders entries of these tables, so an index
 * stays valid for the controller's life.
 */
#include "platform/anim/AnimatorController.h"

#include "platform/core/Assert.h"

#include <algorithm>

namespace platform {

// Shared by the four When calls. The parameter name is resolved to an index here, so the parameter
// must already have been added. Each call appends one condition, so chained calls add up instead
// of replacing each other.
TransitionBuilder& TransitionBuilder::Add(AnimatorConditionMode mode, std::string_view parameter,
                                          float threshold)
{
    int p = _c->FindParameter(parameter);
    FP_ASSERT(p >= 0, "transition condition names a parameter the controller does not have");
    // If execution goes on past the assert, this return keeps -1 from being used as a vector index
    // below.
    if (p < 0)
        return *this;
    AnimatorParameterType type = _c->_parameters[static_cast<size_t>(p)].type;
    bool isFloat = type == AnimatorParameterType::Float;
    bool wantsFloat = mode == AnimatorConditionMode::Greater || mode == AnimatorConditionMode::Less;
    // Comparing the two flags catches both mismatches at once: Greater on a bool, and When on a
    // float.
    FP_ASSERT(isFloat == wantsFloat, "Greater/Less need a float parameter, When/WhenNot a bool or trigger");
    FP_ASSERT(!(mode == AnimatorConditionMode::IfNot && type == AnimatorParameterType::Trigger),
              "WhenNot on a trigger: a trigger can only be waited for");
    // The transition is looked up by index on every call because adding another transition may
    // reallocate the vector. A builder kept across later AddTransition calls therefore still edits
    // its own entry.
    _c->_transitions[static_cast<size_t>(_index)].conditions.push_back({mode, p, threshold});
    return *this;
}

TransitionBuilder& TransitionBuilder::When(std::string_view p)
{
    return Add(AnimatorConditionMode::If, p, 0.0f);
}
TransitionBuilder& TransitionBuilder::WhenNot(std::string_view p)
{
    return Add(AnimatorConditionMode::IfNot, p, 0.0f);
}
TransitionBuilder& TransitionBuilder::WhenGreater(std::string_view p, float threshold)
{
    return Add(AnimatorConditionMode::Greater, p, threshold);
}
TransitionBuilder& TransitionBuilder::WhenLess(std::string_view p, float threshold)
{
    return Add(AnimatorConditionMode::Less, p, threshold);
}

TransitionBuilder& TransitionBuilder::ExitTime(float normalizedTime)
{
    FP_ASSERT(normalizedTime >= 0.0f, "exit time must be >= 0");
    auto& t = _c->_transitions[static_cast<size_t>(_index)];
    // The flag is needed because exitTime defaults to 1, so the value alone can't tell whether an
    // exit time was asked for.
    t.hasExitTime = true;
    // Only the lower end is limited: ExitTime(1.5) stores 1.5, while Offset(1.5) stores 1.
    t.exitTime = std::max(0.0f, normalizedTime);
    return *this;
}

TransitionBuilder& TransitionBuilder::Offset(float normalizedTime)
{
    _c->_transitions[static_cast<size_t>(_index)].offset = Clamp01(normalizedTime);
    return *this;
}

TransitionBuilder& TransitionBuilder::CanTransitionToSelf(bool value)
{
    _c->_transitions[static_cast<size_t>(_index)].canTransitionToSelf = value;
    return *this;
}

// Every type keeps its default as a float, which lets one table hold them all. Names must be
// unique because lookup stops at the first match, so a second entry with the same name could not
// be reached by name.
int AnimatorController::AddParameter(std::string name, AnimatorParameterType type, float value)
{
    FP_ASSERT(FindParameter(name) < 0, "two animator parameters with the same name");
    _parameters.push_back({std::move(name), type, value});
    return static_cast<int>(_parameters.size()) - 1;
}

int AnimatorController::AddFloat(std::string name, float defaultValue)
{
    return AddParameter(std::move(name), AnimatorParameterType::Float, defaultValue);
}
int AnimatorController::AddBool(std::string name, bool defaultValue)
{
    return AddParameter(std::move(name), AnimatorParameterType::Bool, defaultValue ? 1.0f : 0.0f);
}
int AnimatorController::AddTrigger(std::string name)
{
    return AddParameter(std::move(name), AnimatorParameterType::Trigger, 0.0f);
}

int AnimatorController::AddBone(std::string name)
{
    FP_ASSERT(FindBone(name) < 0, "two bone slots with the same name");
    _bones.push_back(std::move(name));
    return static_cast<int>(_bones.size()) - 1;
}

int AnimatorController::AddClip(AnimationClip clip)
{
    FP_ASSERT(clip.length > 0.0f, "a clip needs a length > 0 seconds");
    // Must come before the events are clamped: std::clamp needs an upper bound that is not below
    // the lower one.
    if (clip.length <= 0.0f)
        clip.length = 1.0f;
    // Stable, so events at the same time keep the order they were given in. Clamping afterwards
    // can't break the order: in a 1 s clip, times 1.2 and 1.5 both become 1.
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    for (AnimationEvent& e : clip.events) {
        FP_ASSERT(e.time >= 0.0f && e.time <= clip.length, "an animation event lies outside its clip");
        e.time = std::clamp(e.time, 0.0f, clip.length);
    }
    // The base is the event count before this clip is added. With clips of 3 and 2 events the
    // bases are 0 and 3 and the count ends at 5, so event 1 of the second clip has flat number 4.
    // A clip without events still gets an entry, keeping this vector parallel to _clips.
    _eventBase.push_back(_eventCount);
    _eventCount += static_cast<int>(clip.events.size());
    _clips.push_back(std::move(clip));
    return static_cast<int>(_clips.size()) - 1;
}

// Common end of the three state-adding methods, so the name check, speed limit and default choice
// apply to single clips and blend trees alike.
int AnimatorController::AddStateEntry(AnimatorState state)
{
    FP_ASSERT(FindState(state.name) < 0, "two animator states with the same name");
    FP_ASSERT(state.speed >= 0.0f, "a state's speed must be >= 0");
    state.speed = std::max(0.0f, state.speed);
    _states.push_back(std::move(state));
    // Only fills an unset default, so a choice made through SetDefaultState survives states added
    // later.
    if (_defaultState < 0)
        _defaultState = 0;
    return static_cast<int>(_states.size()) - 1;
}

int AnimatorController::AddState(std::string name, int clip, float speed)
{
    FP_ASSERT(clip >= 0 && clip < static_cast<int>(_clips.size()), "state names a clip index out of range");
    AnimatorState s;
    s.name = std::move(name);
    s.motion = MotionType::Clip;
    s.clip = clip;
    s.speed = speed;
    return AddStateEntry(std::move(s));
}

int AnimatorController::AddBlendTree1D(std::string name, std::string_view parameter,
                                       std::vector<BlendTreeChild> children)
{
    int p = FindParameter(parameter);
    FP_ASSERT(p >= 0 && _parameters[static_cast<size_t>(p)].type == AnimatorParameterType::Float,
              "a blend tree needs a float parameter of the controller");
    FP_ASSERT(!children.empty(), "a blend tree needs at least one child");
    for (const BlendTreeChild& c : children)
        FP_ASSERT(c.clip >= 0 && c.clip < static_cast<int>(_clips.size()), "blend child clip out of range");
    // Callers may list children in any order: thresholds 5, 0, 2 are stored as 0, 2, 5. Children
    // with equal thresholds keep their given order.
    std::stable_sort(children.begin(), children.end(), [](const BlendTreeChild& a, const BlendTreeChild& b) {
        return a.threshold < b.threshold;
    });
    AnimatorState s;
    s.name = std::move(name);
    s.motion = MotionType::BlendTree1D;
    s.parameterX = p;
    s.children = std::move(children);
    // Keeps the largest child count over all trees: trees of 3 and 5 children give 5. It starts at
    // 1, which already covers single-clip states.
    _maxChildren = std::max(_maxChildren, static_cast<int>(s.children.size()));
    return AddStateEntry(std::move(s));
}

int AnimatorController::AddBlendTree2D(std::string name, std::string_view parameterX,
                                       std::string_view parameterY, std::vector<BlendTreeChild> children)
{
    int px = FindParameter(parameterX);
    int py = FindParameter(parameterY);
    FP_ASSERT(px >= 0 && _parameters[static_cast<size_t>(px)].type == AnimatorParameterType::Float,
              "a 2D blend tree needs float parameters of the controller");
    FP_ASSERT(py >= 0 && _parameters[static_cast<size_t>(py)].type == AnimatorParameterType::Float,
              "a 2D blend tree needs float parameters of the controller");
    FP_ASSERT(!children.empty(), "a blend tree needs at least one child");
    for (const BlendTreeChild& c : children)
        FP_ASSERT(c.clip >= 0 && c.clip < static_cast<int>(_clips.size()), "blend child clip out of range");
    AnimatorState s;
    s.name = std::move(name);
    s.motion = MotionType::BlendTree2D;
    s.parameterX = px;
    s.parameterY = py;
    // Unlike the 1D case, the children stay in the order given, since they are placed by position
    // and not by threshold.
    s.children = std::move(children);
    _maxChildren = std::max(_maxChildren, static_cast<int>(s.children.size()));
    return AddStateEntry(std::move(s));
}

void AnimatorController::SetDefaultState(int state)
{
    FP_ASSERT(state >= 0 && state < static_cast<int>(_states.size()), "default state out of range");
    _defaultState = state;
}

TransitionBuilder AnimatorController::AddTransition(int from, int to, float duration)
{
    FP_ASSERT(from >= 0 && from < static_cast<int>(_states.size()), "transition source state out of range");
    FP_ASSERT(to >= 0 && to < static_cast<int>(_states.size()), "transition destination state out of range");
    FP_ASSERT(duration >= 0.0f, "a transition's duration must be >= 0");
    AnimatorTransition t;
    t.from = from;
    t.to = to;
    t.duration = std::max(0.0f, duration);
    _transitions.push_back(std::move(t));
    int index = static_cast<int>(_transitions.size()) - 1;
    // The source state stores only the index; the transition itself lives in the shared list. If
    // transitions 0 and 2 leave state A and 1 is an any-state one, A holds {0, 2} and _anyState
    // holds {1}. Appending is what preserves the order in which they are tried.
    _states[static_cast<size_t>(from)].transitions.push_back(index);
    return TransitionBuilder(*this, index);
}

// No source state records this transition; its index goes to _anyState alone, so it applies
// equally to states added afterwards.
TransitionBuilder AnimatorController::AddAnyStateTransition(int to, float duration)
{
    FP_ASSERT(to >= 0 && to < static_cast<int>(_states.size()), "transition destination state out of range");
    FP_ASSERT(duration >= 0.0f, "a transition's duration must be >= 0");
    AnimatorTransition t;
    t.from = AnimatorTransition::kAnyState;
    t.to = to;
    t.duration = std::max(0.0f, duration);
    _transitions.push_back(std::move(t));
    int index = static_cast<int>(_transitions.size()) - 1;
    _anyState.push_back(index);
    return TransitionBuilder(*this, index);
}

namespace {
// Linear search shared by the four Find methods: exact, case-sensitive match, first hit wins, and
// -1 for an empty list or no match.
template <class V, class F> int FindIndex(const V& list, F&& nameOf, std::string_view name)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (nameOf(list[i]) == name)
            return static_cast<int>(i);
    return -1;
}
} // namespace

int AnimatorController::FindParameter(std::string_view name) const
{
    // The explicit reference return type matters: without it the lambda would return a copy of the
    // string for every entry compared.
    return FindIndex(
        _parameters, [](const AnimatorParameter& p) -> const std::string& { return p.name; }, name);
}
int AnimatorController::FindState(std::string_view name) const
{
    return FindIndex(
        _states, [](const AnimatorState& s) -> const std::string& { return s.name; }, name);
}
int AnimatorController::FindBone(std::string_view name) const
{
    return FindIndex(
        _bones, [](const std::string& s) -> const std::string& { return s; }, name);
}
int AnimatorController::FindClip(std::string_view name) const
{
    return FindIndex(
        _clips, [](const AnimationClip& c) -> const std::string& { return c.name; }, name);
}

} // namespace platform
