/*
 * Turns the level rows of many simulated runs into a report folder: a CSV of the rows, a memory
 * log, a Markdown summary and three PNG charts. WriteResults gathers and sorts the rows, writes
 * the two CSV files, reduces the rows to figures per level and passes those to the summary and the
 * charts, stopping at the first step that fails. The comparison of two result folders reads their
 * rows back from levels.csv and reduces them with the same function, so its figures are computed
 * as the report's are. Medians and percentiles go through one Quantile, which gives 0 for an empty
 * set; the code that prints them has to tell that apart from a real 0.
 */
#include "sim/Report.h"

#include "sim/Plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace game::sim {

namespace fs = std::filesystem;

namespace {

constexpr Rgb kBlue{47, 111, 214};
constexpr Rgb kRed{214, 69, 65};
constexpr Rgb kGreen{40, 160, 90};
constexpr Rgb kOrange{230, 140, 30};
constexpr Rgb kPurple{130, 80, 190};

std::string Fixed(double v, int digits = 1)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

// Takes a fraction, not a percentage: 0.256 gives "26 %".
std::string Percent(double v)
{
    return Fixed(v * 100.0, 0) + " %";
}

// Writes the three charts one after another and returns at the first that fails, so charts already
// written stay in the folder. The stats must be in ascending level order, because their levels
// become the x values of the curves.
bool WriteCharts(const std::vector<LevelStats>& stats, const std::string& out, std::string& error)
{
    std::vector<double> lv, won;
    for (const LevelStats& s : stats)
        lv.push_back(s.level);
    // Picks one figure out of each level's stats by member pointer. The result is in the order of
    // stats and so lines up with lv, point by point.
    auto col = [&](double LevelStats::*m) {
        std::vector<double> v;
        for (const LevelStats& s : stats)
            v.push_back(s.*m);
        return v;
    };
    // Levels nobody won have no clear time: leave them out of the time curve.
    std::vector<double> tx, t10, t50, t90;
    for (const LevelStats& s : stats)
        if (s.wins > 0) {
            tx.push_back(s.level);
            t10.push_back(s.secondsP10);
            t50.push_back(s.secondsMedian);
            t90.push_back(s.secondsP90);
        }

    Chart time(960, 960, "Clear time, damage taken and wins by level");
    Panel& pt = time.AddPanel("clear time (s, won levels)");
    pt.AddBand(tx, t10, t90, kBlue, "10th-90th percentile");
    pt.AddLine(tx, t50, kBlue, "median");
    Panel& pd = time.AddPanel("damage taken (hp)");
    pd.AddBand(lv, col(&LevelStats::damageP10), col(&LevelStats::damageP90), kRed, "10th-90th percentile");
    pd.AddLine(lv, col(&LevelStats::damageMedian), kRed, "median");
    Panel& pw = time.AddPanel("% of runs");
    std::vector<double> winPct, reachPct;
    // The first entry is the lowest level that was played, and its run count stands for 100 %.
    // With 20 runs there and 15 at level 4, of which 12 won, level 4 shows 75 % played and 80 %
    // won. The floor of 1 avoids a division by zero.
    const double runs = stats.empty() ? 1.0 : std::max(1, stats.front().runs);
    for (const LevelStats& s : stats) {
        winPct.push_back(100.0 * s.winRate);
        reachPct.push_back(100.0 * s.runs / runs);
    }
    pw.AddLine(lv, reachPct, kBlue, "runs that played the level", true);
    pw.AddLine(lv, winPct, kGreen, "of them, won");
    if (!time.Write(out + "/clear-time.png", error))
        return false;

    Chart money(960, 520, "Money earned per level against the next upgrade's price");
    Panel& pm = money.AddPanel("money");
    pm.AddBand(lv, col(&LevelStats::moneyEarnedP10), col(&LevelStats::moneyEarnedP90), kGreen,
               "earned: 10th-90th percentile");
    pm.AddLine(lv, col(&LevelStats::moneyEarnedMedian), kGreen, "earned: median");
    pm.AddLine(lv, col(&LevelStats::moneyAfterMedian), kBlue, "balance: median", true);
    pm.AddSteps(lv, col(&LevelStats::nextUpgradePriceMedian), kOrange, "next upgrade's price");
    if (!money.Write(out + "/money.png", error))
        return false;

    Chart prog(960, 960, "Player level, chests and weapons by level");
    Panel& pl = prog.AddPanel("player level");
    pl.AddBand(lv, col(&LevelStats::playerLevelP10), col(&LevelStats::playerLevelP90), kPurple,
               "10th-90th percentile");
    pl.AddLine(lv, col(&LevelStats::playerLevelMedian), kPurple, "median");
    Panel& pc = prog.AddPanel("chests per run");
    pc.AddLine(lv, col(&LevelStats::chestsTotalMean), kOrange, "earned so far (mean)");
    pc.AddLine(lv, col(&LevelStats::chestsOpenedTotalMean), kGreen, "opened so far (mean)");
    pc.AddLine(lv, col(&LevelStats::chestsEarnedMean), kBlue, "earned per level (mean)", true);
    Panel& pu = prog.AddPanel("weapons unlocked per run (cards reached the cost)");
    pu.AddSteps(lv, col(&LevelStats::weaponsUnlockedMean), kRed, "mean");
    return prog.Write(out + "/progression.png", error);
}

bool WriteSummary(const std::vector<RunOutcome>& outcomes, const std::vector<LevelRow>& rows,
                  const std::vector<LevelStats>& stats, const ReportInfo& info, const std::string& path,
                  std::string& error)
{
    std::ofstream md(path);
    if (!md) {
        error = path + ": cannot be written";
        return false;
    }
    const SimOptions& o = info.options;
    int failed = 0, lost = 0, through = 0;
    // Each outcome falls in exactly one group. Failure is tested first, so a run that crashed is
    // not also counted as lost on account of its last row. Otherwise the last row decides: a
    // result other than "win" there means that the run ended early.
    for (const RunOutcome& r : outcomes) {
        if (r.failed)
            ++failed;
        else if (!r.rows.empty() && r.rows.back().result != "win")
            ++lost;
        else
            ++through;
    }
    md << "# Balance simulation\n\n";
    // A shard plays only some of the runs, so its seeds are not one unbroken range and are listed
    // instead of given as first to last.
    if (o.shard.count > 1) {
        const std::vector<int> mine = RunsOfShard(o.runs, o.shard);
        std::string seeds;
        for (size_t i = 0; i < mine.size(); ++i) {
            // At i = 2 the loop jumps to the last entry. For runs 0, 3, 6 and 9 with a base seed
            // of 1 the text becomes "1, 4, ..., 10". Three runs or fewer are listed in full.
            if (mine.size() > 3 && i == 2) { // the first two, then the last
                seeds += "..., ";
                i = mine.size() - 1;
            }
            seeds +=
                std::to_string(o.seed + static_cast<unsigned>(mine[i])) + (i + 1 < mine.size() ? ", " : "");
        }
        // The speed is given as 0 when no time was measured, to avoid dividing by zero. The same
        // guard is in the unsharded branch.
        md << "Shard " << o.shard.index << " of " << o.shard.count << ": " << mine.size() << " of " << o.runs
           << " runs (every run i with i mod " << o.shard.count << " = " << o.shard.index << ") of up to "
           << o.levels << " levels, seeds " << seeds << ", data `" << info.dataDir << "` (hash `"
           << info.dataHash << "`), " << info.jobs << " at a time, " << Fixed(info.wallSeconds) << " s, "
           << rows.size() << " levels played ("
           << Fixed(info.wallSeconds > 0 ? rows.size() / info.wallSeconds : 0)
           << " levels/s). `flushpoint simulate --merge` joins the shards.\n\n";
    } else
        md << o.runs << " runs of up to " << o.levels << " levels, seeds " << o.seed << " to "
           << o.seed + static_cast<unsigned>(o.runs) - 1 << ", data `" << info.dataDir << "` (hash `"
           << info.dataHash << "`), " << info.jobs << " at a time, " << Fixed(info.wallSeconds) << " s, "
           << rows.size() << " levels played ("
           << Fixed(info.wallSeconds > 0 ? rows.size() / info.wallSeconds : 0) << " levels/s).\n\n";
    if (info.mergedShards > 0)
        md << "Played as " << info.mergedShards << " shards and merged: the time is the longest shard's, "
           << "the games at a time all the shards' together.\n\n";
    md << "Runs that played all their levels: " << through << "; ended by a loss or a timeout: " << lost
       << "; crashed or hung: " << failed << ".\n\n";
    if (failed > 0) {
        md << "## Failed runs\n\n";
        for (const RunOutcome& r : outcomes)
            if (r.failed) {
                // Only the first line of the reason is kept, so that each failure stays one list
                // item. Without a newline find returns npos, and substr then takes the whole text.
                std::string reason = r.reason.substr(0, r.reason.find('\n'));
                md << "- run " << r.run << " (seed " << r.seed << "): " << reason << "\n";
            }
        md << "\nA failed run plays again alone with `flushpoint --headless --bot --levels " << o.levels
           << " --fixed-dt --seed SEED --data-dir SOMEWHERE-NEW`"
           << (o.record ? "; its recording up to the failure is in `replays/`" : "") << ".\n\n";
    }
    if (o.record)
        md << "Every run's input is in `replays/seed-S.fpr`: `flushpoint --replay " << o.out
           << "/replays/seed-S.fpr` plays it again exactly, in a window or with `--headless`.\n\n";
    md << "## Per level\n\n";
    md << "Clear times are of won plays; damage is of every play. Money earned is the balance at the level's "
          "end minus the balance at its start; the price is the cheapest next upgrade level at the end (none "
          "once "
          "every track is at its maximum), and levels of earnings per upgrade is that price over the median "
          "money earned. Upgrades bought and chests opened are of the menu visit before the level; chests "
          "earned are since the previous level's end.\n\n";
    md << "| level | runs | win rate | time median (s) | time p90 (s) | damage median | damage p90 | money "
          "earned median | balance median | next upgrade price | levels of earnings per upgrade | upgrades "
          "bought "
          "(mean) | player level "
          "median | "
          "chests earned (mean) | chests opened (mean) |\n";
    md << "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    // The cells must keep the order of the header above. Times show "-" when nobody won, since
    // their quantiles would be a misleading 0. The ratio needs both figures above 0: a price of 0
    // means there is nothing left to buy, and earnings of 0 cannot be divided by. A price of 600
    // against earnings of 240 gives 2.5 levels.
    for (const LevelStats& s : stats)
        md << "| " << s.level << (s.level % 5 == 0 ? " (boss)" : "") << " | " << s.runs << " | "
           << Percent(s.winRate) << " | " << (s.wins ? Fixed(s.secondsMedian) : "-") << " | "
           << (s.wins ? Fixed(s.secondsP90) : "-") << " | " << Fixed(s.damageMedian, 0) << " | "
           << Fixed(s.damageP90, 0) << " | " << Fixed(s.moneyEarnedMedian, 0) << " | "
           << Fixed(s.moneyAfterMedian, 0) << " | " << Fixed(s.nextUpgradePriceMedian, 0) << " | "
           << (s.moneyEarnedMedian > 0 && s.nextUpgradePriceMedian > 0
                   ? Fixed(s.nextUpgradePriceMedian / s.moneyEarnedMedian, 1)
                   : std::string("-"))
           << " | " << Fixed(s.upgradesBoughtMean, 2) << " | " << Fixed(s.playerLevelMedian, 0) << " | "
           << Fixed(s.chestsEarnedMean, 2) << " | " << Fixed(s.chestsOpenedMean, 2) << " |\n";
    md << "\n## Weapons\n\n";
    md << "A weapon unlocks when its cards reach its cost; the level given is the first a run played with it "
          "unlocked (the cards come from chests opened in the menu before it). Level 1 for the weapon every "
          "install starts with.\n\n";
    std::vector<WeaponUnlock> unlocks = WeaponUnlocks(rows);
    // Its size is the "of N" in the weapon table: the number of distinct runs with at least one
    // row. A run that failed before finishing a level has no row and is not counted.
    std::map<int, int> reached; // run -> its last level
    for (const LevelRow& r : rows)
        reached[r.run] = std::max(reached[r.run], r.level);
    if (unlocks.empty())
        md << "No weapon was recorded unlocked.\n";
    else {
        md << "| weapon | unlocked in runs | unlock level median | earliest | latest | first in hand "
              "(median) |\n";
        md << "|---|---:|---:|---:|---:|---:|\n";
        // The number of runs in hand is shown beside the median because it can be far smaller than
        // the number that unlocked the weapon. With no such run the median is a meaningless 0, so
        // the cell says "never".
        for (const WeaponUnlock& w : unlocks)
            md << "| `" << w.name << "` | " << w.runs << " of " << reached.size() << " | "
               << Fixed(w.levelMedian, 0) << " | " << w.earliest << " | " << w.latest << " | "
               << (w.inHandRuns ? Fixed(w.inHandMedian, 0) + " (" + std::to_string(w.inHandRuns) +
                                      (w.inHandRuns == 1 ? " run)" : " runs)")
                                : std::string("never"))
               << " |\n";
    }
    md << "\n## Charts\n\n![clear time and damage](clear-time.png)\n\n![money](money.png)\n\n"
          "![player level and chests](progression.png)\n";
    return static_cast<bool>(md);
}

} // namespace

