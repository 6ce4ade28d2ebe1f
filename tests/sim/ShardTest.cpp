// Shards of a simulation and their merge: which runs a shard plays, shard.json read back with errors that
// name the field, shards refused when one is missing, there twice or of another simulation, the batch
// scripts' quoting; then the real game: shards merged to the bytes of one `simulate`, failed runs carried
// through a shard, and bad shard arguments.

#include "GameProcess.h"
#include "sim/LevelRow.h"
#include "sim/ShardManifest.h"
#include "sim/ShardMerge.h"
#include "sim/SlurmJob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

using namespace game::sim;
namespace fs = std::filesystem;

namespace {

// Derives every value from run and level, so the same arguments give the same row wherever it is
// written. Run 3, level 2 with first seed 40 gives seed 43, 13.25 seconds, 7 damage, 93 health
// left, and money going from 10 to 20.
LevelRow PlayedRow(int run, int level, unsigned firstSeed)
{
    LevelRow r;
    r.run = run;
    r.seed = firstSeed + static_cast<unsigned>(run);
    r.level = level;
    r.counter = level - 1;
    r.seconds = 10.0 + run + 0.125 * level;
    r.damageTaken = 3.5 * level;
    r.healthLeft = 100.0 - r.damageTaken;
    r.result = "win";
    r.moneyBefore = 10 * (level - 1);
    r.moneyAfter = 10 * level;
    r.weapon = "Rifle";
    r.unlocked = "Rifle";
    return r;
}

/// A simulation of `runs` runs of two levels each, written as `count` shard folders without playing: the
/// folders `simulate --shard` would leave (less the charts, which a merge does not read).
struct FakeShards {
    TempDir dir;
    ShardManifest base;
    std::vector<LevelRow> all; ///< every row, in levels.csv's order

    FakeShards(int runs, int count)
    {
        base.runs = runs;
        base.levels = 2;
        // Run i gets seed 40 + i, so seven runs use seeds 40 to 46, the span expected in the
        // merged summary.
        base.seed = 40;
        base.shard.count = count;
        base.dataHash = "00ff00ff00ff00ff";
        base.dataDir = "assets/data";
        // Runs on the outside and levels on the inside give the order of one unsplit simulation.
        // Write filters this list without reordering it, so each shard's rows keep that order too.
        for (int run = 0; run < runs; ++run)
            for (int level = 1; level <= 2; ++level)
                all.push_back(PlayedRow(run, level, base.seed));
        for (int k = 0; k < count; ++k)
            Write(k, base);
    }

    std::string Folder(int k) const { return (dir.path / ("shard-" + std::to_string(k))).string(); }

    // Writes shard k as m describes it, replacing files already there, which lets a test swap a
    // good shard for a faulty one. m is a copy, so setting its index leaves the caller's manifest
    // alone. The rows follow m.shard.count: with 7 runs, shard 2 holds runs 2 and 5 of three
    // shards, but 2 and 6 of four. A folder of its own allows the same index to be written twice.
    void Write(int k, ShardManifest m, const std::string& folder = "") const
    {
        const std::string out = folder.empty() ? Folder(k) : folder;
        fs::create_directories(out);
        m.shard.index = k;
        std::ofstream csv(out + "/levels.csv");
        csv << CsvHeader() << "\n";
        for (const LevelRow& r : all)
            if (r.run % m.shard.count == k)
                csv << ToCsv(r) << "\n";
        std::string error;
        ASSERT_TRUE(WriteShardManifest(out, m, error)) << error;
    }

    // The file a single simulation of all the runs would leave, which a merge has to match byte
    // for byte.
    std::string ExpectedCsv() const
    {
        std::string text = CsvHeader() + "\n";
        for (const LevelRow& r : all)
            text += ToCsv(r) + "\n";
        return text;
    }
};

} // namespace

