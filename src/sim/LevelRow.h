#pragma once
// One simulated level of one run: what the balance tables and charts are made of. The child game writes
// one row per finished (or failed) level on its row stream; the simulator adds the run and the seed and
// writes levels.csv with the same columns. The economy columns are read from the game's own managers.

#include <string>
#include <string_view>
#include <vector>

namespace game::sim {

struct LevelRow {
    int run = 0;              ///< zero-based run number
    unsigned seed = 0;        ///< the run's seed
    int level = 0;            ///< 1-based level of the run (the level counter + 1)
    int counter = 0;          ///< the zero-based level counter
    int part = 0;             ///< the level part template's index
    bool boss = false;        ///< a boss level (every fifth)
    double seconds = 0.0;     ///< [Units: s] game time from the start tap to the level's end
    int enemies = 0;          ///< enemies that took part
    int killed = 0;           ///< of them, killed
    double damageTaken = 0;   ///< [Units: hp] health lost during the level
    double healthLeft = 0;    ///< [Units: hp] health in the level's last frame of play
    std::string result;       ///< "win", "lose" or "timeout"
    int moneyBefore = 0;      ///< balance when the level started
    int moneyAfter = 0;       ///< balance when it ended
    int upgradesBought = 0;   ///< upgrade levels bought in the menu visit before the level
    int upgradeLevels = 0;    ///< upgrade levels owned, all tracks together
    int nextUpgradePrice = 0; ///< the cheapest next upgrade level's price at the level's end (0: none left)
    int playerLevel = 0;      ///< player level at the level's end
    int chestsEarned = 0;     ///< chests earned since the previous level ended (the menu visit and the level)
    int chestsOpened = 0;     ///< chests opened since the previous level ended (in the menu visit)
    std::string weapon;       ///< the item name of the weapon in hand
    std::string unlocked;     ///< weapons whose cards reached their cost by the level's end, ';'-separated
    /// [Units: KiB] the game's resident memory at the level's end (memory.csv only: it differs from one run
    /// To the next, levels.csv does not)
    long rssKib = 0;

    int MoneyEarned() const { return moneyAfter - moneyBefore; }
};

/// The column names of levels.csv, comma-separated, no newline.
std::string CsvHeader();
/// One CSV line (no newline). Numbers use the C locale; text never holds commas or quotes.
std::string ToCsv(const LevelRow& row);
/// Parses a line written by ToCsv (or one of the 21 columns written before `unlocked`); false
/// when the field count or a number is wrong.
bool FromCsv(std::string_view line, LevelRow& row);
/// Reads levels.csv; false with `error` set when the file is missing or a line is malformed.
bool ReadCsvFile(const std::string& path, std::vector<LevelRow>& rows, std::string& error);

} // namespace game::sim
