// The localisation table's helpers for labels: patterns filled in after translation, a broken pattern
// shown rather than thrown, and kept translations that follow a language change.

#include "platform/data/Localization.h"

#include "platform/data/DataReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using platform::DataReader;
using platform::Localization;
using platform::TermText;

class LocalizationTest : public ::testing::Test {
protected:
    ~LocalizationTest() override { Localization::Clear(); }
    static void Use(const char* json)
    {
        DataReader r = DataReader::FromText(json, "xx.json");
        ASSERT_TRUE(Localization::Load(r)) << r.Error();
    }
};

TEST_F(LocalizationTest, PatternsAreFilledInAndABrokenOneShowsAsItStands)
{
    struct Case {
        const char* pattern;
        std::string expected;
    };
    const Case cases[] = {
        {"+{0}xp", "+7xp"},
        {"{1} of {0}", "3 of 7"},
        {"Lvl {0}.", "Lvl 7."},
        {"no placeholder", "no placeholder"},
        {"{0} {0}", "7 7"},
        {"broken {", "broken {"},       // an unclosed brace in a translation
        {"{5} missing", "{5} missing"}, // an argument the label does not pass
        {"{x}", "{x}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Localization::Format(c.pattern, 7, 3), c.expected) << c.pattern;
}

TEST_F(LocalizationTest, AKeptTranslationFollowsTheLanguageAndAMissingTermShowsItself)
{
    TermText gained("XP_GAINED");
    EXPECT_EQ(gained.Get(), "XP_GAINED");
    EXPECT_FALSE(Localization::Has("XP_GAINED"));

    Use(R"({"language": "en", "terms": {"XP_GAINED": "+{0}xp"}})");
    EXPECT_TRUE(Localization::Has("XP_GAINED"));
    EXPECT_EQ(gained.Format(12), "+12xp");
    const uint64_t generation = Localization::Generation();
    const std::string* kept = &gained.Get();
    EXPECT_EQ(&gained.Get(), kept);
    EXPECT_EQ(Localization::Generation(), generation) << "reading does not reload";

    Use(R"({"language": "fr", "terms": {"XP_GAINED": "+{0} XP"}})");
    EXPECT_EQ(gained.Format(12), "+12 XP");

    // A table that fails to load leaves the language and the kept translations as they were.
    DataReader bad = DataReader::FromText(R"({"language": "de", "terms": {"XP_GAINED": 5}})", "de.json");
    EXPECT_FALSE(Localization::Load(bad));
    EXPECT_EQ(Localization::CurrentLanguage(), "fr");
    EXPECT_EQ(gained.Format(12), "+12 XP");

    Localization::Clear();
    EXPECT_EQ(gained.Get(), "XP_GAINED");
}

TEST(LocalizationDecimal, DropsTrailingZerosDownToTheKeptDecimals)
{
    struct Case {
        double value;
        int maxDecimals, minDecimals;
        const char* expected;
    };
    const Case cases[] = {
        {1.5, 2, 0, "1.5"},        {1.15, 2, 0, "1.15"},   {2.0, 2, 0, "2"},          {2.0, 2, 1, "2.0"},
        {1.0 / 0.24, 1, 0, "4.2"}, {1.0 / 0.2, 1, 0, "5"}, {0.126, 2, 0, "0.13"},     {100.0, 0, 0, "100"},
        {-0.001, 2, 0, "0"},       {-1.25, 2, 0, "-1.25"}, {std::nan(""), 2, 0, "0"}, {1.75f, 2, 1, "1.75"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Localization::Decimal(c.value, c.maxDecimals, c.minDecimals), c.expected);
    }
}

} // namespace
