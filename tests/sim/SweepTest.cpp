// Parameter sweeps: the grid's order, pointers with `*`, factors on integers and reals, bad sweep files
// named by their field, data copies that stay inside the data folder; then the real game: a small sweep
// whose unchanged variant plays the rows of a plain simulate, and a variant the loaders refuse.

#include "sim/Sweep.h"

#include "GameProcess.h"
#include "sim/SlurmJob.h"
#include "sim/SweepReport.h"

#include "platform/data/DataReader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

using namespace game::sim;
namespace fs = std::filesystem;

namespace {

// A failed parse is recorded with EXPECT, so the test goes on and the caller gets the sweep as
// ParseSweep left it, which is empty on an error. Check the size of `changes` before indexing into
// the result.
Sweep Parsed(const std::string& text)
{
    Sweep sweep;
    std::string error;
    EXPECT_TRUE(ParseSweep(text, "sweep.json", sweep, error)) << error;
    return sweep;
}

/// One change's choice applied to `doc`; the result without white space, or "error: ..." when refused.
std::string Applied(const std::string& doc, const std::string& change, size_t choice = 0)
{
    // Wrapping the one change in a full document sends it through the same parser as a real sweep
    // file, and makes it number 0 in the error paths.
    Sweep sweep = Parsed(R"({"changes": [)" + change + "]}");
    if (sweep.changes.empty())
        return "no sweep";
    // ApplyChange edits the text it is given in place, so it works on a copy and `doc` stays as
    // the caller wrote it.
    std::string text = doc, error;
    // The 0 is the change's index and comes back in messages as /changes/0. The two file names
    // serve the messages alone: the cases below name d.json in their change, yet the errors speak
    // of data.json, and neither file exists on disk.
    if (!ApplyChange(text, sweep.changes[0], 0, choice, "sweep.json", "data.json", error))
        return "error: " + error;
    // ordered_json keeps the members in the order they were written. Plain json would sort them by
    // name, putting "a/b" before "upgrades", and the expected strings would no longer match.
    return nlohmann::ordered_json::parse(text).dump();
}

} // namespace

