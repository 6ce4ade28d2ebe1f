#pragma once
// What a simulation leaves behind: levels.csv (every row), summary.md (per-level tables) and the charts
// clear-time.png, money.png and progression.png; and the comparison of two such folders.

#include "sim/Simulator.h"

#include <string>
#include <vector>

namespace game::sim {

struct ReportInfo {
    SimOptions options;
    double wallSeconds = 0.0;
    int jobs = 1;
    std::string dataHash;
    std::string dataDir;
    int mergedShards = 0; ///< the folder joins this many shards' results (0: played here)
};

/// The statistics of one level over every run that reached it.
struct LevelStats {
    int level = 0;
    int runs = 0; ///< runs that played it
    int wins = 0;
    double winRate = 0;                                       ///< [Limit: 0..1]
    double secondsMedian = 0, secondsP10 = 0, secondsP90 = 0; ///< of won plays
    double damageMedian = 0, damageP10 = 0, damageP90 = 0;    ///< of every play
    double moneyEarnedMedian = 0, moneyEarnedP10 = 0, moneyEarnedP90 = 0;
    double moneyAfterMedian = 0;
    double nextUpgradePriceMedian = 0;
    double playerLevelMedian = 0, playerLevelP10 = 0, playerLevelP90 = 0;
    double chestsEarnedMean = 0;
    double chestsOpenedMean = 0;      ///< opened before the level (since the previous one)
    double upgradesBoughtMean = 0;    ///< bought before the level (since the previous one)
    double chestsTotalMean = 0;       ///< earned up to and including this level, per run
    double chestsOpenedTotalMean = 0; ///< opened up to and including this level, per run
    double weaponsUnlockedMean = 0;   ///< weapons unlocked by the level's end, per run
};

/// When one weapon's cards reached its cost, over the runs.
struct WeaponUnlock {
    std::string name;
    int runs = 0;           ///< runs in which it unlocked
    double levelMedian = 0; ///< the first level each such run played with it unlocked
    int earliest = 0, latest = 0;
    int inHandRuns = 0;      ///< runs that took it in hand
    double inHandMedian = 0; ///< the first level it was in hand, over those runs
};

/// The q-quantile (0..1) by linear interpolation; 0 for no values.
double Quantile(std::vector<double> values, double q);
/// Per-level statistics for levels 1..the highest in `rows`.
std::vector<LevelStats> ComputeLevelStats(const std::vector<LevelRow>& rows);
/// The first level at which each weapon was seen in hand, in order of that level.
std::vector<std::pair<std::string, int>> WeaponFirstLevels(const std::vector<LevelRow>& rows);
/// Every weapon seen unlocked, ordered by its median unlock level (then by name).
std::vector<WeaponUnlock> WeaponUnlocks(const std::vector<LevelRow>& rows);

/// Writes levels.csv, summary.md and the charts into info.options.out; a shard's summary names its share.
bool WriteResults(const std::vector<RunOutcome>& outcomes, const ReportInfo& info, std::string& error);
/// Prints the per-level differences of two result folders; false (with the reason on standard error)
/// when either cannot be read.
bool CompareResults(const std::string& a, const std::string& b);

} // namespace game::sim
