// The balance simulator and input recordings: the row format, the statistics, the progress line and the
// charts in process; then the real game end to end: the same seed gives the same rows, the progress bar
// reaches 100 %, a crashing and a hanging run are reported with their seeds while the others finish, bad
// data stops the simulation, and a recorded bot run replays to the same analytics lines and saves.

#include "GameProcess.h"
#include "sim/LevelRow.h"
#include "sim/Plot.h"
#include "sim/Report.h"
#include "sim/Simulator.h"

#include "platform/app/InputRecording.h"
#include "platform/data/DataHash.h"
#include "platform/data/DataReader.h"
#include "platform/save/SaveDatabase.h"
#include "platform/ui/Sprite.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <sys/wait.h>

using namespace game::sim;
namespace fs = std::filesystem;

namespace {

// Fills in the rest from the arguments: the seed is 10 plus the run, every fifth level is a boss
// level, and the weapon changes from "Rifle" to "Shotgun" at level 3. The statistics tests count
// on that change. Fields not set here keep the defaults of LevelRow.
LevelRow Row(int run, int level, const char* result, double seconds, double damage, int before, int after)
{
    LevelRow r;
    r.run = run;
    r.seed = 10u + static_cast<unsigned>(run);
    r.level = level;
    r.counter = level - 1;
    r.boss = level % 5 == 0;
    r.seconds = seconds;
    r.damageTaken = damage;
    r.result = result;
    r.moneyBefore = before;
    r.moneyAfter = after;
    r.weapon = level >= 3 ? "Shotgun" : "Rifle";
    return r;
}

} // namespace

TEST(LevelRowCsv, RoundTripsAndRejectsMalformedLines)
{
    LevelRow r = Row(3, 7, "lose", 21.25, 42.5, 100, 135);
    r.part = 4;
    r.enemies = 6;
    r.killed = 5;
    r.healthLeft = 0;
    r.upgradesBought = 2;
    r.upgradeLevels = 5;
    r.nextUpgradePrice = 250;
    r.playerLevel = 3;
    r.chestsEarned = 1;
    r.chestsOpened = 2;
    r.unlocked = "Rifle;Flush Cannon";
    LevelRow back;
    ASSERT_TRUE(FromCsv(ToCsv(r), back));
    // Comparing the text of both rows covers every written column at once, so a new column is
    // checked here without another line.
    EXPECT_EQ(ToCsv(back), ToCsv(r));
    EXPECT_EQ(back.MoneyEarned(), 35);
    const std::string header = CsvHeader(), line = ToCsv(r);
    // Equal comma counts mean as many titles as values. This works because none of the values
    // contains a comma at this point.
    EXPECT_EQ(std::count(header.begin(), header.end(), ','), std::count(line.begin(), line.end(), ','));

    // A name with a comma must not shift the columns.
    r.weapon = "Big, bad";
    ASSERT_TRUE(FromCsv(ToCsv(r), back));
    // The comma is replaced by an underscore on writing and is not restored on reading; the space
    // after it stays.
    EXPECT_EQ(back.weapon, "Big_ bad");

    // A folder written before the unlocked column still reads, with no unlocks.
    std::string old = ToCsv(r).substr(0, ToCsv(r).rfind(','));
    // Cutting at the last comma removes the unlocked column, which therefore has to remain the
    // last one. `back` still holds the weapons of the previous read, so the empty result also
    // shows that old contents are cleared.
    ASSERT_TRUE(FromCsv(old, back));
    EXPECT_EQ(back.weapon, "Big_ bad");
    EXPECT_EQ(back.unlocked, "");

    std::string good = ToCsv(r);
    // In turn: no text at all, one column too many, two columns too few, and a run that is not a
    // number. Only the single missing column of the older format is accepted.
    for (const std::string& bad : {std::string(""), good + ",extra", old.substr(0, old.rfind(',')),
                                   std::regex_replace(good, std::regex("^3,"), "x,")})
        EXPECT_FALSE(FromCsv(bad, back)) << bad;
}