// The grid counts like an odometer: the last change moves at every step and the first moves once
// the others have gone round. Variant numbers follow from this order, so the folders and rows
// expected by the end-to-end tests depend on it too.
TEST(SweepGrid, EveryCombinationOnceWithTheFirstChangeSlowest)
{
    struct Case {
        const char* name;
        std::vector<size_t> choices; ///< per change
        // One inner list per variant, holding for each change the index of the choice taken, not
        // the value itself.
        std::vector<std::vector<size_t>> expected;
    };
    const Case cases[] = {
        {"one change", {3}, {{0}, {1}, {2}}},
        {"three by two", {3, 2}, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}},
        {"a single value in the middle", {2, 1, 2}, {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}}},
        {"one of each", {1, 1}, {{0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sweep sweep;
        // Only the number of choices shapes the grid, so equal factors of 1.0 are enough here. It
        // also shows that equal choices are not merged: three of them still make three variants.
        for (size_t n : c.choices) {
            SweepChange change;
            change.factors.assign(n, 1.0);
            sweep.changes.push_back(change);
        }
        EXPECT_EQ(ExpandGrid(sweep), c.expected);
    }
    // A sweep without changes gives no variants at all, rather than a single variant with an empty
    // list of choices.
    EXPECT_TRUE(ExpandGrid(Sweep{}).empty());
    // The second change has neither factors nor values, so the grid is 2 x 0 and comes out empty.
    Sweep withoutChoice;
    withoutChoice.changes.resize(2);
    withoutChoice.changes[0].factors = {1.0, 2.0};
    EXPECT_TRUE(ExpandGrid(withoutChoice).empty());
}

// The index counts from 0 and the folder name from 1. The number is padded to the width of the
// variant count, so a plain sort by name is also the order of the grid: 6 variants need one digit,
// 12 need two and 1000 need four, which turns index 99 into 0100.
TEST(SweepGrid, VariantFoldersSortInListings)
{
    EXPECT_EQ(VariantFolder(0, 6), "variant-1");
    EXPECT_EQ(VariantFolder(0, 12), "variant-01");
    EXPECT_EQ(VariantFolder(11, 12), "variant-12");
    EXPECT_EQ(VariantFolder(99, 1000), "variant-0100");
}

TEST(SweepChangeTest, PointersWithStarsReachEveryElementAndNothingElse)
{
    // The document mixes integers, reals, nested arrays and a key holding a slash and a tilde.
    // Every successful case spells out the whole result, so a change that touches anything beyond
    // its pointer fails the comparison.
    const std::string doc = R"({"Data": [{"health": 60, "isBoss": false}, {"health": 900, "isBoss": true}],
        "upgrades": [{"values": [100, 120]}, {"values": [1.0, 1.15]}], "a/b": {"~x": 1}, "keep": 7})";
    struct Case {
        const char* name;
        const char* change;
        // The index into the change's own `factors` or `values` list, as a grid entry would give
        // it.
        size_t choice;
        const char* expected;
    };
    // In the "two stars" case choice 1 is the factor 0.5, so 100 and 120 become 50 and 60 while
    // 1.0 and 1.15 become 0.5 and 0.575. In a JSON pointer ~1 stands for a slash and ~0 for a
    // tilde, so /a~1b/~0x reaches the member "~x" of "a/b". The same standard allows no leading
    // zero in an index, which is why 01 is refused instead of read as 1. Errors name the first
    // concrete place that failed, such as /Data/0, beside the pointer as written.
    const Case cases[] = {
        {"a star over the elements", R"({"file": "d.json", "pointer": "/Data/*/health", "factors": [2]})", 0,
         R"({"Data":[{"health":120,"isBoss":false},{"health":1800,"isBoss":true}],)"
         R"("upgrades":[{"values":[100,120]},{"values":[1.0,1.15]}],"a/b":{"~x":1},"keep":7})"},
        {"two stars", R"({"file": "d.json", "pointer": "/upgrades/*/values/*", "factors": [1, 0.5]})", 1,
         R"({"Data":[{"health":60,"isBoss":false},{"health":900,"isBoss":true}],)"
         R"("upgrades":[{"values":[50,60]},{"values":[0.5,0.575]}],"a/b":{"~x":1},"keep":7})"},
        {"one value by index",
         R"({"file": "d.json", "pointer": "/upgrades/0/values/0", "values": [100, 60]})", 1,
         R"({"Data":[{"health":60,"isBoss":false},{"health":900,"isBoss":true}],)"
         R"("upgrades":[{"values":[60,120]},{"values":[1.0,1.15]}],"a/b":{"~x":1},"keep":7})"},
        {"a value of any JSON type", R"({"file": "d.json", "pointer": "/Data/*/isBoss", "values": ["no"]})",
         0,
         R"({"Data":[{"health":60,"isBoss":"no"},{"health":900,"isBoss":"no"}],)"
         R"("upgrades":[{"values":[100,120]},{"values":[1.0,1.15]}],"a/b":{"~x":1},"keep":7})"},
        {"escaped tokens", R"({"file": "d.json", "pointer": "/a~1b/~0x", "values": [{"k": [1]}]})", 0,
         R"({"Data":[{"health":60,"isBoss":false},{"health":900,"isBoss":true}],)"
         R"("upgrades":[{"values":[100,120]},{"values":[1.0,1.15]}],"a/b":{"~x":{"k":[1]}},"keep":7})"},
        {"a missing member", R"({"file": "d.json", "pointer": "/Data/*/hp", "factors": [2]})", 0,
         "error: sweep.json: /changes/0/pointer: expected a pointer to values in data.json, got "
         "\"/Data/*/hp\" (/Data/0 has no member \"hp\")"},
        {"an index past the end", R"({"file": "d.json", "pointer": "/upgrades/2/values/0", "values": [1]})",
         0,
         "error: sweep.json: /changes/0/pointer: expected a pointer to values in data.json, got "
         "\"/upgrades/2/values/0\" (/upgrades has 2 elements, none at 2)"},
        {"a star over an object", R"({"file": "d.json", "pointer": "/a~1b/*", "values": [1]})", 0,
         "error: sweep.json: /changes/0/pointer: expected a pointer to values in data.json, got \"/a~1b/*\" "
         "('*' stands for every element of an array, and /a~1b is an object)"},
        {"an index that is not one", R"({"file": "d.json", "pointer": "/Data/01/health", "values": [1]})", 0,
         "error: sweep.json: /changes/0/pointer: expected a pointer to values in data.json, got "
         "\"/Data/01/health\" (/Data is an array, and \"01\" is not an index of it)"},
        {"a factor on a boolean", R"({"file": "d.json", "pointer": "/Data/*/isBoss", "factors": [2]})", 0,
         "error: sweep.json: /changes/0/pointer: expected numbers wherever \"/Data/*/isBoss\" points for the "
         "factors, got a boolean at /Data/0/isBoss in data.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Applied(doc, c.change, c.choice), c.expected);
    }
}

