#include "flow/EnemyManager.h"

#include "flow/LevelGenerator.h"
#include "platform/core/Assert.h"

namespace game {

int EnemyManager::CurrentLevel() const
{
    return LevelGenerator::instance ? LevelGenerator::instance->CurLevel() : 0;
}

bool EnemyManager::IsNeedBoss() const
{
    return IsBossLevel(CurrentLevel());
}

const platform::Template* EnemyManager::GetModel() const
{
    FP_ASSERT(enemyConfig != nullptr, "the enemy manager needs its enemy table");
    return IsNeedBoss() ? enemyConfig->Boss : enemyConfig->Enemy;
}

const EnemyConfig::EnemyValues* EnemyManager::GetEnemyValues() const
{
    return GetEnemyValuesFor(CurrentLevel());
}

const EnemyConfig::EnemyValues* EnemyManager::GetEnemyValuesFor(int levelCounter) const
{
    FP_ASSERT(enemyConfig != nullptr, "the enemy manager needs its enemy table");
    const auto& data = enemyConfig->Data;
    if (levelCounter >= static_cast<int>(data.size())) {
        // An empty table cannot serve levels past its end; the loader refuses one.
        if (data.empty())
            return nullptr;
        return &LastEnemyValues(levelCounter);
    }
    for (const EnemyConfig::EnemyValues& row : data)
        if (row.Level() == levelCounter)
            return &row;
    return nullptr;
}

const EnemyConfig::EnemyValues& EnemyManager::LastEnemyValues(int levelCounter) const
{
    const auto& data = enemyConfig->Data;
    const bool boss = IsBossLevel(levelCounter);
    // Row 0 is never looked at: when no later row matches, the last row serves whatever its kind.
    for (int i = static_cast<int>(data.size()) - 1; i >= 1; --i)
        if (data[i].IsBoss() == boss)
            return data[i];
    return data.back();
}

} // namespace game
