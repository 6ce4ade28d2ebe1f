/*
 * Turns the brain document into shared brain objects and holds the table of state classes behind
 * it. BrainLibrary::Load reads the navigation settings first, because the brains refer to them by
 * name, then builds each brain from its states, conditions and strike. Each state passes through
 * ReadState, which finds its class in kStateTypes, creates it and hands it to the field reader of
 * the same table entry. Failures are recorded through the data nodes on the reader, so the small
 * readers carry on with fallback values and Load checks reader.Ok() before it relies on what was
 * read.
 */
#include "ai/AIBrains.h"

#include "ai/AIStates.h"
#include "platform/data/DataReader.h"
#include "platform/nav/NavMeshAgent.h"

#include <fmt/format.h>

namespace game {

void AgentProperties::ApplyProperties(platform::NavMeshAgent& agent) const
{
    // Only these three values are overwritten; other agent settings, such as the avoidance
    // priority AICharacter sets, stay as they are.
    agent.speed = speed;
    agent.angularSpeed = angularSpeed;
    agent.stoppingDistance = stoppingDistance;
}

// Works in two passes because a condition may point to a later state: every display name has to
// exist before any condition copies one.
void AIBrains::RefreshNames()
{
    std::vector<std::pair<std::string, int>> choices;
    for (Transition& t : transitions) {
        // A state named "Rest" of class StateWait becomes "Rest (StateWait)".
        t.NAME = fmt::format("{} ({})", t.state->name, t.state->TypeName());
        choices.emplace_back(t.NAME, static_cast<int>(choices.size()));
    }
    for (Transition& t : transitions)
        for (TransitionCondition& c : t.transitions) {
            c.SetTransitionDropdownList(choices);
            // The index is repaired before it is used just below. With three states, a stateId of
            // 3 or -1 becomes 0 and the condition then shows the first state's name.
            if (c.stateId < 0 || c.stateId >= static_cast<int32_t>(transitions.size()))
                c.DropId();
            c.NAME = transitions.empty() ? std::string() : transitions[c.stateId].NAME;
        }
}

namespace {

constexpr float kMaxSeconds = 3600.0f;
constexpr float kMaxDistance = 1000.0f;
constexpr float kMaxReach = 10.0f; ///< [Units: m] bound of a strike's origin, radius and length

// Reads a two-number array into x (minimum) and y (maximum), so [2, 5] gives x = 2 and y = 5. An
// array that is invalid or of the wrong size yields a zero range.
platform::Vector2 ReadRange(const platform::DataNode& node, std::string_view key)
{
    platform::DataNode a = node.Array(key, 2);
    if (!a.IsValid() || a.Size() != 2) {
        if (a.IsValid())
            node.Fail(key, "expected [min, max]");
        return platform::Vector2(0.0f);
    }
    platform::Vector2 r(a.At(0).AsFloat(0.0f, kMaxSeconds), a.At(1).AsFloat(0.0f, kMaxSeconds));
    // Equal bounds pass, so [2, 2] is a fixed duration. A reversed pair is reported but still
    // returned; it is the reader's error that makes Load fail.
    if (r.y < r.x)
        node.Fail(key, "expected [min, max] with min <= max");
    return r;
}

void ReadFields(StateAttack& s, const platform::DataNode& node)
{
    s.attackRange = node.Float("attackRange", 0.0f, kMaxDistance);
    s.attackDuration = node.Float("attackDuration", 0.0f, kMaxSeconds);
}
void ReadFields(StateChase& s, const platform::DataNode& node)
{
    // The field's present value serves as the fallback, so the default of the class stays in force
    // when the key is absent.
    s.distanceForChase = node.FloatOr("distanceForChase", s.distanceForChase, 0.0f, kMaxDistance);
    s.waitAfterReachPosition =
        node.FloatOr("waitAfterReachPosition", s.waitAfterReachPosition, 0.0f, kMaxSeconds);
    // The key in the data is "waitTimer", without the underscore, and its fallback is 0 rather
    // than the field's own value.
    s._waitTimer = node.FloatOr("waitTimer", 0.0f, 0.0f, kMaxSeconds);
}
void ReadFields(StateChaseHoldTarget& s, const platform::DataNode& node)
{
    s.timeToChase = node.Float("timeToChase", 0.0f, kMaxSeconds);
    s.chaseTime = node.Float("chaseTime", 0.0f, kMaxSeconds);
}
void ReadFields(StateChekPoint& s, const platform::DataNode& node)
{
    s.waitAfterReachPosition = node.Float("waitAfterReachPosition", 0.0f, kMaxSeconds);
}
void ReadFields(StateMoveFwd& s, const platform::DataNode& node)
{
    s.moveDelay = node.Float("moveDelay", 0.0f, kMaxSeconds);
}
void ReadFields(StatePatrol& s, const platform::DataNode& node)
{
    // The bounds apply before the cast to the enum, so a patrol type numbered 3 would be refused
    // until the upper bound here is raised.
    const int pt = node.IntOr("patrolType", 0, 0, 2);
    s.patrolType = static_cast<StatePatrol::PatrolType>(pt);
    s.restTime = node.FloatOr("restTime", 1.0f, 0.0f, kMaxSeconds);
    s.applyRotation = node.BoolOr("applyRotation", false);
}
void ReadFields(StateStepRound& s, const platform::DataNode& node)
{
    s.reach = node.Float("reach", 0.0f, kMaxDistance);
    s.stallSeconds = node.Float("stallSeconds", 0.0f, kMaxSeconds);
    s.stepDistance = node.Float("stepDistance", 0.0f, kMaxDistance);
    s.stepSeconds = node.Float("stepSeconds", 0.0f, kMaxSeconds);
}
void ReadFields(StateWait& s, const platform::DataNode& node)
{
    s.waitDuration = ReadRange(node, "waitDuration");
}
void ReadFields(PlayerStateAttack& s, const platform::DataNode& node)
{
    s.attackDuration = node.Float("attackDuration", 0.0f, kMaxSeconds);
}

template <class S> std::unique_ptr<State> MakeState()
{
    return std::make_unique<S>();
}
template <class S> void NoFields(S&, const platform::DataNode&)
{}
// Gives a typed field reader the common signature that StateType::readFields needs. The cast is
// unchecked, so the state must have been made by the same table entry; ReadState keeps to this by
// taking both functions from one StateType.
template <class S, void (*Read)(S&, const platform::DataNode&)>
void ReadStateFields(State& state, const platform::DataNode& node)
{
    Read(static_cast<S&>(state), node);
}
// A state class with the reader of its own fields (NoFields for a class that has none in data).
template <class S, void (*Read)(S&, const platform::DataNode&) = &NoFields<S>>
StateType Entry(const char* name)
{
    // Storing the address of the type_info is sound because such objects live until the program
    // ends.
    return {name, &typeid(S), &MakeState<S>, &ReadStateFields<S, Read>};
}

// The names are matched letter for letter against the data, including spellings such as
// "StateChekPoint", so renaming an entry breaks documents that use it. Names have to stay unique,
// because the lookup returns the first match.
const StateType kStateTypes[] = {
    Entry<StateAttack, &ReadFields>("StateAttack"),
    Entry<StateChase, &ReadFields>("StateChase"),
    Entry<StateChaseHoldTarget, &ReadFields>("StateChaseHoldTarget"),
    Entry<StateChekPoint, &ReadFields>("StateChekPoint"),
    Entry<StateDie>("StateDie"),
    Entry<StateMoveFwd, &ReadFields>("StateMoveFwd"),
    Entry<StatePatrol, &ReadFields>("StatePatrol"),
    Entry<StateStepRound, &ReadFields>("StateStepRound"),
    Entry<StateWait, &ReadFields>("StateWait"),
    Entry<PlayerStateAttack, &ReadFields>("PlayerStateAttack"),
    Entry<PlayerStateMoveToTarget>("PlayerStateMoveToTarget"),
};

// Reads the fields of the state class the node names; unknown classes fail at "type".
std::unique_ptr<State> ReadState(const platform::DataNode& node)
{
    const std::string type = node.String("type", false);
    const StateType* stateType = FindStateType(type);
    if (!stateType) {
        node.Fail("type", fmt::format("expected a known state class, got \"{}\"", type));
        return nullptr;
    }
    std::unique_ptr<State> state = stateType->create();
    // A state without a name of its own goes by its class name.
    state->name = node.StringOr("name", type);
    stateType->readFields(*state, node);
    return state;
}

// An origin that is missing or of the wrong size leaves the start at (0, 0, 0) while radius and
// length are still read. The lower bound of 0.01 keeps the swept sphere from having no size.
StrikeProbe ReadStrike(const platform::DataNode& node)
{
    StrikeProbe strike;
    const platform::DataNode origin = node.Array("origin");
    if (origin.IsValid() && origin.Size() != 3)
        node.Fail("origin", fmt::format("expected 3 numbers (x, y, z), got {}", origin.Size()));
    else if (origin.IsValid())
        for (int i = 0; i < 3; ++i)
            strike.origin[i] = origin.At(static_cast<size_t>(i)).AsFloat(-kMaxReach, kMaxReach);
    strike.radius = node.Float("radius", 0.01f, kMaxReach);
    strike.length = node.Float("length", 0.0f, kMaxReach);
    return strike;
}

} // namespace

// Both lists are emptied before anything is read, so a failed load does not bring back the earlier
// content and may leave the entries read before the failure. Brains that characters already hold
// survive a reload through their shared pointers.
bool BrainLibrary::Load(const platform::DataReader& reader)
{
    _brains.clear();
    _properties.clear();
    if (!reader.Ok())
        return false;
    const platform::DataNode root = reader.Root();

    const platform::DataNode props = root.Array("AgentProperties", 1);
    for (size_t i = 0; i < props.Size(); ++i) {
        const platform::DataNode p = props.At(i);
        auto ap = std::make_shared<AgentProperties>();
        ap->name = p.String("name", false);
        ap->speed = p.Float("speed", 0.0f, 100.0f);
        ap->angularSpeed = p.Float("angularSpeed", 0.0f, 10000.0f);
        ap->stoppingDistance = p.Float("stoppingDistance", 0.0f, kMaxDistance);
        // The lookup runs before the push; afterwards the entry would find itself and every name
        // would count as a duplicate.
        if (FindAgentProperties(ap->name))
            p.Fail("name", fmt::format("expected a unique name, got \"{}\" twice", ap->name));
        _properties.push_back(std::move(ap));
    }

    const platform::DataNode brains = root.Array("AIBrains", 1);
    for (size_t b = 0; b < brains.Size(); ++b) {
        const platform::DataNode bn = brains.At(b);
        auto brain = std::make_shared<AIBrains>();
        brain->name = bn.String("name", false);
        const std::string defName = bn.String("defaultAgentProperties", false);
        brain->defaultAgentProperties = FindAgentProperties(defName);
        // An unknown name is reported only while there is no earlier error, since a failed read of
        // the name itself would also end in a null lookup.
        if (!brain->defaultAgentProperties && reader.Ok())
            bn.Fail("defaultAgentProperties",
                    fmt::format("expected a name from /AgentProperties, got \"{}\"", defName));
        const platform::DataNode ts = bn.Array("transitions", 1);
        const int count = static_cast<int>(ts.Size());
        // With three states the allowed range is 0 to 2. An empty list would give an upper bound
        // of -1, so 0 is used instead.
        brain->defaultStateId = bn.Int("defaultStateId", 0, count > 0 ? count - 1 : 0);
        for (size_t t = 0; t < ts.Size(); ++t) {
            const platform::DataNode tn = ts.At(t);
            Transition tr;
            std::unique_ptr<State> state = ReadState(tn.Object("state"));
            // Null means an unknown state class, already reported by ReadState. Loading stops here
            // because later code dereferences the state of each transition without a check.
            if (!state)
                return false;
            tr.state = std::move(state);
            const std::string apName = tn.StringOr("agentProperties", "");
            if (!apName.empty()) {
                tr.agentProperties = FindAgentProperties(apName);
                if (!tr.agentProperties && reader.Ok())
                    tn.Fail("agentProperties",
                            fmt::format("expected a name from /AgentProperties, got \"{}\"", apName));
            }
            const platform::DataNode cs = tn.Array("transitions");
            for (size_t c = 0; c < cs.Size(); ++c) {
                const platform::DataNode cn = cs.At(c);
                TransitionCondition cond;
                // The count comes from the array size, so a condition may name a state that is
                // read later. This bound is what lets AICharacter use stateId as an index
                // directly.
                cond.stateId = cn.Int("stateId", 0, count - 1);
                cond.hasExit = cn.Bool("hasExit");
                tr.transitions.push_back(std::move(cond));
            }
            brain->transitions.push_back(std::move(tr));
        }
        if (!reader.Ok())
            return false;
        brain->strike = ReadStrike(bn.Object("strike"));
        // An enemy swings once the player is within the attack range; a strike that falls short of it
        // would swing at the air.
        for (size_t t = 0; t < brain->transitions.size() && reader.Ok(); ++t) {
            // With origin z 0.5, length 1 and radius 0.25 the reach is 1.75: an attackRange of
            // 1.75 passes and 2 is refused. The loop ends at the first failure.
            const auto* attack = dynamic_cast<const StateAttack*>(brain->transitions[t].state.get());
            if (attack && attack->attackRange > brain->strike.Reach())
                ts.At(t).Object("state").Fail(
                    "attackRange",
                    fmt::format("expected at most {:g}, the reach of the brain's strike (origin z + length + "
                                "radius), got {:g}",
                                brain->strike.Reach(), attack->attackRange));
        }
        if (!reader.Ok())
            return false;
        brain->RefreshNames();
        if (FindBrain(brain->name))
            bn.Fail("name", fmt::format("expected a unique name, got \"{}\" twice", brain->name));
        _brains.push_back(std::move(brain));
    }
    // Also catches a duplicate name in the last brain, which no later pass of the loop would
    // notice.
    return reader.Ok();
}

bool BrainLibrary::LoadFile(std::string& error)
{
    // The result of Load can be dropped because each false it returns comes with a reader that is
    // no longer Ok.
    return platform::LoadDataFile("brains.json", error, [this](const platform::DataReader& r) { Load(r); });
}

std::shared_ptr<const AIBrains> BrainLibrary::FindBrain(std::string_view name) const
{
    for (const auto& b : _brains)
        if (b->name == name)
            return b;
    return nullptr;
}

std::shared_ptr<const AgentProperties> BrainLibrary::FindAgentProperties(std::string_view name) const
{
    for (const auto& p : _properties)
        if (p->name == name)
            return p;
    return nullptr;
}

std::span<const StateType> StateTypes()
{
    return kStateTypes;
}

const StateType* FindStateType(std::string_view typeName)
{
    for (const StateType& t : kStateTypes)
        if (typeName == t.name)
            return &t;
    return nullptr;
}

std::unique_ptr<State> CreateState(std::string_view typeName)
{
    const StateType* t = FindStateType(typeName);
    return t ? t->create() : nullptr;
}

const char* State::TypeName() const
{
    // Compares the exact run-time class, so a class derived from a listed one but not listed
    // itself does not match its base and is reported as "State".
    for (const StateType& t : kStateTypes)
        if (*t.type == typeid(*this))
            return t.name;
    return "State";
}

} // namespace game