// The type of the value in the data decides the result, not the type of the factor. The integer 3
// times 1.5 is 4.5 and is written as 5, while the real 1.5 times 2 is written as 3.0. An integer
// that turned into a real could be refused by a loader that expects an integer.
TEST(SweepChangeTest, AFactorOnAnIntegerRoundsToTheNearestHalvesAwayFromZero)
{
    struct Case {
        // Kept as JSON text because the spelling carries the type: 60 is an integer, 1.5 a real.
        const char* value;
        double factor;
        const char* expected; ///< as JSON: an integer stays one, a real stays real
    };
    const Case cases[] = {
        {"60", 0.8, "48"}, {"64", 0.8, "51"},    // 51.2
        {"7", 0.8, "6"},   {"3", 1.5, "5"},      // 5.6; 4.5: the half goes up
        {"-3", 1.5, "-5"}, {"5", 0.5, "3"},      // -4.5: away from zero; 2.5
        {"1", 0.4, "0"},   {"900", 1.2, "1080"}, // the loaders judge a 0; 1080.0000000000002
        {"1.5", 2, "3.0"}, {"1.15", 0.5, "0.575"}, {"100", 1.0, "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " x " + std::to_string(c.factor));
        // dump() writes the shortest text that reads back as the same double, so the parser sees
        // exactly the factor in the table. std::to_string, with its fixed six decimals, is good
        // enough for the trace above.
        const std::string change =
            R"({"file": "d.json", "pointer": "/v", "factors": [)" + nlohmann::json(c.factor).dump() + "]}";
        EXPECT_EQ(Applied(std::string(R"({"v": )") + c.value + "}", change),
                  std::string(R"({"v":)") + c.expected + "}");
    }
}

TEST(SweepFileTest, ABadSweepFileIsNamedByTheFieldAtFault)
{
    // Four changes with ten factors each. The grid grows 10, 100, 1000 and then 10000: the third
    // change lands exactly on the limit and is still allowed, so the message blames the fourth,
    // which is number 3 counted from 0.
    std::string tenByFour = R"({"changes": [)";
    for (int i = 0; i < 4; ++i)
        tenByFour += std::string(i ? "," : "") +
                     R"({"file": "e.json", "pointer": "/v", "factors": [1,2,3,4,5,6,7,8,9,10]})";
    tenByFour += "]}";
    struct Case {
        const char* name;
        std::string text;
        const char* expected; ///< the message's start after "sweep.json: "
    };
    // Each path points at the innermost thing at fault. The empty list sits in the second change
    // and is reported as /changes/1/values, and the bad factor is the second in its list, hence
    // /factors/1. An unknown member is reported ahead of a missing one: "change" gets its own
    // message, not a complaint that "changes" is absent.
    const Case cases[] = {
        {"not JSON", R"({"changes": [)", "/: expected JSON, parse error"},
        {"not an object", "[1]", "/: expected an object with \"changes\", got an array"},
        {"no changes", "{}", "/changes: expected an array of changes, got nothing"},
        {"no change in them", R"({"changes": []})",
         "/changes: expected a non-empty array of changes, got []"},
        {"a misspelt member", R"({"change": []})", "/change: expected one of the members changes"},
        {"a change that is not an object", R"({"changes": [3]})",
         "/changes/0: expected an object, got an integer"},
        {"no file", R"({"changes": [{"pointer": "/v", "values": [1]}]})",
         "/changes/0/file: expected a string, got nothing"},
        {"an absolute path", R"({"changes": [{"file": "/etc/x.json", "pointer": "/v", "values": [1]}]})",
         "/changes/0/file: expected the name of a JSON file inside the data folder"},
        {"a way up", R"({"changes": [{"file": "../data/enemies.json", "pointer": "/v", "values": [1]}]})",
         "/changes/0/file: expected the name of a JSON file inside the data folder"},
        {"a way up inside", R"({"changes": [{"file": "a/../../b.json", "pointer": "/v", "values": [1]}]})",
         "/changes/0/file: expected the name of a JSON file inside the data folder"},
        {"not a JSON file", R"({"changes": [{"file": "save.db", "pointer": "/v", "values": [1]}]})",
         "/changes/0/file: expected the name of a JSON file inside the data folder"},
        {"a pointer without its slash", R"({"changes": [{"file": "e.json", "pointer": "v", "values": [1]}]})",
         "/changes/0/pointer: expected a JSON pointer into the file, e.g. \"/Data/*/health\", got \"v\""},
        {"a broken escape", R"({"changes": [{"file": "e.json", "pointer": "/a~2", "values": [1]}]})",
         "/changes/0/pointer: expected a JSON pointer"},
        {"both lists", R"({"changes": [{"file": "e.json", "pointer": "/v", "values": [1], "factors": [1]}]})",
         "/changes/0: expected either values or factors, got both"},
        {"neither list", R"({"changes": [{"file": "e.json", "pointer": "/v"}]})",
         "/changes/0: expected values or factors, got neither"},
        {"an empty list",
         R"({"changes": [{"file": "e.json", "pointer": "/v", "values": [1]},
                         {"file": "e.json", "pointer": "/w", "values": []}]})",
         "/changes/1/values: expected a non-empty array, got []"},
        {"a factor that is not a number",
         R"({"changes": [{"file": "e.json", "pointer": "/v", "factors": [1, "x"]}]})",
         "/changes/0/factors/1: expected a number, got \"x\""},
        {"a misspelt list", R"({"changes": [{"file": "e.json", "pointer": "/v", "factor": [1]}]})",
         "/changes/0/factor: expected one of the members file, pointer, values, factors, label"},
        {"an empty label",
         R"({"changes": [{"file": "e.json", "pointer": "/v", "values": [1], "label": ""}]})",
         "/changes/0/label: expected a non-empty string, got \"\""},
        {"a grid too large", tenByFour,
         "/changes: expected a grid of at most 1000 variants, got more with change 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sweep sweep;
        std::string error;
        EXPECT_FALSE(ParseSweep(c.text, "sweep.json", sweep, error));
        // rfind with position 0 can match only at the start, so this is a starts-with test.
        // Several expectations stop before the end of the message, which leaves the parser's own
        // wording free to vary.
        EXPECT_EQ(error.rfind(std::string("sweep.json: ") + c.expected, 0), 0u) << error;
        // A refused file leaves no half-read sweep behind, even when an earlier change in it was
        // good, as in the empty list case.
        EXPECT_TRUE(sweep.changes.empty());
    }
    // The example of the help text and a label read as written.
    Sweep ok = Parsed(R"({"changes": [
        {"file": "enemies.json", "pointer": "/Data/*/health", "factors": [0.8, 1.0, 1.2]},
        {"file": "localisation/en.json", "pointer": "/x", "values": [100, "sixty"], "label": "x"}]})");
    // ASSERT, not EXPECT, because the lines below index both changes.
    ASSERT_EQ(ok.changes.size(), 2u);
    // Without a label of its own a change is named by its file and pointer, and that text becomes
    // a column heading in the comparison.
    EXPECT_EQ(ok.changes[0].label, "enemies.json /Data/*/health");
    // A factor reads as x and the number, a value as its JSON text. The quotes therefore stay on
    // "sixty", which keeps a string apart from a number with the same characters.
    EXPECT_EQ(ok.changes[0].ChoiceText(0), "x0.8");
    EXPECT_EQ(ok.changes[1].ChoiceText(1), "\"sixty\"");
    EXPECT_EQ(ExpandGrid(ok).size(), 6u);
}