TEST(LevelStatsTest, QuantilesWinRatesAndFirstWeapons)
{
    // The quantile sorts its values and interpolates between neighbours: for {0, 10} at 0.9 the
    // position is 0.9 * (2 - 1), which gives 9. An empty list gives 0, so a level without a won
    // play still has a number.
    EXPECT_DOUBLE_EQ(Quantile({}, 0.5), 0.0);
    EXPECT_DOUBLE_EQ(Quantile({5, 1, 3}, 0.5), 3.0);
    EXPECT_DOUBLE_EQ(Quantile({0, 10}, 0.9), 9.0);
    EXPECT_DOUBLE_EQ(Quantile({1, 2, 3, 4}, 1.0), 4.0);

    // Two runs: run 0 wins levels 1 and 2 and loses level 3, run 1 wins level 1 and loses level 2.
    // Level 3 was therefore played once.
    std::vector<LevelRow> rows = {Row(0, 1, "win", 10, 0, 0, 20), Row(0, 2, "win", 20, 10, 20, 50),
                                  Row(0, 3, "lose", 5, 100, 50, 55), Row(1, 1, "win", 12, 4, 0, 30),
                                  Row(1, 2, "lose", 8, 100, 30, 30)};
    // Run 0 earns a chest at level 2 and another at level 3. The mean is of running totals: at
    // level 2 the runs have 1 and 0, giving 0.5; at level 3 only run 0 is left, with 2.
    rows[1].chestsEarned = 1;
    rows[2].chestsEarned = 1;
    std::vector<LevelStats> s = ComputeLevelStats(rows);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].runs, 2);
    EXPECT_DOUBLE_EQ(s[0].winRate, 1.0);
    // The median of 10 and 12 seconds; the money below is the median of 20 and 30 earned.
    EXPECT_DOUBLE_EQ(s[0].secondsMedian, 11.0);
    EXPECT_DOUBLE_EQ(s[0].moneyEarnedMedian, 25.0);
    EXPECT_DOUBLE_EQ(s[1].winRate, 0.5);
    EXPECT_DOUBLE_EQ(s[1].secondsMedian, 20.0); // clear times count won plays only
    EXPECT_DOUBLE_EQ(s[1].damageMedian, 55.0);  // damage counts every play
    EXPECT_DOUBLE_EQ(s[1].chestsTotalMean, 0.5);
    EXPECT_EQ(s[2].runs, 1);
    EXPECT_DOUBLE_EQ(s[2].winRate, 0.0);
    EXPECT_DOUBLE_EQ(s[2].chestsTotalMean, 2.0);

    // The result is ordered by first level. The names and levels come from the weapon change
    // inside Row.
    auto weapons = WeaponFirstLevels(rows);
    ASSERT_EQ(weapons.size(), 2u);
    EXPECT_EQ(weapons[0], std::make_pair(std::string("Rifle"), 1));
    EXPECT_EQ(weapons[1], std::make_pair(std::string("Shotgun"), 3));
}

