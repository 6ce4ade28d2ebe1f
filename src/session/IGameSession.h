#pragma once
// The running game as the folders below the flow see it: its state and each change of it, the container of
// transient spawns, the player's character, the report of its death and the advance to the next part. The
// game controller (flow/) implements it and installs itself for the scene it runs; the folders only ask.

#include "session/GameState.h"

#include "platform/core/Event.h"

namespace platform {
class Transform;
}

namespace game {

class IPlayerCharacter;

/// What the models and actors ask of the game that runs them.
class IGameSession {
public:
    /// The session of the running scene, or null when none is installed (a test with bare objects).
    static IGameSession* Current() { return _current; }
    /// Makes `session` the current one (null uninstalls); the game controller calls it at creation.
    static void Install(IGameSession* session) { _current = session; }

    /// Raised after each effective state change with the new state; listeners run in subscription order.
    platform::Event<GameState> OnChangedGameState;

    /// The state now in force.
    virtual GameState CurrentGameState() const = 0;
    /// Parent of transient spawns (bullets, effects, pickups), or null (they go to the scene's root).
    virtual platform::Transform* TransientParent() const = 0;
    /// The player's character, or null while the scene has none.
    virtual IPlayerCharacter* Player() const = 0;
    /// Called every frame while the player's health is 0: the first call shows the lose panel.
    virtual void OnDead() = 0;
    /// The character reached the end of a part: the level track moves on to the next.
    virtual void GoNextPart() = 0;

protected:
    ~IGameSession() = default;

private:
    static inline IGameSession* _current = nullptr;
};

} // namespace game