// Interpolates linearly between the two nearest ranks. For 10, 20, 30, 40 and q = 0.9 the position
// is 0.9 * 3 = 2.7, which gives 30 + 10 * 0.7 = 37. The vector is taken by value because it is
// sorted here, so callers keep their order. An empty set gives 0, and q is clamped to 0..1.
double Quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    double pos = std::clamp(q, 0.0, 1.0) * static_cast<double>(v.size() - 1);
    size_t i = static_cast<size_t>(pos);
    // Reached with a single value or with q = 1, where there is no next element to interpolate
    // towards.
    if (i + 1 >= v.size())
        return v.back();
    return v[i] + (v[i + 1] - v[i]) * (pos - static_cast<double>(i));
}

std::vector<LevelStats> ComputeLevelStats(const std::vector<LevelRow>& rows)
{
    int maxLevel = 0;
    for (const LevelRow& r : rows)
        maxLevel = std::max(maxLevel, r.level);
    // These live outside the level loop and carry each run's total from one level to the next,
    // which works only because levels are visited in ascending order. A run that earns 2 chests at
    // level 1 and 1 at level 2 adds 2 to the first level's total and 3 to the second's.
    std::map<int, double> chestsSoFar, openedSoFar; // run -> chests earned (opened) up to the level summed
    std::vector<LevelStats> out;
    for (int level = 1; level <= maxLevel; ++level) {
        LevelStats s;
        s.level = level;
        std::vector<double> secs, dmg, earned, after, price, plevel, chests;
        double chestTotal = 0, openedTotal = 0, unlockedSum = 0;
        for (const LevelRow& r : rows) {
            if (r.level != level)
                continue;
            ++s.runs;
            // Only wins give a clear time; a lost or timed-out play would distort the median.
            // Damage, money and the other columns take every play.
            if (r.result == "win") {
                ++s.wins;
                secs.push_back(r.seconds);
            }
            dmg.push_back(r.damageTaken);
            earned.push_back(r.MoneyEarned());
            after.push_back(r.moneyAfter);
            price.push_back(r.nextUpgradePrice);
            plevel.push_back(r.playerLevel);
            chests.push_back(r.chestsEarned);
            // The run's total is raised before it is read, so the level's own chests are included
            // in the "so far" figures.
            chestsSoFar[r.run] += r.chestsEarned;
            chestTotal += chestsSoFar[r.run];
            openedSoFar[r.run] += r.chestsOpened;
            openedTotal += openedSoFar[r.run];
            // The names are separated by ';', so there is one more name than separators: "a;b;c"
            // counts as 3. The empty text has to be tested first, or it would count as one weapon.
            if (!r.unlocked.empty())
                unlockedSum += 1 + static_cast<double>(std::count(r.unlocked.begin(), r.unlocked.end(), ';'));
        }
        // A level between others may have no rows at all. Leaving it out avoids dividing by zero
        // and keeps an all-zero point off the charts.
        if (s.runs == 0)
            continue;
        s.winRate = static_cast<double>(s.wins) / s.runs;
        s.secondsMedian = Quantile(secs, 0.5);
        s.secondsP10 = Quantile(secs, 0.1);
        s.secondsP90 = Quantile(secs, 0.9);
        s.damageMedian = Quantile(dmg, 0.5);
        s.damageP10 = Quantile(dmg, 0.1);
        s.damageP90 = Quantile(dmg, 0.9);
        s.moneyEarnedMedian = Quantile(earned, 0.5);
        s.moneyEarnedP10 = Quantile(earned, 0.1);
        s.moneyEarnedP90 = Quantile(earned, 0.9);
        s.moneyAfterMedian = Quantile(after, 0.5);
        s.nextUpgradePriceMedian = Quantile(price, 0.5);
        s.playerLevelMedian = Quantile(plevel, 0.5);
        s.playerLevelP10 = Quantile(plevel, 0.1);
        s.playerLevelP90 = Quantile(plevel, 0.9);
        double sum = 0;
        for (double c : chests)
            sum += c;
        s.chestsEarnedMean = sum / s.runs;
        // A second pass, because each row's share is divided by s.runs, which is final only once
        // the first pass is over.
        for (const LevelRow& r : rows)
            if (r.level == level) {
                s.chestsOpenedMean += static_cast<double>(r.chestsOpened) / s.runs;
                s.upgradesBoughtMean += static_cast<double>(r.upgradesBought) / s.runs;
            }
        // Divided by the runs that played this level, not by all runs. A run that ended earlier
        // drops out with its chests, so these curves can dip from one level to the next even
        // though no single run's total does.
        s.chestsTotalMean = chestTotal / s.runs;
        s.chestsOpenedTotalMean = openedTotal / s.runs;
        s.weaponsUnlockedMean = unlockedSum / s.runs;
        out.push_back(s);
    }
    return out;
}