TEST(LevelStatsTest, AWeaponUnlocksAtTheFirstLevelItsCardsReachedTheCostInEachRun)
{
    std::vector<LevelRow> rows = {Row(0, 1, "win", 10, 0, 0, 20),  Row(0, 2, "win", 10, 0, 20, 40),
                                  Row(0, 3, "win", 10, 0, 40, 60), Row(1, 1, "win", 10, 0, 0, 20),
                                  Row(1, 2, "win", 10, 0, 20, 40), Row(2, 1, "lose", 10, 100, 0, 5)};
    // Every play starts with the rifle only. The lists assigned below name everything unlocked so
    // far, so a later row repeats the earlier names and a weapon's unlock level is the first row
    // of the run that has it.
    for (LevelRow& r : rows) {
        r.weapon = "Rifle";
        r.unlocked = "Rifle";
    }
    rows[1].unlocked = "Rifle;Pistol"; // run 0: the pistol at level 2, the shotgun at level 3
    rows[2].unlocked = "Rifle;Pistol;Flush Cannon";
    rows[2].weapon = "Flush Cannon";
    rows[4].unlocked = "Rifle;Pistol"; // run 1: the pistol at level 2 too
    std::vector<WeaponUnlock> w = WeaponUnlocks(rows);
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0].name, "Rifle");
    // All three runs hold the rifle at level 1, including run 2, which ends there. The pistol
    // appears in runs 0 and 1 only, hence 2 further down.
    EXPECT_EQ(w[0].runs, 3);
    EXPECT_DOUBLE_EQ(w[0].levelMedian, 1.0);
    EXPECT_EQ(w[1].name, "Pistol");
    EXPECT_EQ(w[1].runs, 2);
    EXPECT_EQ(w[1].earliest, 2);
    // Unlocking and using are counted apart: the pistol is in two lists but in no row's weapon
    // field, so no run had it in hand.
    EXPECT_EQ(w[1].inHandRuns, 0);
    EXPECT_EQ(w[2].name, "Flush Cannon");
    EXPECT_EQ(w[2].latest, 3);
    EXPECT_EQ(w[2].inHandRuns, 1);
    EXPECT_DOUBLE_EQ(w[2].inHandMedian, 3.0);

    std::vector<LevelStats> s = ComputeLevelStats(rows);
    // Index 1 is level 2, where runs 0 and 1 have two weapons each. At level 3 only run 0 is left,
    // with three.
    EXPECT_DOUBLE_EQ(s[1].weaponsUnlockedMean, 2.0);
    EXPECT_DOUBLE_EQ(s[2].weaponsUnlockedMean, 3.0);
}

