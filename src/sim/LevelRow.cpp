/*
 * Turns level rows into CSV lines and back. The format has no quoting: writing replaces the
 * characters that would break a line, so reading can split at every comma. Header, writer and
 * parser each spell out the column order by hand, and the parser picks its fields by index.
 * Reading a file stops at the first malformed line and names its position.
 */
#include "sim/LevelRow.h"

#include <charconv>
#include <cstdio>
#include <fstream>

namespace game::sim {

namespace {

// Must equal the names in CsvHeader and the values in ToCsv; a new column also needs its index in
// FromCsv.
constexpr int kColumns = 22;
constexpr int kColumnsBeforeUnlocks = 21; ///< folders written before the unlocked column

// Turns "a,b" into "a_b". Semicolons pass through, since they separate the names inside the
// unlocked column.
std::string Clean(std::string text)
{
    for (char& c : text)
        if (c == ',' || c == '"' || c == '\n' || c == '\r')
            c = '_';
    return text;
}

template <class T> bool Parse(std::string_view s, T& out)
{
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole field has to be consumed: "12x" stops before its end and fails, as does an empty
    // field.
    return ec == std::errc() && p == s.data() + s.size();
}

bool ParseDouble(std::string_view s, double& out)
{
    // from_chars for floating point is missing from older libstdc++: go through strtod on a copy.
    std::string copy(s);
    char* end = nullptr;
    out = std::strtod(copy.c_str(), &end);
    return !copy.empty() && end == copy.c_str() + copy.size();
}

} // namespace

std::string CsvHeader()
{
    return "run,seed,level,counter,part,boss,seconds,enemies,killed,damage_taken,health_left,result,"
           "money_before,money_after,upgrades_bought,upgrade_levels,next_upgrade_price,player_level,"
           "chests_earned,chests_opened,weapon,weapons_unlocked";
}

std::string ToCsv(const LevelRow& r)
{
    char buf[1024];
    // Seconds keep three decimals and health values one, so a row read back holds rounded numbers:
    // 12.3456 s returns as 12.346.
    std::snprintf(buf, sizeof buf, "%d,%u,%d,%d,%d,%d,%.3f,%d,%d,%.1f,%.1f,%s,%d,%d,%d,%d,%d,%d,%d,%d,%s,%s",
                  r.run, r.seed, r.level, r.counter, r.part, r.boss ? 1 : 0, r.seconds, r.enemies, r.killed,
                  r.damageTaken, r.healthLeft, Clean(r.result).c_str(), r.moneyBefore, r.moneyAfter,
                  r.upgradesBought, r.upgradeLevels, r.nextUpgradePrice, r.playerLevel, r.chestsEarned,
                  r.chestsOpened, Clean(r.weapon).c_str(), Clean(r.unlocked).c_str());
    return buf;
}

// On false the row may already be partly overwritten, so callers should drop it.
bool FromCsv(std::string_view line, LevelRow& r)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    std::vector<std::string_view> f;
    size_t start = 0;
    // Running one step past the last character closes the final field, so an empty last column
    // still counts: "a," gives two fields.
    for (size_t i = 0; i <= line.size(); ++i)
        if (i == line.size() || line[i] == ',') {
            f.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    if (static_cast<int>(f.size()) != kColumns && static_cast<int>(f.size()) != kColumnsBeforeUnlocks)
        return false;
    int boss = 0;
    bool ok = Parse(f[0], r.run) && Parse(f[1], r.seed) && Parse(f[2], r.level) && Parse(f[3], r.counter) &&
              Parse(f[4], r.part) && Parse(f[5], boss) && ParseDouble(f[6], r.seconds) &&
              Parse(f[7], r.enemies) && Parse(f[8], r.killed) && ParseDouble(f[9], r.damageTaken) &&
              ParseDouble(f[10], r.healthLeft) && Parse(f[12], r.moneyBefore) && Parse(f[13], r.moneyAfter) &&
              Parse(f[14], r.upgradesBought) && Parse(f[15], r.upgradeLevels) &&
              Parse(f[16], r.nextUpgradePrice) && Parse(f[17], r.playerLevel) &&
              Parse(f[18], r.chestsEarned) && Parse(f[19], r.chestsOpened);
    r.boss = boss != 0;
    r.result = std::string(f[11]);
    r.weapon = std::string(f[20]);
    // Lines with 21 fields have no index 21; their unlocked list is left empty.
    r.unlocked = f.size() > 21 ? std::string(f[21]) : std::string();

    return ok && !r.result.empty();
}

bool ReadCsvFile(const std::string& path, std::vector<LevelRow>& rows, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::string line;
    // Counts lines from 1, header and blank lines included, so an error points at the line an
    // editor shows. The first line is skipped without being compared with CsvHeader.
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (number == 1 || line.empty())
            continue; // the header
        LevelRow row;
        if (!FromCsv(line, row)) {
            error = path + ":" + std::to_string(number) + ": expected " + std::to_string(kColumns) +
                    " comma-separated fields (" + CsvHeader() + ")";
            return false;
        }
        // Rows are appended to what the caller passed in, and those read before a malformed line
        // stay there when the function fails.
        rows.push_back(std::move(row));
    }
    return true;
}

} // namespace game::sim
