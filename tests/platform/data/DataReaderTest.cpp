/*
 * Checks how typed reads of JSON behave when the data is right, of the wrong kind or absent. Each
 * test builds a reader from text or a path, walks nodes down from Root(), then looks at Ok() and
 * Error() on the reader, because a failed read is recorded there. The first failure is the one
 * kept, so each fault under test needs a fresh reader, and checks that expect Ok() must come
 * before the bad read.
 */
#include "platform/data/DataReader.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

constexpr const char* kEnemies = R"({"Data": [
    {"health": 10, "damage": 2.5, "name": "a", "boss": false},
    {"health": 12, "damage": 3, "name": "b", "boss": true},
    {"health": "ten", "damage": 3, "name": "c", "boss": false}
]})";

TEST(DataReader, ReadsTypedValuesAndKeepsTheFirstErrorWithItsPointer)
{
    DataReader r = DataReader::FromText(kEnemies, "assets/data/enemies.json");
    DataNode rows = r.Root().Array("Data", 1);
    ASSERT_EQ(rows.Size(), 3u);
    EXPECT_EQ(rows.At(0).Int("health", 1), 10);
    EXPECT_FLOAT_EQ(rows.At(1).Float("damage", 0.0f), 3.0f) << "an integer is a number";
    EXPECT_TRUE(rows.At(1).Bool("boss"));
    EXPECT_TRUE(r.Ok());
    rows.At(2).Int("health", 1);
    // A second failure on the same reader, which must not replace the first: the message below
    // still points at /Data/2/health.
    rows.At(2).Int("missing");
    EXPECT_EQ(r.Error(), "assets/data/enemies.json: /Data/2/health: expected an integer >= 1, got \"ten\"");
}

TEST(DataReader, ReportsEachKindOfFault)
{
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"missing field", R"({"a": {}})", "f.json: /a/b: expected an integer in 0..5, but it is missing"},
        {"out of range", R"({"a": {"b": 9}})", "f.json: /a/b: expected an integer in 0..5, got 9"},
        {"float for int", R"({"a": {"b": 1.5}})", "f.json: /a/b: expected an integer in 0..5, got 1.5"},
        {"wrong container", R"({"a": [1]})", "f.json: /a: expected an object, got an array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataReader r = DataReader::FromText(c.text, "f.json");
        // One chain serves all four cases. In "wrong container" the Object step already fails, so
        // the Int read on its result must leave the error at /a.
        r.Root().Object("a").Int("b", 0, 5);
        EXPECT_EQ(r.Error(), c.expected);
    }
}

TEST(DataReader, MissingFilesAndBadJsonAreErrorsNotCrashes)
{
    // The first argument is the path opened, the second the name that error messages show.
    DataReader missing = DataReader::FromFile("/nonexistent/x.json", "assets/data/x.json");
    EXPECT_FALSE(missing.Ok());
    EXPECT_EQ(missing.Error(), "assets/data/x.json: cannot be read (missing file?)");
    EXPECT_EQ(missing.Root().Int("a"), 0); // walking a failed document is harmless

    DataReader folder = DataReader::FromFile(testing::TempDir(), "assets/data/enemies.json");
    EXPECT_EQ(folder.Error(), "assets/data/enemies.json: is a folder, expected a JSON file");

    DataReader bad = DataReader::FromText("{\"a\": [1, 2", "f.json");
    EXPECT_FALSE(bad.Ok());
    EXPECT_NE(bad.Error().find("f.json: not valid JSON"), std::string::npos);

    // Found by fuzzing: a number beyond a double's range is valid syntax that the parser refuses with an
    // exception of its own, which used to escape and end the process.
    for (const char* text : {"{\"a\": 1e400}", "[-1e9200]", "{\"a\": {\"b\": [0, 2e308]}}"}) {
        DataReader huge = DataReader::FromText(text, "g.json");
        EXPECT_FALSE(huge.Ok()) << text;
        EXPECT_NE(huge.Error().find("g.json: not valid JSON"), std::string::npos) << huge.Error();
        EXPECT_NE(huge.Error().find("number overflow"), std::string::npos) << huge.Error();
    }
}

TEST(DataReader, OptionalMembersUseTheFallbackOnlyWhenAbsent)
{
    DataReader r = DataReader::FromText(R"({"speed": "fast"})", "f.json");
    EXPECT_EQ(r.Root().FloatOr("radius", 0.5f), 0.5f);
    EXPECT_TRUE(r.Ok());
    // The member is present but a string, so the read is an error even though a fallback was
    // given.
    r.Root().FloatOr("speed", 1.0f);
    EXPECT_EQ(r.Error(), "f.json: /speed: expected a number, got \"fast\"");
}

} // namespace