TEST(ProgressLine, FillsTheBarAndEstimatesTheRest)
{
    struct Case {
        Progress p;
        const char* expected;
    };
    // The values are runs finished, runs in total, levels, the fraction done and the seconds
    // elapsed. In the second case 120 levels in 10 s make 12.0 per second, and half the work in 10
    // s leaves another 0:10. With a fraction of 0 there is no estimate, and 1.7 is shown as 100 %.
    const Case cases[] = {
        {{0, 16, 0, 0.0, 0.0}, "[--------]   0 %  0/16 runs  0 levels  0.0 levels/s  "},
        {{8, 16, 120, 0.5, 10.0}, "[####----]  50 %  8/16 runs  120 levels  12.0 levels/s  0:10 left"},
        {{16, 16, 480, 1.0, 40.0}, "[########] 100 %  16/16 runs  480 levels  12.0 levels/s  0:40 in all"},
        {{16, 16, 480, 1.7, 40.0}, "[########] 100 %  16/16 runs  480 levels  12.0 levels/s  0:40 in all"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatProgress(c.p, 8), c.expected);
}

TEST(PlotTest, DrawsLinesBandsAndTextIntoAPng)
{
    EXPECT_EQ(NiceTicks(0, 100, 5), (std::vector<double>{0, 20, 40, 60, 80, 100}));
    EXPECT_EQ(NiceTicks(1, 30, 10), (std::vector<double>{5, 10, 15, 20, 25, 30}));

    Chart chart(400, 300, "Title");
    Panel& p = chart.AddPanel("value");
    p.AddBand({1, 10}, {0, 0}, {10, 10}, {0, 0, 255}, "band");
    p.AddLine({1, 10}, {0, 10}, {255, 0, 0}, "line");
    std::vector<uint8_t> px = chart.Render();
    ASSERT_EQ(px.size(), 400u * 300u * 4u);
    int red = 0, tinted = 0, dark = 0;
    for (size_t i = 0; i < px.size(); i += 4) {
        int r = px[i], g = px[i + 1], b = px[i + 2];
        red += r > 200 && g < 80 && b < 80;
        tinted += b > 200 && r < 230 && r > 120;
        dark += r < 90 && g < 90 && b < 90;
    }
    EXPECT_GT(red, 300);     // the line
    EXPECT_GT(tinted, 5000); // the band under it
    EXPECT_GT(dark, 50);     // the title and labels (the font is a listed dependency)
    EXPECT_EQ(px[0], 255);   // the background

    const fs::path file = fs::temp_directory_path() / "fp-plot-test.png";
    std::string error;
    ASSERT_TRUE(chart.Write(file.string(), error)) << error;
    EXPECT_GT(fs::file_size(file), 500u);
    // A PNG reader gets back exactly the pixels drawn.
    platform::CpuTexture back;
    back.width = 400;
    back.height = 300;
    ASSERT_TRUE(platform::LoadSpritePixels(file.string(), back, error)) << error;
    EXPECT_TRUE(back.rgba == px);
    fs::remove(file);
    EXPECT_FALSE(
        chart.Write((fs::temp_directory_path() / "fp-no-such-folder" / "chart.png").string(), error));
    EXPECT_NE(error.find("fp-no-such-folder"), std::string::npos) << error;
}

TEST(RecordingFile, ReadsFramesAndNamesTheLineAtFault)
{
    const fs::path file = fs::temp_directory_path() / "fp-recording-test.fpr";
    auto read = [&](const std::string& text, platform::Recording& rec, std::string& error) {
        std::ofstream(file) << text;
        rec = {};
        return platform::ReadRecording(file.string(), rec, error);
    };
    const std::string head = "flushpoint-replay 1\nseed 9\ndata abc\nscreen 600 1000\ntime-scale 1\n";
    platform::Recording rec;
    std::string error;
    ASSERT_TRUE(read(head + "dt 1 0.0166666675\nkey 2 5\nptr 3 0 down 10 20.5\nptr 3 0 move 11 21\n"
                            "stick 3 0.5 -0.25\ndt 4 0.02\nfocus 5 0\nend 6\n",
                     rec, error))
        << error;
    EXPECT_EQ(rec.seed, 9u);
    EXPECT_EQ(rec.dataHash, "abc");
    EXPECT_EQ(rec.screenW, 600);
    ASSERT_EQ(rec.frames.size(), 6u);
    EXPECT_FLOAT_EQ(rec.frames[0].dt, 1.0f / 60.0f);
    EXPECT_EQ(rec.frames[1].keys, 5u);
    EXPECT_EQ(rec.frames[5].keys, 5u); // keys hold until the next key line
    ASSERT_EQ(rec.frames[2].events.size(), 2u);
    EXPECT_EQ(rec.frames[2].events[0].phase, platform::PointerPhase::Down);
    EXPECT_FLOAT_EQ(rec.frames[2].events[0].position.y, 20.5f);
    EXPECT_TRUE(rec.frames[2].hasStick);
    EXPECT_FLOAT_EQ(rec.frames[4].dt, 0.02f); // a frame length holds until the next dt line
    EXPECT_EQ(rec.frames[4].focus, 0);

    struct Bad {
        std::string text;
        const char* where;
    };
    const Bad bad[] = {
        {"not a recording\n", ":1:"},
        {head + "ptr 3 0 sideways 1 2\n", ":6: ptr"},
        {head + "ptr 5 0 down 1 2\nptr 3 0 up 1 2\n", ":7: frame 3 is out of order"},
        {head + "wobble 3\n", ":6: unknown line"},
        {head + "dt 1 -1\n", ":6: dt"},
        {head + "screen 10 10\n", ":6: screen"},
        {head + "end 2\nptr 5 0 down 1 2\n", ":7:"},
        {head + "time-scale 1000\nend 1\n", ":6: time-scale: expected a number in 0..100"},
        {head + "time-scale -1\nend 1\n", ":6: time-scale"},
        {head + "dt 1 0.02\nstick 3 0.5\nend 4\n", ":7: stick"}, // a short line that is not the last
    };
    for (const Bad& b : bad) {
        EXPECT_FALSE(read(b.text, rec, error)) << b.text;
        EXPECT_NE(error.find(b.where), std::string::npos) << error;
    }

    // Without its end line a recording was cut short: the frames before the last are kept (the last may
    // have lost its joystick check), and a torn last line is left out rather than read as a fault.
    struct Cut {
        const char* name;
        std::string text;
        size_t frames;
    };
    const std::string body = "ptr 3 0 down 10 20\nstick 3 0.5 -0.25\nptr 7 0 up 10 20\nstick 7 0 0\n";
    const Cut cuts[] = {
        {"whole", head + body + "end 8\n", 8},
        {"no end line", head + body, 6},
        {"cut before the last frame's check", head + body.substr(0, body.rfind("stick")), 6},
        {"a torn last line", head + body.substr(0, body.rfind("stick") + 9), 6},
        {"nothing after the header", head, 0},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(read(c.text, rec, error)) << error;
        EXPECT_EQ(rec.truncated, c.frames != 8);
        EXPECT_EQ(rec.frames.size(), c.frames);
    }
    fs::remove(file);
}

TEST(DataHashTest, ChangesWithAnyByteOrNameOfTheData)
{
    const fs::path dir = fs::temp_directory_path() / "fp-datahash-test";
    fs::remove_all(dir);
    EXPECT_EQ(platform::HashDataDirectory(dir.string()), "0000000000000000");
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "a.json") << "{\"x\": 1}";
    std::ofstream(dir / "sub" / "b.json") << "[]";
    const std::string h = platform::HashDataDirectory(dir.string());
    EXPECT_EQ(h.size(), 16u);
    EXPECT_EQ(platform::HashDataDirectory(dir.string()), h);
    std::ofstream(dir / "a.json") << "{\"x\": 2}";
    const std::string changed = platform::HashDataDirectory(dir.string());
    EXPECT_NE(changed, h);
    fs::rename(dir / "sub" / "b.json", dir / "sub" / "c.json");
    EXPECT_NE(platform::HashDataDirectory(dir.string()), changed);
    fs::remove_all(dir);
}