// "K/N" needs 0 <= K < N. A bare "N" takes K from the array job's index, under the same limits.
TEST(ShardTest, ParsesKOfNAndTakesKFromTheArrayJob)
{
    struct Case {
        const char* text;
        const char* env;  ///< the array job's index, or null
        int index, count; ///< count 0: refused
    };
    // With "4", index 3 is the last one accepted; 4 and -1 fall outside 0..3. An empty text is
    // refused even when an index is set, since the index supplies only K and never N.
    const Case cases[] = {
        {"2/4", nullptr, 2, 4}, {"0/1", nullptr, 0, 1}, {"2/4", "3", 2, 4}, // K given wins over the index
        {"4", "3", 3, 4},       {"4", nullptr, 0, 0},   {"4", "4", 0, 0},        {"4", "-1", 0, 0},
        {"4", "x", 0, 0},       {"4/4", nullptr, 0, 0}, {"-1/4", nullptr, 0, 0}, {"1/0", nullptr, 0, 0},
        {"1/", nullptr, 0, 0},  {"/4", nullptr, 0, 0},  {"a/4", nullptr, 0, 0},  {"1/4/2", nullptr, 0, 0},
        {"", "1", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " with index " + (c.env ? c.env : "unset"));
        std::optional<Shard> s = ParseShard(c.text, c.env);
        // A count of 0 in the table marks a refusal, so a result must be present exactly when the
        // expected count is positive.
        ASSERT_EQ(s.has_value(), c.count > 0);
        if (s) {
            EXPECT_EQ(s->index, c.index);
            EXPECT_EQ(s->count, c.count);
        }
    }
}

// The pairs cover one shard for everything, as many shards as runs, and run counts that do not
// divide evenly.
TEST(ShardTest, EveryRunBelongsToExactlyOneShardAndRunIToShardIModN)
{
    for (auto [runs, count] : {std::pair{1, 1}, {10, 1}, {10, 3}, {16, 16}, {17, 4}, {1000, 7}}) {
        SCOPED_TRACE(std::to_string(runs) + " runs in " + std::to_string(count) + " shards");
        std::vector<int> seen(static_cast<size_t>(runs), 0);
        size_t smallest = SIZE_MAX, largest = 0;
        for (int k = 0; k < count; ++k) {
            std::vector<int> mine = RunsOfShard(runs, {k, count});
            EXPECT_TRUE(std::is_sorted(mine.begin(), mine.end()));
            for (int run : mine) {
                EXPECT_EQ(run % count, k);
                ++seen[static_cast<size_t>(run)];
            }
            smallest = std::min(smallest, mine.size());
            largest = std::max(largest, mine.size());
        }
        // Each entry counts how many shards claimed that run. If all of them are 1, no run was
        // left out and none was given to two shards.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), runs);
        // 17 runs in 4 shards split as 5, 4, 4 and 4, and 1000 in 7 as six shards of 143 and one
        // of 142.
        EXPECT_LE(largest - smallest, 1u); // the shards are as even as the runs allow
    }
}

