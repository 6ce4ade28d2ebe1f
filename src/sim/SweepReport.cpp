/*
 * Turns the level rows of a sweep's variants into a comparison in three forms: CSV text, a
 * Markdown report and a chart. WriteComparison drives the output: it reduces each variant to
 * per-level statistics once, writes the CSV, then the report, then the chart, and stops at the
 * first failure. The statistics vector runs parallel to the variants, so one index serves both.
 * Each variant's choices must hold an entry for every change of the sweep, in the same order.
 * Variants are counted from 0 in code and shown from 1.
 */
#include "sim/SweepReport.h"

#include "sim/Plot.h"
#include "sim/Report.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>

namespace game::sim {

namespace {

constexpr Rgb kPalette[] = {{47, 111, 214}, {214, 69, 65},  {40, 160, 90},  {230, 140, 30},
                            {130, 80, 190}, {30, 170, 190}, {200, 70, 150}, {120, 120, 120}};
// Counted from the table itself, so a colour added to the palette also moves the point where
// dashed lines begin.
constexpr size_t kColors = sizeof kPalette / sizeof kPalette[0];

std::string Fixed(double v, int digits)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

/// A CSV field: quoted (quotes doubled) when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text)
{
    if (text.find_first_of(",\"\n\r") == std::string::npos)
        return text;
    // Wraps the text and doubles its inner quotes, so a 5" gun becomes "a 5"" gun" and stays one
    // field.
    std::string out = "\"";
    for (char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

/// A table cell: '|' would end it early.
std::string MdCell(const std::string& text)
{
    // A line break would end the table row just as a bar ends the cell, so it turns into a space,
    // while a bar gets a backslash in front.
    std::string out;
    for (char c : text)
        out += c == '|' ? std::string("\\|") : c == '\n' ? std::string(" ") : std::string(1, c);
    return out;
}

/// Price over earnings: how many levels of the median earnings the next upgrade costs; < 0 for none.
double LevelsPerUpgrade(const LevelStats& s)
{
    // Both medians must be above zero: no earnings would divide by zero, and no price means there
    // is nothing to buy. Earnings of 200 against a price of 500 give 2.5; callers test for l >= 0
    // before showing the number.
    return s.moneyEarnedMedian > 0 && s.nextUpgradePriceMedian > 0
               ? s.nextUpgradePriceMedian / s.moneyEarnedMedian
               : -1.0;
}

// The two counters need not add up to the number of runs: a run whose last row is a win below the
// final level is in neither.
struct VariantStats {
    std::map<int, LevelStats> byLevel;
    int through = 0, lost = 0; ///< runs that played every level; runs that a loss or a timeout ended
};

// Groups the statistics by level, then judges each run by its highest level alone. With levels =
// 10, a last row of level 10 won counts as through, level 7 with any result but "win" as lost, and
// level 7 won as neither. A run without rows is not counted.
VariantStats StatsOf(const SweepVariant& v, int levels)
{
    VariantStats out;
    for (const LevelStats& s : ComputeLevelStats(v.rows))
        out.byLevel[s.level] = s;
    // Points into v.rows, which stays unchanged while the map lives. Rows may come in any order,
    // since the higher level replaces the lower; a missing run starts as a null pointer, which the
    // test below checks first.
    std::map<int, const LevelRow*> last; // run -> its last row
    for (const LevelRow& r : v.rows)
        if (!last[r.run] || last[r.run]->level < r.level)
            last[r.run] = &r;
    for (const auto& [run, row] : last) {
        if (row->result == "win" && row->level >= levels)
            ++out.through;
        else if (row->result != "win")
            ++out.lost;
    }
    return out;
}

std::string Legend(const Sweep& sweep, size_t index, const SweepVariant& v)
{
    // Gives text such as "1: x0.8 x1.5". Anything over 28 characters is cut to 26 plus two dots,
    // so a label never exceeds 28.
    std::string text = std::to_string(index + 1) + ":";
    for (size_t c = 0; c < sweep.changes.size(); ++c)
        text += " " + sweep.changes[c].ChoiceText(v.choices.at(c));
    return text.size() <= 28 ? text : text.substr(0, 26) + "..";
}

bool WriteChart(const Sweep& sweep, const std::vector<SweepVariant>& variants,
                const std::vector<VariantStats>& stats, const std::string& path, std::string& error)
{
    // A panel is filled before the next is added: adding one moves the others.
    Chart chart(960, 1200, "Sweep: win rate, clear time and upgrade prices by level, per variant");
    // Adds one panel and draws a line per variant; point picks the measure from a level's
    // statistics, and an empty optional leaves that level without a point. With eight colours, the
    // ninth variant (i = 8) takes the first colour again, dashed.
    auto panel = [&](const char* yLabel, bool legend, auto&& point) {
        Panel& p = chart.AddPanel(yLabel);
        for (size_t i = 0; i < variants.size(); ++i) {
            std::vector<double> x, y;
            for (const auto& [level, s] : stats[i].byLevel)
                if (std::optional<double> v = point(s)) {
                    x.push_back(level);
                    y.push_back(*v);
                }
            // Past the palette the colours come round again, dashed.
            p.AddLine(x, y, kPalette[i % kColors], legend ? Legend(sweep, i, variants[i]) : "", i >= kColors);
        }
    };
    // One legend, on the top panel: the variants are the same in all three.
    panel("won (% of runs that played the level)", true,
          [](const LevelStats& s) -> std::optional<double> { return 100.0 * s.winRate; });
    panel("clear time median (s, won plays)", false, [](const LevelStats& s) -> std::optional<double> {
        // Without a won play there is no clear time, and plotting the median anyway would show a
        // misleading value.
        return s.wins > 0 ? std::optional<double>(s.secondsMedian) : std::nullopt;
    });
    panel("next upgrade's price in levels of median earnings", false,
          [](const LevelStats& s) -> std::optional<double> {
              const double l = LevelsPerUpgrade(s);
              return l >= 0 ? std::optional<double>(l) : std::nullopt;
          });
    return chart.Write(path, error);
}

} // namespace

std::string VariantFolder(size_t index, size_t count)
{
    // The width is the digit count of the highest number: for 12 variants it is 2, so index 0
    // gives "variant-01" and index 11 "variant-12". The comparison below keeps the unsigned
    // subtraction from wrapping round.
    const size_t width = std::to_string(std::max<size_t>(count, 1)).size();
    std::string n = std::to_string(index + 1);
    return "variant-" + std::string(width > n.size() ? width - n.size() : 0, '0') + n;
}

std::string ComparisonCsv(const Sweep& sweep, const std::vector<SweepVariant>& variants)
{
    std::string csv = "variant";
    for (const SweepChange& c : sweep.changes)
        csv += "," + CsvField(c.label);
    csv += ",level,runs,wins,win_rate,time_median_s,time_p90_s,money_earned_median,balance_median,"
           "next_upgrade_price_median,levels_per_upgrade\n";
    for (size_t i = 0; i < variants.size(); ++i) {
        // The variant number and its choices are the same on each of its lines, so they are built
        // once. They must follow the header's order: number, changes, then measures.
        std::string prefix = std::to_string(i + 1);
        for (size_t c = 0; c < sweep.changes.size(); ++c)
            prefix += "," + CsvField(sweep.changes[c].ChoiceText(variants[i].choices.at(c)));
        // A variant without statistics adds no line. Clear times without a win and the upgrade
        // ratio without a value stay empty fields rather than zeros, so that a reader of the table
        // does not average them in.
        for (const LevelStats& s : ComputeLevelStats(variants[i].rows)) {
            const double l = LevelsPerUpgrade(s);
            csv += prefix + "," + std::to_string(s.level) + "," + std::to_string(s.runs) + "," +
                   std::to_string(s.wins) + "," + Fixed(s.winRate, 4) + "," +
                   (s.wins ? Fixed(s.secondsMedian, 3) : "") + "," + (s.wins ? Fixed(s.secondsP90, 3) : "") +
                   "," + Fixed(s.moneyEarnedMedian, 1) + "," + Fixed(s.moneyAfterMedian, 1) + "," +
                   Fixed(s.nextUpgradePriceMedian, 1) + "," + (l >= 0 ? Fixed(l, 3) : "") + "\n";
        }
    }
    return csv;
}

// The folder `out` must already exist, because opening a file stream does not create it. A failure
// returns at once, leaving whatever was written before it in place.
bool WriteComparison(const Sweep& sweep, const std::vector<SweepVariant>& variants, const SweepInfo& info,
                     const std::string& out, std::string& error)
{
    std::vector<VariantStats> stats;
    int maxLevel = 0;
    size_t rows = 0;
    for (const SweepVariant& v : variants) {
        stats.push_back(StatsOf(v, info.levels));
        // The map is ordered by level, so its last key is the highest level this variant reached.
        // The largest over all variants sets the row count of the tables below.
        if (!stats.back().byLevel.empty())
            maxLevel = std::max(maxLevel, stats.back().byLevel.rbegin()->first);
        rows += v.rows.size();
    }
    {
        std::ofstream csv(out + "/comparison.csv");
        csv << ComparisonCsv(sweep, variants);
        // A stream that failed to open stays in its failed state through the writes, so this one
        // test covers both.
        if (!csv) {
            error = out + "/comparison.csv: cannot be written";
            return false;
        }
    }

    std::ofstream md(out + "/comparison.md");
    md << "# Sweep comparison\n\n";
    // The seed range includes both ends: seed 1 with 20 runs reads "1 to 20".
    md << variants.size() << " variants of `" << info.sweepName << "`, each " << info.runs
       << " runs of up to " << info.levels << " levels with the same seeds " << info.seed << " to "
       << info.seed + static_cast<unsigned>(info.runs) - 1 << "; " << rows << " levels played in "
       << Fixed(info.wallSeconds, 1) << " s, " << info.jobs << " games at a time.\n\n";
    md << "## Changes\n\n";
    for (size_t c = 0; c < sweep.changes.size(); ++c) {
        const SweepChange& ch = sweep.changes[c];
        md << "- " << c + 1 << ". `" << ch.file << "` at `" << ch.pointer
           << "`: " << (ch.values.empty() ? "factors" : "values");
        for (size_t k = 0; k < ch.Choices(); ++k)
            md << (k ? ", " : " ") << "`" << ch.ChoiceText(k) << "`";
        // The label is shown only when it differs from the default, file and pointer joined by a
        // space, which the line already gives.
        md << (ch.label != ch.file + " " + ch.pointer ? " (\"" + ch.label + "\")" : "") << "\n";
    }
    md << "\nA factor on an integer gives the nearest integer (halves away from zero); on a real number, the "
          "product.\n\n## Variants\n\n| variant |";
    for (const SweepChange& c : sweep.changes)
        md << " " << MdCell(c.label) << " |";
    // Header, alignment row and data rows must agree on their columns: the variant, one per
    // change, then six more. A column added here needs its marker and its cell too.
    md << " runs through | lost | crashed or hung | levels played | data hash | folder |\n|---:|";
    for (size_t c = 0; c < sweep.changes.size(); ++c)
        md << "---|";
    md << "---:|---:|---:|---:|---|---|\n";
    for (size_t i = 0; i < variants.size(); ++i) {
        const SweepVariant& v = variants[i];
        md << "| " << i + 1 << " |";
        for (size_t c = 0; c < sweep.changes.size(); ++c)
            md << " `" << MdCell(sweep.changes[c].ChoiceText(v.choices.at(c))) << "` |";
        md << " " << stats[i].through << " | " << stats[i].lost << " | " << v.failedRuns << " | "
           << v.rows.size() << " | `" << v.dataHash << "` | [" << v.folder << "](" << v.folder
           << "/summary.md) |\n";
    }

    // One table per measure: a row per level, a column per variant.
    auto table = [&](const char* title, const char* note, auto&& cell) {
        // Writes one section, with cell turning a level's statistics into text. Columns carry the
        // variant numbers of the table above.
        md << "\n## " << title << "\n\n" << note << "\n\n| level |";
        for (size_t i = 0; i < variants.size(); ++i)
            md << " " << i + 1 << " |";
        md << "\n|---:|";
        for (size_t i = 0; i < variants.size(); ++i)
            md << "---:|";
        md << "\n";
        // Runs up to the highest level any variant reached, so a variant that ended sooner gets
        // "-" in the remaining rows. Every fifth level is marked as a boss level.
        for (int level = 1; level <= maxLevel; ++level) {
            md << "| " << level << (level % 5 == 0 ? " (boss)" : "") << " |";
            for (const VariantStats& s : stats) {
                auto it = s.byLevel.find(level);
                md << " " << (it == s.byLevel.end() ? std::string("-") : cell(it->second)) << " |";
            }
            md << "\n";
        }
    };
    table("Win rate", "Of the runs that played the level (their number after the rate).",
          [](const LevelStats& s) {
              return Fixed(s.winRate * 100.0, 0) + " % (" + std::to_string(s.runs) + ")";
          });
    table("Clear time", "Median of the won plays, in seconds.",
          [](const LevelStats& s) { return s.wins ? Fixed(s.secondsMedian, 1) : std::string("-"); });
    table("Money against upgrade prices",
          "Median money earned in the level / median price of the cheapest next upgrade at its end (and how "
          "many levels of earnings that price is; - when every track is at its maximum).",
          [](const LevelStats& s) {
              // Earnings of 200 and a price of 500 read "200 / 500 (2.5)".
              const double l = LevelsPerUpgrade(s);
              return Fixed(s.moneyEarnedMedian, 0) + " / " + Fixed(s.nextUpgradePriceMedian, 0) +
                     (l >= 0 ? " (" + Fixed(l, 1) + ")" : std::string(" (-)"));
          });
    md << "\n## Chart\n\n![win rate, clear time and prices per variant](comparison.png)\n";
    if (!md) {
        error = out + "/comparison.md: cannot be written";
        return false;
    }
    return WriteChart(sweep, variants, stats, out + "/comparison.png", error);
}

} // namespace game::sim