#ifdef FP_GAME_BINARY

TEST(SimulateEndToEnd, SameSeedsGiveTheSameRowsAndTheBarReachesTheEnd)
{
    TempDir t;
    const std::string a = (t.path / "a").string(), b = (t.path / "b").string();
    Result ra = RunGame("simulate --runs 3 --levels 3 --seed 5 --jobs 2 --record --out " + a);
    ASSERT_EQ(ra.status, 0) << ra.output;
    // Another number of parallel jobs, and no recording this time: neither may influence the rows,
    // nor may the order in which runs finish.
    Result rb = RunGame("simulate --runs 3 --levels 3 --seed 5 --jobs 3 --quiet --out " + b);
    ASSERT_EQ(rb.status, 0) << rb.output;

    const std::string csv = ReadText(fs::path(a) / "levels.csv");
    EXPECT_EQ(csv, ReadText(fs::path(b) / "levels.csv"));
    std::vector<LevelRow> rows;
    std::string error;
    ASSERT_TRUE(ReadCsvFile(a + "/levels.csv", rows, error)) << error;
    // The least possible number is one row for each of the three runs, since a lost level may end
    // a run early.
    ASSERT_GE(rows.size(), 3u);
    std::map<int, int> perRun;
    for (const LevelRow& r : rows) {
        // A run's seed is the base seed plus its index. The replay named seed-7 below is therefore
        // run 2.
        EXPECT_EQ(r.seed, 5u + static_cast<unsigned>(r.run));
        EXPECT_GT(r.seconds, 0.0);
        EXPECT_FALSE(r.weapon.empty());
        ++perRun[r.run];
    }
    EXPECT_EQ(perRun.size(), 3u);

    // Not a terminal: one progress line per finished run, the last at 100 %; --quiet prints none.
    EXPECT_NE(ra.output.find("100 %  3/3 runs"), std::string::npos) << ra.output;
    EXPECT_EQ(rb.output.find(" %  "), std::string::npos) << rb.output;

    for (const char* file :
         {"summary.md", "clear-time.png", "money.png", "progression.png", "replays/seed-7.fpr"})
        EXPECT_GT(fs::file_size(fs::path(a) / file), 1000u) << file;
    const std::string summary = ReadText(fs::path(a) / "summary.md");
    EXPECT_NE(summary.find("| 1 | 3 | 100 % |"), std::string::npos) << summary;

    // The same results compare equal; another seed differs.
    Result same = RunGame("simulate --compare " + a + " " + b);
    EXPECT_EQ(same.status, 0);
    EXPECT_NE(same.output.find("0 of 3 levels differ"), std::string::npos) << same.output;
}

