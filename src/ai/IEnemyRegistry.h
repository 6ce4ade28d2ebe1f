#pragma once
// How an enemy joins and leaves the game's list of live enemies, and reads the level's row of the enemy
// table. The game controller (flow/) implements it and installs itself for the scene it runs; the enemies
// only see this interface.

#include "ai/EnemyConfig.h"

namespace game {

class AICharacter;

/// The game's list of live enemies, as the enemies see it.
class IEnemyRegistry {
public:
    /// The registry of the running scene, or null when none is installed (a test with bare enemies).
    static IEnemyRegistry* Current() { return _current; }
    /// Makes `registry` the current one (null uninstalls); the game controller calls it at creation.
    static void Install(IEnemyRegistry* registry) { _current = registry; }

    /// An enemy that has finished its start-up joins the list.
    virtual void AddEnemy(AICharacter* enemy) = 0;
    /// A dying enemy leaves the list.
    virtual void RemoveEnemy(AICharacter* enemy) = 0;
    /// The enemy table's row for the level now running, or null when the scene has no table.
    virtual const EnemyConfig::EnemyValues* CurrentEnemyValues() const = 0;

protected:
    ~IEnemyRegistry() = default;

private:
    static inline IEnemyRegistry* _current = nullptr;
};

} // namespace game
