#pragma once
// Which enemy the level now being played spawns and which row of stats applies to it.

#include "ai/EnemyConfig.h"
#include "platform/core/Component.h"

namespace game {

/// Answers, for the level counter of LevelGenerator::instance, the boss rule, the template and the stats.
class EnemyManager final : public platform::Component {
public:
    const EnemyConfig* enemyConfig = nullptr; ///< the enemy table (set by the scene builder; required)

    /// True on boss levels: (level counter + 1) divisible by 5.
    bool IsNeedBoss() const;
    /// The boss template on boss levels, else the ordinary one.
    const platform::Template* GetModel() const;
    /// The row for the level counter: the first row whose level equals it, or null when none does; past
    /// the end of the table, the last row of the right kind (see LastEnemyValues).
    const EnemyConfig::EnemyValues* GetEnemyValues() const;

    /// The boss rule for a zero-based level counter.
    static bool IsBossLevel(int levelCounter) { return (levelCounter + 1) % 5 == 0; }
    /// GetEnemyValues for an explicit level counter.
    const EnemyConfig::EnemyValues* GetEnemyValuesFor(int levelCounter) const;

private:
    /// The highest row from 1 up whose isBoss matches the boss rule, else the last row.
    const EnemyConfig::EnemyValues& LastEnemyValues(int levelCounter) const;
    int CurrentLevel() const;
};

} // namespace game
