#pragma once
// The abstract state of an enemy brain. Brains hold shared, read-only states; every character clones them
// (Clone) so that each one has its own timers.

#include <memory>
#include <string>

namespace game {

class AICharacter;

/// One behaviour of a brain: an entry rule, an entry step, a tick and an exit step.
class State {
public:
    virtual ~State() = default;

    /// Display name; the active clone's name starts with "- " (debugging only).
    std::string name;

    /// A new, independent copy holding this state's field values (the per-character clone).
    virtual std::unique_ptr<State> Clone() const = 0;
    /// The class name, as data names it ("StateWait"), from the list of state types (StateTypes); "State"
    /// for a class that list does not name.
    virtual const char* TypeName() const;

    /// Stores the owner; overrides must call this.
    virtual void Initialize(AICharacter* character) { _character = character; }
    /// True once the state has finished; opens its transition's gated conditions.
    virtual bool IsComplete() const { return _isComplete; }
    virtual void SetIsComplete(bool value) { _isComplete = value; }
    /// The entry rule: may this state be entered now? Asked of the candidate, not of the active state.
    virtual bool ChekRules() = 0;
    /// On entry.
    virtual void ExecuteState() = 0;
    /// Once per brain tick while active.
    virtual void UpdateState() = 0;
    /// On exit.
    virtual void ExitState() = 0;

    /// The owning character (null before Initialize).
    AICharacter* Character() const { return _character; }

protected:
    State() = default;
    State(const State&) = default;
    State& operator=(const State&) = default;

    AICharacter* _character = nullptr;
    bool _isComplete = false;
};

} // namespace game