// Writes a manifest and reads it back, then breaks one field at a time in the written text and
// expects the error to name the file and that field.
TEST(ShardTest, TheManifestReadsBackAndAWrongFieldIsNamed)
{
    TempDir d;
    ShardManifest m;
    m.runs = 10;
    m.levels = 50;
    m.seed = 4000000000u; // above INT_MAX: the seed must survive as itself
    m.shard = {3, 4};
    m.keepGoing = true;
    m.dataHash = "0123456789abcdef";
    m.dataDir = "/data/copy";
    m.jobs = 8;
    m.wallSeconds = 12.5;
    // Run 7 is one of shard 3's, since 7 mod 4 = 3. Its reason contains line breaks, which must
    // come back from the JSON unchanged.
    m.failed = {{7, m.seed + 7, "crashed (signal 6, Aborted) during level 2; its last words:\n    x\n"}};
    std::string error;
    ASSERT_TRUE(WriteShardManifest(d.path.string(), m, error)) << error;
    ShardManifest r;
    ASSERT_TRUE(ReadShardManifest(d.path.string(), r, error)) << error;
    EXPECT_EQ(r.runs, 10);
    EXPECT_EQ(r.levels, 50);
    EXPECT_EQ(r.seed, 4000000000u);
    EXPECT_EQ(r.shard.index, 3);
    EXPECT_EQ(r.shard.count, 4);
    EXPECT_TRUE(r.keepGoing);
    EXPECT_EQ(r.dataHash, m.dataHash);
    EXPECT_EQ(r.jobs, 8);
    ASSERT_EQ(r.failed.size(), 1u);
    EXPECT_EQ(r.failed[0].run, 7);
    EXPECT_EQ(r.failed[0].seed, 4000000007u);
    EXPECT_EQ(r.failed[0].reason, m.failed[0].reason);

    const std::string good = ReadText(d.path / "shard.json");
    struct Case {
        const char* from;
        const char* to;
        const char* field;
    };
    // The text to replace must match the writer's output to the character, spaces included. Shard
    // 4 lies outside 0..3, and run 10 outside the ten runs 0..9.
    const Case cases[] = {
        {"\"seed\": \"4000000000\"", "\"seed\": \"four\"", "/seed"},
        {"\"shard\": 3", "\"shard\": 4", "/shard"},
        {"\"dataHash\": \"0123456789abcdef\",", "", "/dataHash"},
        {"\"run\": 7", "\"run\": 10", "/failed/0/run"},
        {"\"levels\": 50", "\"levels\": \"fifty\"", "/levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Each case starts from the good text, so the fault of one does not carry over into the
        // next.
        std::string text = good;
        const size_t at = text.find(c.from);
        // If the writer's format changes, this stops the test with the text shown; without it,
        // replace would be called with a position that is not in the string.
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, std::string(c.from).size(), c.to);
        // The unnamed stream is destroyed at the end of the statement, which closes the file, so
        // the read below sees the whole text.
        std::ofstream(d.path / "shard.json") << text;
        error.clear();
        EXPECT_FALSE(ReadShardManifest(d.path.string(), r, error));
        EXPECT_NE(error.find((d.path / "shard.json").string() + ": " + c.field), std::string::npos) << error;
    }
    fs::remove(d.path / "shard.json");
    EXPECT_FALSE(ReadShardManifest(d.path.string(), r, error));
    EXPECT_NE(error.find("shard.json: cannot be read"), std::string::npos) << error;
}

// Seven runs in three shards give 0, 3, 6 to the first, 1, 4 to the second and 2, 5 to the third.
// Joining the files end to end would not restore the order, so the merge has to interleave them by
// run.
TEST(ShardMergeTest, JoinsShardsInAnyOrderToTheRowsOfOneRun)
{
    FakeShards s(7, 3);
    for (const std::vector<std::string>& dirs :
         {std::vector<std::string>{s.Folder(2), s.Folder(0), s.Folder(1)},
          std::vector<std::string>{s.dir.path.string()}}) { // the folder holding them, given whole
        const std::string out = (s.dir.path / "merged").string();
        fs::remove_all(out);
        MergeOutcome m = MergeShards(dirs, out);
        ASSERT_TRUE(m.error.empty()) << m.error;
        EXPECT_EQ(m.runs, 7);
        EXPECT_EQ(m.shards, 3);
        EXPECT_EQ(ReadText(fs::path(out) / "levels.csv"), s.ExpectedCsv());
        const std::string summary = ReadText(fs::path(out) / "summary.md");
        // The summary has to describe the whole simulation, not one shard, so it states all 7 runs
        // and the full range of seeds.
        EXPECT_NE(summary.find("7 runs of up to 2 levels, seeds 40 to 46"), std::string::npos) << summary;
        EXPECT_NE(summary.find("Played as 3 shards"), std::string::npos) << summary;
        EXPECT_NE(summary.find("| 2 | 7 | 100 % |"), std::string::npos) << summary;
        fs::remove_all(out); // the merged folder must not be taken for a shard the second time
    }
}