TEST(SweepDataTest, AVariantIsACopyWithItsChangesInOrderAndTheOriginalUntouched)
{
    TempDir s;
    const fs::path base = s.path / "data";
    fs::create_directories(base / "localisation");
    std::ofstream(base / "e.json") << R"({"Data": [{"health": 60}, {"health": 65}]})";
    std::ofstream(base / "localisation" / "en.json") << R"({"hello": "Hello"})";
    // The odd spacing is deliberate: reading and rewriting this file as JSON would lose it, so the
    // comparison further down shows that a file no change names is copied as it is.
    std::ofstream(base / "other.json") << "{ \"kept\":  \"byte for byte\" }\n";
    std::ofstream(s.path / "outside.json") << R"({"v": 1})";
    // The name link.json passes every check made on the text of the sweep file. Only following the
    // link on disk shows that it leads out of the folder.
    fs::create_symlink(s.path / "outside.json", base / "link.json");

    // Two changes on the same values apply in the file's order: the factor, then the value over it.
    Sweep sweep = Parsed(R"({"changes": [
        {"file": "e.json", "pointer": "/Data/*/health", "factors": [0.5, 2]},
        {"file": "e.json", "pointer": "/Data/1/health", "values": [7]},
        {"file": "localisation/en.json", "pointer": "/hello", "values": ["Hi"]}]})");
    std::string error;
    // None of these folders exist yet, so MakeVariantData has to create the whole path.
    const fs::path out = s.path / "out" / "variant-2" / "data";
    // The choices {1, 0, 0} take the factor 2, the value 7 and "Hi". Health 60 becomes 120; 65
    // becomes 130 and is then overwritten with 7. Applied the other way round, the second enemy
    // would end at 14.
    ASSERT_TRUE(MakeVariantData(base.string(), sweep, {1, 0, 0}, "sweep.json", out.string(), error)) << error;
    // Both sides are parsed, so the layout of a changed file does not matter, only its contents.
    EXPECT_EQ(nlohmann::json::parse(ReadText(out / "e.json")),
              nlohmann::json::parse(R"({"Data": [{"health": 120},
        {"health": 7}]})"));
    EXPECT_EQ(nlohmann::json::parse(ReadText(out / "localisation" / "en.json"))["hello"], "Hi");
    EXPECT_EQ(ReadText(out / "other.json"), ReadText(base / "other.json"));
    EXPECT_EQ(ReadText(base / "e.json"), R"({"Data": [{"health": 60}, {"health": 65}]})");

    // A file not in the folder, and a link in it that leads out of it, are refused by the change's field.
    struct Case {
        const char* name;
        const char* file;
    };
    for (const Case& c :
         {Case{"no such file", "missing.json"}, Case{"a link out of the folder", "link.json"}}) {
        SCOPED_TRACE(c.name);
        // Parsing succeeds for both names. The refusal has to come from MakeVariantData, the first
        // step that knows the data folder.
        Sweep bad = Parsed(std::string(R"({"changes": [{"file": ")") + c.file +
                           R"(", "pointer": "/v", "values": [2]}]})");
        const fs::path where = s.path / (std::string("bad-") + c.file);
        EXPECT_FALSE(MakeVariantData(base.string(), bad, {0}, "sweep.json", where.string(), error));
        EXPECT_EQ(error.rfind("sweep.json: /changes/0/file: expected a data file inside", 0), 0u) << error;
    }
    // Had the change been written through the link, the value here would be 2.
    EXPECT_EQ(ReadText(s.path / "outside.json"), R"({"v": 1})");
}