// Finds, for each weapon, the first level at which each run had it unlocked and the first at which
// it was in hand, then sums this up over the runs. The result lists weapons named in some row's
// unlocked column; one that was only ever seen in hand is not included.
std::vector<WeaponUnlock> WeaponUnlocks(const std::vector<LevelRow>& rows)
{
    // weapon -> run -> first level: unlocked, and in hand.
    std::map<std::string, std::map<int, int>> unlocked, inHand;
    // Keeps the lowest level seen for a run, so the rows may come in any order.
    auto first = [](std::map<int, int>& perRun, int run, int level) {
        auto [it, added] = perRun.emplace(run, level);
        if (!added)
            it->second = std::min(it->second, level);
    };
    for (const LevelRow& r : rows) {
        // Splits at ';' and skips empty pieces, so "a;;b" gives a and b. The last piece ends at
        // the text's size, which moves at past the end and stops the loop.
        for (size_t at = 0; at < r.unlocked.size();) {
            size_t end = r.unlocked.find(';', at);
            if (end == std::string::npos)
                end = r.unlocked.size();
            if (end > at)
                first(unlocked[r.unlocked.substr(at, end - at)], r.run, r.level);
            at = end + 1;
        }
        if (!r.weapon.empty())
            first(inHand[r.weapon], r.run, r.level);
    }
    std::vector<WeaponUnlock> out;
    for (const auto& [name, perRun] : unlocked) {
        WeaponUnlock w;
        w.name = name;
        // Never empty here: a weapon's map is created in the same statement that stores its first
        // run. That is what allows min_element and max_element to be dereferenced below.
        std::vector<double> levels;
        for (const auto& [run, level] : perRun)
            levels.push_back(level);
        w.runs = static_cast<int>(levels.size());
        w.levelMedian = Quantile(levels, 0.5);
        w.earliest = static_cast<int>(*std::min_element(levels.begin(), levels.end()));
        w.latest = static_cast<int>(*std::max_element(levels.begin(), levels.end()));
        std::vector<double> held;
        // Looked up with find and not with [], which would add an entry for a weapon nobody held.
        // For such a weapon held stays empty, and both the run count and the median are 0.
        if (auto it = inHand.find(name); it != inHand.end())
            for (const auto& [run, level] : it->second)
                held.push_back(level);
        w.inHandRuns = static_cast<int>(held.size());
        w.inHandMedian = Quantile(held, 0.5);
        out.push_back(w);
    }
    // Earliest median first, and at the same median the weapon unlocked in more runs. Full ties
    // stay in name order, because the map yields names sorted and the sort is stable.
    std::stable_sort(out.begin(), out.end(), [](const WeaponUnlock& a, const WeaponUnlock& b) {
        return a.levelMedian != b.levelMedian ? a.levelMedian < b.levelMedian : a.runs > b.runs;
    });
    return out;
}

