#pragma once
// How the player's character asks for the enemy to aim at. The game controller (flow/) implements it and
// installs itself for the scene it runs; the character only sees this interface.

namespace game {

class AICharacter;

/// The nearest-visible-enemy query, as the player's character sees it.
class IEnemyFinder {
public:
    /// The finder of the running scene, or null when none is installed (a test with a bare character).
    static IEnemyFinder* Current() { return _current; }
    /// Makes `finder` the current one (null uninstalls); the game controller calls it at creation.
    static void Install(IEnemyFinder* finder) { _current = finder; }

    /// The nearest enemy the character can see within `attackRange` [Units: m], or null.
    virtual AICharacter* GetNearestEnemy(float attackRange) = 0;

protected:
    ~IEnemyFinder() = default;

private:
    static inline IEnemyFinder* _current = nullptr;
};

} // namespace game