// The script is only built and searched as text: nothing is run, and the paths need not exist.
TEST(SweepDataTest, ASlurmSweepTaskPlaysTheSweepAndCountsAsDoneByItsLastVariant)
{
    SimOptions sim;
    sim.runs = 8;
    sim.out = "/shared/o";
    sim.sweep = "/shared/o/slurm/sweep.json";
    SlurmOptions slurm;
    slurm.shards = 4;
    // The file a shard's task looks for to tell that it has already finished. It lies in the
    // folder of the last variant, since a file from an earlier one would count a half-played sweep
    // as done.
    slurm.doneFile = "variant-6/shard.json";
    const std::string script = ShardsScript("/opt/fp/flushpoint", sim, slurm);
    EXPECT_NE(script.find("--sweep '/shared/o/slurm/sweep.json'"), std::string::npos) << script;
    // The task number stands in double quotes between the quoted path and the plain rest, so the
    // shell fills it in but does not split the path. Inside the single quotes it would stay
    // literal text.
    EXPECT_NE(script.find("'/shared/o/shards/shard-'\"$SLURM_ARRAY_TASK_ID\"/variant-6/shard.json ]"),
              std::string::npos)
        << script;
    EXPECT_EQ(ShellWord("variant-6/shard.json"), "variant-6/shard.json");
    // The single quotes keep the blank from splitting the word and the $(x) from being run as a
    // command.
    EXPECT_EQ(ShellWord("a b$(x)"), "'a b$(x)'");
}