// Gives the lowest level at which any run held each weapon, going by the weapon in hand and not by
// the unlocked list. Sorted by level, with ties in name order thanks to the map and the stable
// sort. Rows without a weapon are ignored.
std::vector<std::pair<std::string, int>> WeaponFirstLevels(const std::vector<LevelRow>& rows)
{
    std::map<std::string, int> first;
    for (const LevelRow& r : rows)
        if (!r.weapon.empty()) {
            auto [it, added] = first.emplace(r.weapon, r.level);
            if (!added)
                it->second = std::min(it->second, r.level);
        }
    std::vector<std::pair<std::string, int>> out(first.begin(), first.end());
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    return out;
}

// The output folder must exist already, since opening a file does not create it. Files written
// before a failure are left in place, and error names the one that failed to open.
bool WriteResults(const std::vector<RunOutcome>& outcomes, const ReportInfo& info, std::string& error)
{
    const std::string& out = info.options.out;
    std::vector<LevelRow> rows;
    for (const RunOutcome& r : outcomes)
        rows.insert(rows.end(), r.rows.begin(), r.rows.end());
    // Puts the rows in run order whatever order the outcomes came in, and by level within a run.
    // The play counter of the memory log below depends on this. Rows equal in both keep their
    // original order.
    std::stable_sort(rows.begin(), rows.end(), [](const LevelRow& a, const LevelRow& b) {
        return a.run != b.run ? a.run < b.run : a.level < b.level;
    });
    {
        // The inner block closes this file before the next one is begun.
        std::ofstream csv(out + "/levels.csv");
        if (!csv) {
            error = out + "/levels.csv: cannot be written";
            return false;
        }
        csv << CsvHeader() << "\n";
        for (const LevelRow& r : rows)
            csv << ToCsv(r) << "\n";
        if (!csv) {
            error = out + "/levels.csv: cannot be written";
            return false;
        }
    }
    {
        // The games' resident memory after every level played, in play order: for long runs (the soak).
        std::ofstream mem(out + "/memory.csv");
        mem << "run,seed,played,level,result,rss_kib\n";
        // Counts the rows of each run as they are written. A new entry starts at 0 and is raised
        // before printing, so a run's first row gets 1 whatever its level number is.
        std::map<int, int> played;
        for (const LevelRow& r : rows)
            mem << r.run << "," << r.seed << "," << ++played[r.run] << "," << r.level << "," << r.result
                << "," << r.rssKib << "\n";
        if (!mem) {
            error = out + "/memory.csv: cannot be written";
            return false;
        }
    }
    std::vector<LevelStats> stats = ComputeLevelStats(rows);
    // The summary comes before the charts it links to, and if it fails the charts are not drawn.
    return WriteSummary(outcomes, rows, stats, info, out + "/summary.md", error) &&
           WriteCharts(stats, out, error);
}

