/*
 * Checks how an enemy's values are chosen for a level, first with small tables built in memory and
 * then with the shipped data file. The manager looks a level up by the level stored in the row
 * while the level is below the table's size, and past that falls back to a late row of the same
 * kind, boss or ordinary. The tests compare row indices rather than values, so two rows with equal
 * values can't be mixed up.
 */
#include "flow/EnemyManager.h"

#include "ai/EnemyConfig.h"
#include "platform/data/DataReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

/// Rows 0..n-1 whose level is their index, bosses on boss levels (or only at `onlyBossRow`).
game::EnemyConfig Table(int n, int onlyBossRow = -1)
{
    game::EnemyConfig config;
    for (int i = 0; i < n; ++i) {
        const bool boss = onlyBossRow >= 0 ? i == onlyBossRow : game::EnemyManager::IsBossLevel(i);
        config.Data.emplace_back(i, 10 + i, 100 + i, boss);
    }
    return config;
}

int RowFor(const game::EnemyConfig& config, int level)
{
    game::EnemyManager manager; // not attached: only its table is read
    manager.enemyConfig = &config;
    const game::EnemyConfig::EnemyValues* row = manager.GetEnemyValuesFor(level);
    // The subtraction gives an index because the returned pointer points into config.Data itself;
    // -1 stands for a level without a row.
    return row ? static_cast<int>(row - config.Data.data()) : -1;
}

} // namespace

TEST(EnemyManager, BossRuleIsEveryFifthLevelCountedFromOne)
{
    // Levels are counted from zero here, so the fifth level is 4 and the tenth is 9.
    const int bossLevels[] = {4, 9, 14, 24, 99};
    const int ordinary[] = {0, 3, 5, 8, 10, 25};
    for (int l : bossLevels)
        EXPECT_TRUE(game::EnemyManager::IsBossLevel(l)) << l;
    for (int l : ordinary)
        EXPECT_FALSE(game::EnemyManager::IsBossLevel(l)) << l;
}

TEST(EnemyManager, PicksTheRowForTheLevelAndFallsBackPastTheEnd)
{
    struct Case {
        const char* name;
        game::EnemyConfig table;
        int level;
        int expectedRow;
    };
    // Table(20) has its boss rows at 4, 9, 14 and 19. Level 23 is ordinary, so the search back
    // from the end passes 19 and takes 18, while level 24 is a boss level and takes 19.
    const Case cases[] = {
        {"inside the table", Table(20), 7, 7},
        {"past the end, ordinary level", Table(20), 23, 18}, // last row that is not a boss row
        {"past the end, boss level", Table(20), 24, 19},     // last boss row
        {"only boss row is row 0", Table(20, 0), 24, 19},    // row 0 is never scanned: the last row serves
        {"one row, ordinary", Table(1), 5, 0},
        {"one row, boss", Table(1), 9, 0},
        {"exactly at the end", Table(20), 20, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RowFor(c.table, c.level), c.expectedRow);
    }
}

TEST(EnemyManager, InsideTheTableALevelWithoutARowHasNone)
{
    // Three rows make levels 0 to 2 count as inside the table, so the missing level 1 gets no
    // fallback. Level 2 is found at index 1, which shows that the stored level decides and not the
    // position.
    game::EnemyConfig config;
    config.Data.emplace_back(0, 1, 10, false);
    config.Data.emplace_back(2, 1, 10, false); // nothing for level 1
    config.Data.emplace_back(2, 9, 90, true);  // a second row for 2: the first one wins
    EXPECT_EQ(RowFor(config, 1), -1);
    EXPECT_EQ(RowFor(config, 2), 1);
}

TEST(EnemyConfig, LoadNamesTheFirstBadField)
{
    game::EnemyConfig config;
    auto bad = platform::DataReader::FromText(
        R"({"Data": [{"level": 0, "damage": 5, "health": 30, "isBoss": false},
                     {"level": 1, "damage": 5, "health": "ten", "isBoss": false}]})",
        "assets/data/enemies.json");
    EXPECT_FALSE(config.Load(bad));
    EXPECT_NE(bad.Error().find("/Data/1/health"), std::string::npos) << bad.Error();
    // Row 0 was valid, yet it isn't kept: a failed load leaves no partial table behind.
    EXPECT_TRUE(config.Data.empty());

    auto empty = platform::DataReader::FromText(R"({"Data": []})", "assets/data/enemies.json");
    EXPECT_FALSE(config.Load(empty));
}

TEST(EnemyConfig, ShippedTableCoversThirtyLevelsWithBossesStepUp)
{
    game::EnemyConfig config;
    std::string error;
    ASSERT_TRUE(config.LoadFile(error)) << error;
    ASSERT_GE(config.Data.size(), 30u);
    for (int l = 0; l < 30; ++l) {
        SCOPED_TRACE(l);
        const int row = RowFor(config, l);
        ASSERT_GE(row, 0);
        const auto& v = config.Data[static_cast<size_t>(row)];
        EXPECT_EQ(v.IsBoss(), game::EnemyManager::IsBossLevel(l));
        if (v.IsBoss()) {
            // A boss level is 4 or higher, so l - 1 is a valid level, and the pass before this one
            // has already asserted that it has a row. With 30 health there, the boss needs at
            // least 120.
            const auto& before = config.Data[static_cast<size_t>(RowFor(config, l - 1))];
            EXPECT_GE(v.Health(), 4 * before.Health()); // a real step up
        }
    }
}