#ifdef FP_GAME_BINARY

TEST(SweepEndToEnd, EveryVariantPlaysTheSameSeedsAndTheUnchangedOneMatchesAPlainRun)
{
    TempDir t;
    // The output folder has a blank in its name on purpose, so the paths in the commands below
    // must be quoted.
    const fs::path sweep = t.path / "sweep.json", out = t.path / "sweep out", plain = t.path / "plain";
    // Two by two choices, the first change slowest: variant 1 is x1 with 100, variant 2 is x1 with
    // 60, variant 3 is x0.5 with 100 and variant 4 is x0.5 with 60. The checks below rely on these
    // numbers.
    std::ofstream(sweep) << R"({"changes": [
        {"file": "enemies.json", "pointer": "/Data/*/health", "factors": [1.0, 0.5]},
        {"file": "upgrades.json", "pointer": "/upgrades/0/values/0", "values": [100, 60], "label": "health"}]})";
    Result r = RunGame("simulate --sweep '" + sweep.string() +
                       "' --runs 2 --levels 2 --seed 4 --jobs 4 --out '" + out.string() + "'");
    ASSERT_EQ(r.status, 0) << r.output;
    Result p = RunGame("simulate --runs 2 --levels 2 --seed 4 --quiet --out '" + plain.string() + "'");
    ASSERT_EQ(p.status, 0) << p.output;

    // Variant 1 changes nothing (x1, and the value the file holds): the rows of the plain run.
    EXPECT_EQ(ReadText(out / "variant-1" / "levels.csv"), ReadText(plain / "levels.csv"));
    // Half the health is half the health, rounded: the loaders read the copy, the rows show it.
    const auto enemies = nlohmann::json::parse(ReadText(out / "variant-3" / "data" / "enemies.json"));
    // These two figures rest on the game's own enemies.json, so rebalancing the first or the fifth
    // enemy there means updating them here.
    EXPECT_EQ(enemies["Data"][0]["health"], 30);
    EXPECT_EQ(enemies["Data"][4]["health"], 450);
    EXPECT_NE(ReadText(out / "variant-3" / "levels.csv"), ReadText(plain / "levels.csv"));
    EXPECT_EQ(ReadText(out / "sweep.json"), ReadText(sweep));

    // The comparison: a line per variant and level, the choices in their columns, and the chart.
    const std::string csv = ReadText(out / "comparison.csv");
    // One heading line, then four variants with two levels each: nine lines.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 4 * 2) << csv;
    EXPECT_EQ(csv.rfind("variant,enemies.json /Data/*/health,health,level,runs,wins,win_rate,", 0), 0u)
        << csv;
    // The leading line break ties the match to the start of a row: variant 4, its two choices,
    // level 2 and both runs.
    EXPECT_NE(csv.find("\n4,x0.5,60,2,2,"), std::string::npos) << csv;
    const std::string md = ReadText(out / "comparison.md");
    EXPECT_NE(md.find("| 4 | `x0.5` | `60` | 2 | 0 | 0 | 4 |"), std::string::npos) << md;
    EXPECT_NE(md.find("## Money against upgrade prices"), std::string::npos) << md;
    EXPECT_GT(fs::file_size(out / "comparison.png"), 1000u);
    for (const char* v : {"variant-1", "variant-2", "variant-3", "variant-4"})
        EXPECT_TRUE(fs::exists(out / v / "summary.md")) << v;
}