// A failed run is part of a valid shard: the merge succeeds with an empty error and counts the
// failure separately.
TEST(ShardMergeTest, AFailedRunInAShardIsReportedInTheMergedSummary)
{
    FakeShards s(4, 2);
    ShardManifest m = s.base;
    // Run 3 belongs to shard 1 of 2, as 3 mod 2 = 1, and its seed is 40 + 3 = 43.
    m.failed = {{3, 43, "hung: no level end for the time limit during level 3, killed"}};
    s.Write(1, m);
    MergeOutcome out = MergeShards({s.Folder(0), s.Folder(1)}, (s.dir.path / "merged").string());
    ASSERT_TRUE(out.error.empty()) << out.error;
    EXPECT_EQ(out.failedRuns, 1);
    const std::string summary = ReadText(s.dir.path / "merged" / "summary.md");
    EXPECT_NE(summary.find("- run 3 (seed 43): hung"), std::string::npos) << summary;
}

// Every case starts from three good shards and makes one change to the folders or to the list of
// them. The merge must refuse with a reason that points at the change and must not write a
// levels.csv.
TEST(ShardMergeTest, RefusesShardsThatDoNotMakeOneSimulation)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below cannot capture; they get the shards and
        // the folder list as arguments.
        void (*change)(FakeShards&, std::vector<std::string>&);
        const char* reason;
    };
    const Case cases[] = {
        {"a shard missing",
         [](FakeShards& s, std::vector<std::string>& d) {
             d = {s.Folder(0), s.Folder(2)};
         },
         "shards missing: 1 of 0..2"},
        {"a shard twice",
         [](FakeShards& s, std::vector<std::string>& d) {
             // The copy has the index and contents of shard 1 under another folder name, so only
             // the index in its manifest can give the repetition away.
             s.Write(1, s.base, (s.dir.path / "copy").string());
             d.push_back((s.dir.path / "copy").string());
         },
         "shard 1 of 3 is given twice"},
        {"other data",
         [](FakeShards& s, std::vector<std::string>&) {
             ShardManifest m = s.base;
             m.dataHash = "1111111111111111";
             s.Write(2, m);
         },
         "dataHash is 1111111111111111, but"},
        {"other levels",
         [](FakeShards& s, std::vector<std::string>&) {
             // Only the manifest claims three levels; the rows are still those of two.
             ShardManifest m = s.base;
             m.levels = 3;
             s.Write(1, m);
         },
         "levels is 3, but"},
        {"another shard count",
         [](FakeShards& s, std::vector<std::string>&) {
             // The changed count also changes which rows Write puts in the folder, but the
             // expected reason is the count itself.
             ShardManifest m = s.base;
             m.shard.count = 4;
             s.Write(2, m);
         },
         "shards is 4, but"},
        {"a row of another shard's run",
         [](FakeShards& s, std::vector<std::string>&) {
             std::ofstream(s.Folder(1) + "/levels.csv", std::ios::app) << ToCsv(PlayedRow(3, 1, 40)) << "\n";
         },
         "levels.csv:6: run: 3 is not one of shard 1 of 3's runs"},
        {"a run with neither rows nor a failure",
         [](FakeShards& s, std::vector<std::string>&) {
             // Opening without append empties the file, leaving the header alone. Shard 2 should
             // hold runs 2 and 5, and the first of them is the one reported.
             std::ofstream(s.Folder(2) + "/levels.csv") << CsvHeader() << "\n";
         },
         "run 2 left neither rows nor a failure"},
        {"not a shard folder",
         [](FakeShards& s, std::vector<std::string>& d) {
             fs::create_directories(s.dir.path / "empty");
             d.push_back((s.dir.path / "empty").string());
         },
         "empty: no shard.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case because the changes overwrite files in the shard folders.
        FakeShards s(7, 3);
        std::vector<std::string> dirs = {s.Folder(0), s.Folder(1), s.Folder(2)};
        c.change(s, dirs);
        const fs::path out = s.dir.path / "merged";
        MergeOutcome m = MergeShards(dirs, out.string());
        EXPECT_TRUE(m.refused);
        EXPECT_NE(m.error.find(c.reason), std::string::npos) << m.error;
        EXPECT_FALSE(fs::exists(out / "levels.csv")); // nothing half-merged
    }
}