// Prints a table of the two folders' figures side by side. The return value says whether both
// files could be read, not whether they agree: differing levels still return true and show only in
// the printed count.
bool CompareResults(const std::string& a, const std::string& b)
{
    std::vector<LevelRow> ra, rb;
    std::string error;
    if (!ReadCsvFile(a + "/levels.csv", ra, error) || !ReadCsvFile(b + "/levels.csv", rb, error)) {
        std::fprintf(stderr, "flushpoint simulate: --compare: %s\n", error.c_str());
        return false;
    }
    std::vector<LevelStats> sa = ComputeLevelStats(ra), sb = ComputeLevelStats(rb);
    // The pointers refer to elements of sa and sb, so those vectors must not change while the maps
    // are in use.
    std::map<int, const LevelStats*> ma, mb;
    for (const LevelStats& s : sa)
        ma[s.level] = &s;
    for (const LevelStats& s : sb)
        mb[s.level] = &s;
    // The union of both sides in ascending order, so a level that only one side reached still gets
    // a line.
    std::set<int> levels;
    for (auto& [l, _] : ma)
        levels.insert(l);
    for (auto& [l, _] : mb)
        levels.insert(l);
    std::printf("A = %s (%zu rows), B = %s (%zu rows); each cell is A -> B (difference)\n", a.c_str(),
                ra.size(), b.c_str(), rb.size());
    std::printf("%-6s %-8s %-22s %-24s %-24s %-22s\n", "level", "runs", "win rate", "clear time median s",
                "damage median", "money earned median");
    // The sign of the difference is always printed: 12 and 10.5 with one digit give "12.0 -> 10.5
    // (-1.5)". The flag is for figures that one side does not have.
    auto cell = [](double x, double y, int digits, bool have) {
        if (!have)
            return std::string("-");
        char buf[96];
        std::snprintf(buf, sizeof buf, "%.*f -> %.*f (%+.*f)", digits, x, digits, y, digits, y - x);
        return std::string(buf);
    };
    // Takes the place of a level one side never reached. Its run count of 0 shows the gap, as in
    // "20/0", and the other figures are compared against 0.
    static const LevelStats kNone{};
    int changed = 0;
    for (int l : levels) {
        const LevelStats& x = ma.count(l) ? *ma[l] : kNone;
        const LevelStats& y = mb.count(l) ? *mb[l] : kNone;
        char runs[32];
        std::snprintf(runs, sizeof runs, "%d/%d", x.runs, y.runs);
        // The clear time is shown only when both sides have a win at this level, since without one
        // the median is 0 and the difference would mean nothing.
        std::printf("%-6d %-8s %-22s %-24s %-24s %-22s\n", l, runs,
                    cell(x.winRate * 100, y.winRate * 100, 0, true).c_str(),
                    cell(x.secondsMedian, y.secondsMedian, 1, x.wins && y.wins).c_str(),
                    cell(x.damageMedian, y.damageMedian, 0, true).c_str(),
                    cell(x.moneyEarnedMedian, y.moneyEarnedMedian, 0, true).c_str());
        // Compares the unrounded values exactly, so a level can count as different although its
        // printed cells look the same. The win rate needs no test of its own, as it follows from
        // runs and wins.
        if (x.runs != y.runs || x.wins != y.wins || x.secondsMedian != y.secondsMedian ||
            x.damageMedian != y.damageMedian || x.moneyEarnedMedian != y.moneyEarnedMedian)
            ++changed;
    }
    std::printf("%d of %zu levels differ\n", changed, levels.size());
    return true;
}

} // namespace game::sim