TEST(SimulateEndToEnd, ACrashingAndAHangingRunAreReportedAndTheOthersFinish)
{
    TempDir t;
    const std::string out = (t.path / "out").string();
    // Seed 5 ends the way a sanitizer does: its report on standard error and exit status 1, which alone
    // would pass for a lost run. The level time limit is generous: a healthy level takes well under a
    // second, but this also runs under the sanitizers beside other tests on a busy machine.
    Result r = RunGame("simulate --runs 5 --levels 2 --seed 1 --jobs 2 --level-timeout 10 --fault 2:crash "
                       "--fault 3:hang --fault 5:report --out " +
                       out);
    // Faults are addressed by seed and reports also name the run: with base seed 1, seed 2 is run
    // 1 and seed 5 is run 4. Status 1 says that the simulation itself completed but some of its
    // runs failed.
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("run 1 (seed 2) crashed (signal 6"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("run 2 (seed 3) hung"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("run 4 (seed 5) a sanitizer reported during level 2: =="), std::string::npos)
        << r.output;
    // Failed runs count as finished too, otherwise the progress would stop at 2 of 5.
    EXPECT_NE(r.output.find("100 %  5/5 runs"), std::string::npos) << r.output;

    std::vector<LevelRow> rows;
    std::string error;
    ASSERT_TRUE(ReadCsvFile(out + "/levels.csv", rows, error)) << error;
    std::map<int, int> perRun;
    for (const LevelRow& row : rows)
        ++perRun[row.run];
    EXPECT_EQ(perRun[0], 2); // the healthy runs played both levels
    EXPECT_EQ(perRun[3], 2);
    EXPECT_EQ(perRun[1], 1); // the faulty ones up to the second level's start
    EXPECT_EQ(perRun[2], 1);
    const std::string summary = ReadText(fs::path(out) / "summary.md");
    // The reasons have to be in the written summary as well, so that they can be found after the
    // console output is gone.
    EXPECT_NE(summary.find("run 1 (seed 2): crashed"), std::string::npos) << summary;
    EXPECT_NE(summary.find("run 2 (seed 3): hung"), std::string::npos) << summary;
    EXPECT_NE(summary.find("run 4 (seed 5): a sanitizer reported"), std::string::npos) << summary;
}

TEST(SimulateEndToEnd, TheEconomyColumnsComeFromTheGame)
{
    TempDir t;
    const std::string out = (t.path / "out").string();
    Result r = RunGame("simulate --runs 2 --levels 4 --seed 1 --quiet --out " + out);
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<LevelRow> rows;
    std::string error;
    ASSERT_TRUE(ReadCsvFile(out + "/levels.csv", rows, error)) << error;
    // Two runs of four levels. The full count is reached only if neither run ends early.
    ASSERT_EQ(rows.size(), 8u);
    int bought = 0, opened = 0;
    // Points into `rows`, which is not changed during the loop, so the addresses stay valid. The
    // first lookup for a run creates a null entry, and that selects the branch for a fresh
    // install.
    std::map<int, const LevelRow*> previous; // run -> its previous row
    std::map<int, int> waiting;              // run -> chests earned less opened so far
    for (const LevelRow& row : rows) {
        SCOPED_TRACE(ToCsv(row));
        ASSERT_EQ(row.result, "win");
        EXPECT_GT(row.moneyAfter, row.moneyBefore); // a won level pays
        EXPECT_GT(row.nextUpgradePrice, 0);
        EXPECT_GE(row.playerLevel, 1);
        EXPECT_FALSE(row.weapon.empty());
        EXPECT_NE(row.unlocked.find(row.weapon), std::string::npos); // only an unlocked weapon is in hand
        EXPECT_NE(row.unlocked.find("Rifle"), std::string::npos);    // the weapon every install starts with
        // A running balance, which relies on each run's rows coming in level order. Earning 1 and
        // opening 0, then earning 0 and opening 1, goes from 1 back to 0.
        waiting[row.run] += row.chestsEarned - row.chestsOpened;
        EXPECT_GE(waiting[row.run], 0); // never more opened than earned
        if (const LevelRow* p = previous[row.run]) {
            // Purchases are those made since the run's previous row: with 2 levels before and 3
            // bought, this row must show 5.
            EXPECT_EQ(row.upgradeLevels, p->upgradeLevels + row.upgradesBought);
            EXPECT_LE(row.moneyBefore, p->moneyAfter); // the menu only spends
            EXPECT_GE(row.playerLevel, p->playerLevel);
        } else {
            EXPECT_EQ(row.moneyBefore, 0); // a fresh install
            EXPECT_EQ(row.upgradeLevels, row.upgradesBought);
        }
        bought += row.upgradesBought;
        opened += row.chestsOpened;
        previous[row.run] = &row;
    }
    EXPECT_GT(bought, 0); // the bot's menu visits spend the money and open the chests
    EXPECT_GT(opened, 0);
    const std::string summary = ReadText(fs::path(out) / "summary.md");
    EXPECT_NE(summary.find("| `Rifle` | 2 of 2 | 1 | 1 | 1 |"), std::string::npos) << summary;
}

TEST(SimulateEndToEnd, BadArgumentsAndBadDataStopWithTheReason)
{
    TempDir t;
    fs::path data = t.path / "data";
    fs::copy(platform::AssetPath("data"), data);
    {
        std::ifstream in(data / "enemies.json");
        // Reads the whole text before the file is opened for writing below, because opening it
        // that way empties it.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Only the first health value becomes a string. Everything else stays as shipped, so the
        // failure can come from nothing but this one value, and the message must name both the
        // file and the field.
        text = std::regex_replace(text, std::regex("\"health\":\\s*[0-9.]+"), "\"health\": \"ten\"",
                                  std::regex_constants::format_first_only);
        std::ofstream(data / "enemies.json") << text;
    }
    Result bad = RunGame("simulate --runs 1 --levels 1 --quiet --out " + (t.path / "o").string() +
                         " --data " + data.string());
    // Status 2 means that the command was refused with its input; status 1 is kept for simulations
    // in which runs failed.
    EXPECT_EQ(bad.status, 2) << bad.output;
    EXPECT_NE(bad.output.find("enemies.json"), std::string::npos) << bad.output;
    EXPECT_NE(bad.output.find("health"), std::string::npos) << bad.output;

    // A run count of zero, an unknown option, an unknown kind of fault and folders that do not
    // exist.
    for (const char* args : {"simulate --runs 0", "simulate --bogus", "simulate --fault 3:explode",
                             "simulate --compare /nonexistent/a /nonexistent/b"})
        EXPECT_EQ(RunGame(args).status, 2) << args;
}

TEST(ReplayEndToEnd, ARecordedBotRunReplaysToTheSameAnalyticsAndSaves)
{
    TempDir t;
    const fs::path rec = t.path / "run.fpr";
    const fs::path played = t.path / "played", replayed = t.path / "replayed";
    Result r1 = RunGame("--headless --bot --levels 3 --fixed-dt --seed 11 --log-level warning --data-dir " +
                        played.string() + " --record " + rec.string());
    ASSERT_EQ(r1.status, 0) << r1.output;
    Result r2 = RunGame("--headless --log-level warning --data-dir " + replayed.string() + " --replay " +
                        rec.string());
    ASSERT_EQ(r2.status, 0) << r2.output;

    // Analytics lines without their clock time and launch id.
    auto events = [](const fs::path& dir) {
        std::string text = ReadText(dir / "analytics.jsonl");
        text = std::regex_replace(text, std::regex("\"time\":\"[^\"]*\","), "");
        return std::regex_replace(text, std::regex("\"session\":\"[^\"]*\","), "");
    };
    const std::string a = events(played);
    EXPECT_NE(a.find("\"result\":\"win\""), std::string::npos) << a;
    EXPECT_EQ(a, events(replayed));

    auto saves = [](const fs::path& dir) {
        std::map<std::string, int64_t> out;
        platform::SaveOpenResult open = platform::SaveDatabase::Open(dir.string());
        EXPECT_TRUE(open.database) << dir;
        if (!open.database)
            return out;
        std::vector<platform::SaveEntryView> entries;
        open.database->GetEntries(platform::SaveTable::SaveStore, entries);
        for (const auto& e : entries)
            out[std::string(e.key)] = e.intValue;
        return out;
    };
    std::map<std::string, int64_t> s1 = saves(played);
    EXPECT_EQ(s1.at("CurrLevelLocation"), 3);
    EXPECT_GT(s1.at("CurrMoney"), 0);
    EXPECT_EQ(s1, saves(replayed));

    // The file names the seed and the data; another copy of the data is refused.
    const std::string text = ReadText(rec);
    EXPECT_EQ(text.rfind("flushpoint-replay 2\nseed 11\ndata ", 0), 0u) << text.substr(0, 80);
    EXPECT_NE(text.find("\nstart "), std::string::npos);
    fs::path data = t.path / "data";
    fs::copy(platform::AssetPath("data"), data);
    std::ofstream(data / "levels.json", std::ios::app) << "\n";
    Result other = RunGame("--headless --data-dir " + (t.path / "other").string() + " --data " +
                           data.string() + " --replay " + rec.string());
    EXPECT_EQ(other.status, 2) << other.output;
    EXPECT_NE(other.output.find("recorded with other designer data"), std::string::npos) << other.output;

    // The same file into the install it has just played on starts from other saves: refused.
    Result used = RunGame("--headless --data-dir " + replayed.string() + " --replay " + rec.string());
    EXPECT_EQ(used.status, 2) << used.output;
    EXPECT_NE(used.output.find("other saves or analytics"), std::string::npos) << used.output;

    // A recording whose input was tampered with is caught as it goes its own way.
    std::string changed = text;
    const size_t move = changed.find(" 0 move ");
    ASSERT_NE(move, std::string::npos);
    changed.replace(move + 8, changed.find(' ', move + 8) - (move + 8), "10");
    std::ofstream(t.path / "changed.fpr") << changed;
    Result diverged = RunGame("--headless --log-level warning --data-dir " + (t.path / "c").string() +
                              " --replay " + (t.path / "changed.fpr").string());
    EXPECT_EQ(diverged.status, 1) << diverged.output;
    EXPECT_NE(diverged.output.find("went its own way"), std::string::npos) << diverged.output;

    // A recording cut short (no end line) says so, and the frames it holds still replay as recorded.
    const size_t cut = text.find("\nstick ", text.size() / 2);
    ASSERT_NE(cut, std::string::npos);
    std::ofstream(t.path / "cut.fpr") << text.substr(0, cut + 1);
    Result truncated = RunGame("--headless --log-level warning --data-dir " + (t.path / "t").string() +
                               " --replay " + (t.path / "cut.fpr").string());
    EXPECT_EQ(truncated.status, 1) << truncated.output;
    EXPECT_NE(truncated.output.find("is cut short"), std::string::npos) << truncated.output;
    EXPECT_EQ(truncated.output.find("went its own way"), std::string::npos) << truncated.output;
}

#endif
