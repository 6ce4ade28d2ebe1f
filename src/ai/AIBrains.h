#pragma once
// Brains as data: navigation settings, the states of a brain with their outgoing conditions, and the loader
// of assets/data/brains.json. Everything here is read-only at run time; characters clone the states.

#include "ai/State.h"
#include "platform/math/Math.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace platform {
class DataNode;
class DataReader;
class NavMeshAgent;
} // namespace platform

namespace game {

/// Navigation settings of a state (or a brain's default).
class AgentProperties {
public:
    std::string name;               ///< how brains refer to it
    float speed = 1.0f;             ///< [Units: m/s] [Limit: >= 0] the agent's top speed
    float angularSpeed = 240.0f;    ///< [Units: deg/s] [Limit: >= 0] the agent's turning speed
    float stoppingDistance = 0.55f; ///< [Units: m] [Limit: >= 0] the agent stops this close to its goal

    float Speed() const { return speed; }
    float AngularSpeed() const { return angularSpeed; }
    float StoppingDistance() const { return stoppingDistance; }
    /// Writes the three values to `agent`.
    void ApplyProperties(platform::NavMeshAgent& agent) const;
};

/// One outgoing condition of a brain state.
class TransitionCondition {
public:
    std::string NAME;     ///< display name of the state it points to (debugging only)
    int32_t stateId = 0;  ///< index into the brain's transitions of the state to enter
    bool hasExit = false; ///< gate: may fire only once the active state reports IsComplete
    std::vector<std::pair<std::string, int>> mainDropdownLost; ///< choice list for editing tools only

    int32_t StateId() const { return stateId; }
    bool HasExit() const { return hasExit; }
    void SetTransitionDropdownList(std::vector<std::pair<std::string, int>> list)
    {
        mainDropdownLost = std::move(list);
    }
    void DropId() { stateId = 0; }
};

/// One state of a brain: its behaviour, outgoing conditions (evaluated in order) and navigation settings.
class Transition {
public:
    std::string NAME;                                       ///< display name (debugging only)
    std::shared_ptr<const State> state;                     ///< the shared state asset (never null)
    std::vector<TransitionCondition> transitions;           ///< outgoing conditions, first match wins
    std::shared_ptr<const AgentProperties> agentProperties; ///< null: the brain's default

    const State& GetState() const { return *state; }
    const std::vector<TransitionCondition>& Transitions() const { return transitions; }
    const AgentProperties* GetAgentProperties() const { return agentProperties.get(); }
};

/// The probe of the strike of an enemy that wears a brain: a sphere swept along the enemy's forward.
struct StrikeProbe {
    platform::Vector3 origin{
        0.0f};           ///< [Units: m] where the sweep starts, in the enemy's own frame (+z ahead)
    float radius = 0.3f; ///< [Units: m] [Limit: > 0] radius of the swept sphere
    float length = 1.0f; ///< [Units: m] [Limit: >= 0] length of the sweep

    /// [Units: m] how far ahead of the enemy's position the strike lands: origin.z + length + radius.
    float Reach() const { return origin.z + length + radius; }
};

/// A data-defined state machine; a state's identity is its index in `transitions`.
class AIBrains {
public:
    std::string name;   ///< how enemies refer to it
    StrikeProbe strike; ///< the strike of the enemy model that wears it; reaches every StateAttack's range
    std::shared_ptr<const AgentProperties> defaultAgentProperties; ///< never null once loaded
    std::vector<Transition> transitions;                           ///< the states
    int32_t defaultStateId = 0;                                    ///< the state entered at start-up

    const AgentProperties& DefaultAgentProperties() const { return *defaultAgentProperties; }
    const std::vector<Transition>& Transitions() const { return transitions; }
    int32_t DefaultStateId() const { return defaultStateId; }
    /// Refreshes the display names and choice lists, forcing out-of-range condition indices to 0 (the
    /// loader rejects those instead; this is for brains built in code).
    void RefreshNames();
};

/// Every brain and navigation setting of assets/data/brains.json.
class BrainLibrary {
public:
    /// Reads the document; on the first bad field the reader's error names it and false is returned.
    bool Load(const platform::DataReader& reader);
    /// Reads assets/data/brains.json; false with `error` set ("file: /pointer: expectation") on failure.
    bool LoadFile(std::string& error);
    /// The brain named `name`, or null.
    std::shared_ptr<const AIBrains> FindBrain(std::string_view name) const;
    /// The navigation settings named `name`, or null.
    std::shared_ptr<const AgentProperties> FindAgentProperties(std::string_view name) const;

    const std::vector<std::shared_ptr<const AIBrains>>& Brains() const { return _brains; }

private:
    std::vector<std::shared_ptr<const AIBrains>> _brains;
    std::vector<std::shared_ptr<const AgentProperties>> _properties;
};

/// One class of brain state: its name in data, how to make one, how to read its own fields.
struct StateType {
    const char* name;                   ///< as brains.json names it ("StateWait")
    const std::type_info* type;         ///< the class
    std::unique_ptr<State> (*create)(); ///< a state with default fields
    void (*readFields)(State& state,
                       const platform::DataNode& node); ///< the class's own fields; failures on node
};

/// Every state class a brain may hold, listed once: CreateState, the brains reader and State::TypeName use
/// it.
std::span<const StateType> StateTypes();
/// The state class named `typeName`, or null.
const StateType* FindStateType(std::string_view typeName);
/// Makes a state of the class named `typeName` ("StateWait", "PlayerStateMoveToTarget", ...) with default
/// fields, or null for an unknown name.
std::unique_ptr<State> CreateState(std::string_view typeName);

} // namespace game