TEST(SweepEndToEnd, ABadSweepOrAVariantTheLoadersRefuseStopsBeforeAnyGame)
{
    TempDir t;
    struct Case {
        const char* name;
        const char* sweep;
        const char* expected;
    };
    const Case cases[] = {
        {"a file outside the data folder",
         R"({"changes": [{"file": "../data/enemies.json", "pointer": "/Data/0/health", "values": [1]}]})",
         ": /changes/0/file: expected the name of a JSON file inside the data folder"},
        {"a pointer to nothing",
         R"({"changes": [{"file": "enemies.json", "pointer": "/Data/*/hp", "factors": [2]}]})",
         ": /changes/0/pointer: expected a pointer to values in enemies.json"},
        {"a variant the loaders refuse",
         R"({"changes": [{"file": "enemies.json", "pointer": "/Data/*/health", "factors": [1, 0]}]})",
         "--sweep: variant 2 (enemies.json /Data/*/health x0) fails the data check: "},
    };
    // The sweep file and the output folder of a case share a number, so `i` is raised only in the
    // second of the two names. Fresh folders keep one case's output from satisfying or spoiling
    // the next.
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path sweep = t.path / ("sweep-" + std::to_string(i) + ".json");
        const fs::path out = t.path / ("out-" + std::to_string(i++));
        std::ofstream(sweep) << c.sweep;
        Result r =
            RunGame("simulate --sweep " + sweep.string() + " --runs 1 --levels 1 --out " + out.string());
        // Status 2 means the command was refused before playing. A run that crashes or hangs ends
        // with 1 instead, so the two must not be mixed up.
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output; // one message
        EXPECT_FALSE(fs::exists(out / "comparison.md"));
    }
    // The loader's own message names the copy's file and the field.
    std::ofstream(t.path / "zero.json")
        << R"({"changes": [{"file": "enemies.json", "pointer": "/Data/*/health", "factors": [0]}]})";
    // Every health becomes 0, below the loader's minimum of 1, and the check stops at the first
    // enemy, hence /Data/0.
    Result r = RunGame("simulate --sweep " + (t.path / "zero.json").string() + " --runs 1 --levels 1 --out " +
                       (t.path / "z").string());
    EXPECT_NE(r.output.find("variant-1/data/enemies.json: /Data/0/health: expected an integer >= 1"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(RunGame("simulate --sweep " + (t.path / "none.json").string() + " --runs 1").status, 2);

    // Data to copy from inside the folder the copies are made afresh in would be lost: refused, kept.
    const fs::path inside = t.path / "again" / "variant-1" / "data";
    // Only the parent is made here: the recursive copy on the next line creates the `data` folder
    // itself. That folder is exactly where variant 1 of a sweep into "again" would be written.
    fs::create_directories(inside.parent_path());
    fs::copy(platform::AssetPath("data"), inside, fs::copy_options::recursive);
    Result again = RunGame("simulate --sweep " + (t.path / "zero.json").string() + " --runs 1 --data " +
                           inside.string() + " --out " + (t.path / "again").string());
    EXPECT_EQ(again.status, 2) << again.output;
    // zero.json would end with status 2 through the data check as well, so this message is what
    // proves that the folder rule stopped the command.
    EXPECT_NE(again.output.find("--data: expected a data folder outside --out"), std::string::npos)
        << again.output;
    EXPECT_TRUE(fs::exists(inside / "enemies.json"));
}

TEST(SweepEndToEnd, ShardsOfASweepMergeToTheLocalSweepAndAMissingOneIsRefused)
{
    TempDir t;
    const fs::path sweep = t.path / "sweep.json", local = t.path / "local", shards = t.path / "shards",
                   merged = t.path / "merged";
    std::ofstream(sweep)
        << R"({"changes": [{"file": "enemies.json", "pointer": "/Data/*/health", "factors": [1.25, 0.5]}]})";
    // Shared by the local sweep and both shards, so that they play the same seeds and levels. Any
    // difference in the merged files then comes from splitting or merging.
    const std::string common =
        "simulate --sweep " + sweep.string() + " --runs 3 --levels 2 --seed 2 --quiet ";
    ASSERT_EQ(RunGame(common + "--out " + local.string()).status, 0);
    // Three runs over two shards do not divide evenly, so the shards hold different numbers of
    // runs and the merge has to cope with that.
    for (int k = 0; k < 2; ++k) {
        Result r = RunGame(common + "--shard " + std::to_string(k) + "/2 --out " +
                           (shards / ("shard-" + std::to_string(k))).string());
        ASSERT_EQ(r.status, 0) << r.output;
        // A shard holds only part of each variant's runs, so the comparison is left to the merge.
        EXPECT_FALSE(fs::exists(shards / ("shard-" + std::to_string(k)) / "comparison.md"));
    }
    // The merge is given neither the sweep file nor the run count: what it needs has to come from
    // the shard folders.
    Result m = RunGame("simulate --merge " + shards.string() + " --out " + merged.string());
    ASSERT_EQ(m.status, 0) << m.output;
    // Compared as text, so the order of the rows and the format of the numbers must match the
    // local sweep too, not just the values.
    for (const char* file :
         {"variant-1/levels.csv", "variant-2/levels.csv", "variant-2/data/enemies.json", "comparison.csv"})
        EXPECT_EQ(ReadText(merged / file), ReadText(local / file)) << file;
    EXPECT_TRUE(fs::exists(merged / "comparison.png"));

    // One variant of one shard gone: that variant's merge names the missing shard.
    fs::remove_all(shards / "shard-1" / "variant-2");
    Result refused = RunGame("simulate --merge " + shards.string() + " --out " + (t.path / "m2").string());
    EXPECT_EQ(refused.status, 2) << refused.output;
    EXPECT_NE(refused.output.find("--merge: variant-2: "), std::string::npos) << refused.output;
    // Variant 1 is still complete in both shards, yet no comparison is written: one that silently
    // left out a variant would be misleading.
    EXPECT_FALSE(fs::exists(t.path / "m2" / "comparison.md"));
}

#endif