TEST(SlurmJobTest, QuotedWordsReachTheShellUnchanged)
{
    for (const char* text :
         {"plain", "two words", "it's", "$(touch /tmp/x) `y` $HOME", "a\\b\"c'd'", "{K} %a"}) {
        SCOPED_TRACE(text);
        // The quoted text is printf's argument and not its format, so "%a" and backslashes in it
        // are printed as they are. No newline is added, which allows an exact comparison.
        const std::string cmd = "printf %s " + ShellQuote(text);
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string got;
        char buf[256];
        // Appends by the count read, because fread does not end the buffer with a zero.
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
            got.append(buf, n);
        // Zero means that the shell could parse the command and that printf succeeded; bad quoting
        // could also show up here as a syntax error.
        EXPECT_EQ(pclose(p), 0);
        EXPECT_EQ(got, text);
    }
}

// Output and data paths contain a space, and the output path an apostrophe too, so the scripts are
// right only if each path is quoted wherever it is used.
TEST(SlurmJobTest, TheScriptsPlayEveryShardAndMergeTheFolderTheyWrite)
{
    SimOptions sim;
    sim.runs = 100;
    sim.levels = 30;
    sim.seed = 9;
    sim.out = "/shared/it's here";
    sim.data = "/shared/data copy";
    SlurmOptions slurm;
    slurm.shards = 16;
    const std::string shards = ShardsScript("/opt/fp/flushpoint", sim, slurm);
    // An apostrophe inside single quotes is written by closing them, adding \' and opening them
    // again. In the -f test the task id stands in double quotes outside the single ones, so the
    // shell fills it in; --out leaves {K} to the game. Both must lead to the same folder. The
    // number of jobs falls back to 1 when the variable is unset or empty.
    for (const char* part : {"'/opt/fp/flushpoint' simulate --runs 100 --levels 30 --seed 9 --shard 16 ",
                             "--jobs \"${SLURM_CPUS_PER_TASK:-1}\"",
                             "--out '/shared/it'\\''s here/shards/shard-{K}'", "--data '/shared/data copy'",
                             "-f '/shared/it'\\''s here/shards/shard-'\"$SLURM_ARRAY_TASK_ID\"/shard.json"})
        EXPECT_NE(shards.find(part), std::string::npos) << part << "\n" << shards;
    // The merge reads the "shards" folder under the output path, where the array job writes, and
    // puts its result in the output path itself.
    const std::string merge = MergeScript("/opt/fp/flushpoint", sim);
    EXPECT_NE(merge.find("--merge '/shared/it'\\''s here/shards' --out '/shared/it'\\''s here'"),
              std::string::npos)
        << merge;
}

#ifdef FP_GAME_BINARY

// Plays the same five runs once whole and once as two shards. The numbers of jobs differ, 3
// against 2, so the files can match only if the results do not depend on how the runs are spread
// over processes.
TEST(ShardEndToEnd, ShardsMergeToTheBytesOfOneSimulation)
{
    TempDir t;
    const fs::path whole = t.path / "whole", shards = t.path / "shards", merged = t.path / "merged";
    Result one = RunGame("simulate --runs 5 --levels 3 --seed 21 --jobs 3 --quiet --out " + whole.string());
    ASSERT_EQ(one.status, 0) << one.output;
    // Shard 0 by K/N; shard 1 from a Kubernetes-style index, with {K} in the folder's name.
    Result s0 = RunGame("simulate --runs 5 --levels 3 --seed 21 --jobs 2 --shard 0/2 --out " +
                        (shards / "shard-0").string());
    ASSERT_EQ(s0.status, 0) << s0.output;
    // Shard 0 of 2 plays runs 0, 2 and 4, hence 3/3. This command leaves out --quiet because the
    // progress text is what is checked here.
    EXPECT_NE(s0.output.find("100 %  3/3 runs"), std::string::npos) << s0.output;
    Result s1 = RunGame("simulate --runs 5 --levels 3 --seed 21 --jobs 2 --quiet --shard 2 --out '" +
                            (shards / "shard-{K}").string() + "'",
                        "JOB_COMPLETION_INDEX=1");
    ASSERT_EQ(s1.status, 0) << s1.output;
    // Shows that {K} was replaced by the index 1 from the environment; the merge below needs this
    // folder as well.
    ASSERT_TRUE(fs::exists(shards / "shard-1" / "shard.json"));
    const std::string summary = ReadText(shards / "shard-0" / "summary.md");
    EXPECT_NE(
        summary.find("Shard 0 of 2: 3 of 5 runs (every run i with i mod 2 = 0) of up to 3 levels, seeds "
                     "21, 23, 25, data"),
        std::string::npos)
        << summary;

    std::vector<LevelRow> rows;
    std::string error;
    ASSERT_TRUE(ReadCsvFile((shards / "shard-1" / "levels.csv").string(), rows, error)) << error;
    std::set<int> runs;
    for (const LevelRow& r : rows)
        runs.insert(r.run);
    // The odd runs. A set, because each run has a row for every level it played.
    EXPECT_EQ(runs, (std::set<int>{1, 3}));

    Result m = RunGame("simulate --merge " + shards.string() + " --out " + merged.string());
    ASSERT_EQ(m.status, 0) << m.output;
    EXPECT_NE(m.output.find("merged 2 shards"), std::string::npos) << m.output;
    // Compares the table and the charts byte for byte. summary.md is not in the list, since a
    // merged one also tells how many shards it was played as.
    for (const char* file : {"levels.csv", "clear-time.png", "money.png", "progression.png"})
        EXPECT_EQ(ReadText(merged / file), ReadText(whole / file)) << file;
}

