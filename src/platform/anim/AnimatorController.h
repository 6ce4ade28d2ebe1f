#pragma once
// The data an Animator plays: parameters with defaults, bone slots (named child transforms), clips, states
// (one clip or a blend tree each) and transitions with conditions. Built once by content code, then shared
// read-only by every animator that plays it. Misuse while building (a condition naming a parameter that
// does not exist, a state index out of range) is a programmer error and asserts.
//
//   auto c = std::make_shared<AnimatorController>();
//   c->AddBool("Move");
//   int body = c->AddBone("Body");
//   int idle = c->AddState("Idle", c->AddClip(clips::Idle("Idle", {.body = body})));
//   int walk = c->AddState("Walk", c->AddClip(clips::Waddle("Walk", {.body = body})));
//   c->AddTransition(idle, walk, 0.15f).When("Move");
//   c->AddTransition(walk, idle, 0.15f).WhenNot("Move");

#include "platform/anim/AnimationClip.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class AnimatorParameterType : uint8_t {
    Float,
    Bool,
    Trigger, ///< a bool that a transition using it resets when it fires
};

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0.0f; ///< bools and triggers: 0 or 1
};

enum class AnimatorConditionMode : uint8_t {
    If,      ///< bool or trigger is set
    IfNot,   ///< bool is clear
    Greater, ///< float > threshold
    Less,    ///< float < threshold
};

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    int parameter = 0; ///< index into the controller's parameters
    float threshold = 0.0f;
};

struct AnimatorTransition {
    static constexpr int kAnyState = -1;
    int from = kAnyState;                      ///< source state index, or kAnyState
    int to = 0;                                ///< destination state index
    std::vector<AnimatorCondition> conditions; ///< all must hold
    /// Only taken in the frame the source's normalised time passes exitTime (+ whole loops)
    bool hasExitTime = false;
    float exitTime = 1.0f;            ///< [Units: normalised time of the source state] [Limit: >= 0]
    float duration = 0.1f;            ///< [Units: s] [Limit: >= 0] cross-fade time; 0 switches at once
    float offset = 0.0f;              ///< [Limit: 0..1] normalised time the destination starts at
    bool canTransitionToSelf = false; ///< any-state transitions: may restart the state they lead to
};

enum class MotionType : uint8_t { Clip, BlendTree1D, BlendTree2D };

/// A child of a blend tree: a clip placed at a threshold (1D) or a point (2D) of the tree's parameters.
struct BlendTreeChild {
    int clip = 0;
    float threshold = 0.0f; ///< 1D trees
    Vector2 position{0.0f}; ///< 2D trees: (parameter X, parameter Y)
};

struct AnimatorState {
    std::string name;
    MotionType motion = MotionType::Clip;
    int clip = -1;                        ///< MotionType::Clip
    int parameterX = -1;                  ///< blend trees: the float parameter of the first axis
    int parameterY = -1;                  ///< 2D blend trees: the float parameter of the second axis
    std::vector<BlendTreeChild> children; ///< blend trees; 1D children sorted by threshold
    float speed = 1.0f;                   ///< [Limit: >= 0] multiplies the animator's speed
    std::vector<int> transitions;         ///< indices into the controller's transitions, in the order added
};

class AnimatorController;

/// Adds conditions and timing to a transition just added; every call returns the builder for chaining.
class TransitionBuilder {
public:
    TransitionBuilder(AnimatorController& controller, int index) : _c(&controller), _index(index) {}
    TransitionBuilder& When(std::string_view boolOrTrigger);    ///< bool or trigger set
    TransitionBuilder& WhenNot(std::string_view boolParameter); ///< bool clear
    TransitionBuilder& WhenGreater(std::string_view floatParameter, float threshold);
    TransitionBuilder& WhenLess(std::string_view floatParameter, float threshold);
    TransitionBuilder& ExitTime(float normalizedTime); ///< sets hasExitTime
    TransitionBuilder& Offset(float normalizedTime);
    TransitionBuilder& CanTransitionToSelf(bool value);
    int index() const { return _index; }

private:
    TransitionBuilder& Add(AnimatorConditionMode mode, std::string_view parameter, float threshold);
    AnimatorController* _c;
    int _index;
};

class AnimatorController {
public:
    explicit AnimatorController(std::string name = "Controller") : _name(std::move(name)) {}

    const std::string& name() const { return _name; }

    // Parameters; each returns its index. Names are unique.
    int AddFloat(std::string name, float defaultValue = 0.0f);
    int AddBool(std::string name, bool defaultValue = false);
    int AddTrigger(std::string name);

    /// Adds a bone slot: the animator binds it to the first descendant (or itself) with this name.
    int AddBone(std::string name);
    /// Adds a clip; its events are sorted by time. Returns its index.
    int AddClip(AnimationClip clip);
    /// Adds a state that plays one clip; the first state added is the default. Returns its index.
    int AddState(std::string name, int clip, float speed = 1.0f);
    /// Adds a state that blends clips by one float parameter, linearly between neighbouring thresholds.
    int AddBlendTree1D(std::string name, std::string_view parameter, std::vector<BlendTreeChild> children);
    /// Adds a state that blends clips by two float parameters, "simple directional": the two children
    /// whose directions enclose the input share it by angle, and a child at (0, 0) takes what the input's
    /// length leaves. Children sit at distinct directions; at most one at the centre.
    int AddBlendTree2D(std::string name, std::string_view parameterX, std::string_view parameterY,
                       std::vector<BlendTreeChild> children);
    void SetDefaultState(int state);

    /// A transition from `from` to `to`, cross-fading over `duration` seconds. Transitions are tried in
    /// the order added, any-state ones first; the first whose conditions hold is taken. A transition with
    /// neither a condition nor an exit time is ignored (the animator warns when it binds the controller).
    TransitionBuilder AddTransition(int from, int to, float duration = 0.1f);
    /// A transition from whatever state plays (but not into itself unless CanTransitionToSelf).
    TransitionBuilder AddAnyStateTransition(int to, float duration = 0.1f);

    int FindParameter(std::string_view name) const; ///< index, or -1
    int FindState(std::string_view name) const;     ///< index, or -1
    int FindBone(std::string_view name) const;      ///< index, or -1
    int FindClip(std::string_view name) const;      ///< index, or -1

    const std::vector<AnimatorParameter>& parameters() const { return _parameters; }
    const std::vector<std::string>& bones() const { return _bones; }
    const std::vector<AnimationClip>& clips() const { return _clips; }
    const std::vector<AnimatorState>& states() const { return _states; }
    const std::vector<AnimatorTransition>& transitions() const { return _transitions; }
    const std::vector<int>& anyStateTransitions() const { return _anyState; }
    int defaultState() const { return _defaultState; }
    /// First index of clip `clip`'s events in a flat numbering of every event of the controller.
    int EventBase(int clip) const { return _eventBase[static_cast<size_t>(clip)]; }
    int EventCount() const { return _eventCount; }
    int MaxBlendChildren() const { return _maxChildren; }

private:
    friend class TransitionBuilder;
    int AddParameter(std::string name, AnimatorParameterType type, float value);
    int AddStateEntry(AnimatorState state);

    std::string _name;
    std::vector<AnimatorParameter> _parameters;
    std::vector<std::string> _bones;
    std::vector<AnimationClip> _clips;
    std::vector<int> _eventBase;
    std::vector<AnimatorState> _states;
    std::vector<AnimatorTransition> _transitions;
    std::vector<int> _anyState;
    int _defaultState = -1;
    int _eventCount = 0;
    int _maxChildren = 1;
};

} // namespace platform