// Follows a failed run from the shard that played it, through its manifest, to the summary and
// exit status of the merge.
TEST(ShardEndToEnd, ACrashInAShardReachesTheMergedSummary)
{
    TempDir t;
    const fs::path shards = t.path / "shards";
    Result s0 = RunGame("simulate --runs 4 --levels 2 --seed 1 --quiet --shard 0/2 --fault 3:crash --out " +
                        (shards / "a").string());
    // Status 1 reports the failed run, but the shard's folder is still written and can be merged.
    EXPECT_EQ(s0.status, 1) << s0.output; // seed 3 is run 2, shard 0's
    EXPECT_NE(s0.output.find("run 2 (seed 3) crashed"), std::string::npos) << s0.output;
    Result s1 =
        RunGame("simulate --runs 4 --levels 2 --seed 1 --quiet --shard 1/2 --out " + (shards / "b").string());
    ASSERT_EQ(s1.status, 0) << s1.output;
    Result m = RunGame("simulate --merge " + (shards / "a").string() + " " + (shards / "b").string() +
                       " --quiet --out " + (t.path / "m").string());
    // The merge repeats the status of the failure it carries, although joining the shards worked
    // and the summary was written.
    EXPECT_EQ(m.status, 1) << m.output;
    const std::string summary = ReadText(t.path / "m" / "summary.md");
    EXPECT_NE(summary.find("- run 2 (seed 3): crashed"), std::string::npos) << summary;
}

TEST(ShardEndToEnd, BadShardArgumentsPrintTheUsage)
{
    // Each command line has to be turned down before anything is played. Setting both index
    // variables to nothing keeps a value in the test's own environment from supplying K. An index
    // of 2 is refused for two shards, whose indices are 0 and 1, and so are four shards for three
    // runs, as one would have none.
    const struct {
        const char* args;
        const char* env;
    } cases[] = {
        {"simulate --runs 4 --shard 4/4", ""},
        {"simulate --runs 4 --shard 1/x", ""},
        {"simulate --runs 4 --shard 2", "SLURM_ARRAY_TASK_ID= JOB_COMPLETION_INDEX="},
        {"simulate --runs 4 --shard 2", "SLURM_ARRAY_TASK_ID=2"},
        {"simulate --runs 3 --shard 0/4", ""},
        {"simulate --merge /tmp", ""},
        {"simulate --shards 4", ""},
        {"simulate --slurm --shard 0/2", ""},
        {"simulate --slurm --runs 3 --shards 4", ""},
        {"simulate --merge a --shard 0/2 --out b", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = RunGame(c.args, c.env);
        // Status 2 marks a wrong command line, apart from the 1 that stands for failed runs.
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find("Usage"), std::string::npos) << r.output;
    }
}

#endif
