// The localisation table's helpers for labels: patterns filled in after translation, a broken pattern
// shown rather than thrown, and kept translations that follow a language change.

#include "platform/data/Localization.h"

#include "platform/data/DataReader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

using platform::DataReader;
using platform::Localization;
using platform::TermText;

class LocalizationTest : public ::testing::Test {
protected:
    // The table is reached through static calls and outlives a test, so it is emptied here, which
    // happens even when an assertion ends the test early.
    ~LocalizationTest() override { Localization::Clear(); }
    static void Use(const char* json)
    {
        // A fatal assertion returns only from the function it stands in, which must return void.
        // If the load fails, the calling test is marked failed but still runs on.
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
    // Placeholder {0} is 7 and {1} is 3, so "{1} of {0}" gives "3 of 7" whatever order the pattern
    // names them in.
    for (const Case& c : cases)
        EXPECT_EQ(Localization::Format(c.pattern, 7, 3), c.expected) << c.pattern;
}

TEST_F(LocalizationTest, PatternsAreCheckedAtLoadAgainstTheirEnglish)
{
    struct Case {
        const char* name;
        const char* language;
        const char* text;  ///< the text of XP_GAINED, or of NEW_TERM when it names NEW_TERM
        const char* error; ///< part of the message; "" when the table loads
    };
    // The "en" rows load a new English text, while the "fr" rows are held against the English
    // "+{0}xp" loaded just before them.
    const Case cases[] = {
        {"a width of a billion", "en", "+{0:>1000000000}xp",
         "/terms/XP_GAINED: expected widths and precisions of at most 64, got \"+{0:>1000000000}xp\""},
        {"a width of a hundred million", "en", "{0:>100000000}",
         "expected widths and precisions of at most 64"},
        {"a precision too large", "en", "{0:.65}", "expected widths and precisions of at most 64"},
        {"a width from another placeholder", "en", "{0:>{1}}", "not taken from another placeholder"},
        {"a named placeholder", "en", "+{xp}xp", "expected placeholders {0} to {9}"},
        {"a small width", "en", "+{0:>8}xp", ""},
        {"braces that are text", "en", "{{0}} {0}", ""},
        {"an unclosed brace, shown as it stands", "en", "+{0", ""},
        {"a translation that moves and repeats its placeholder", "fr", "{0} XP ({0})", ""},
        {"a translation with a placeholder its English lacks", "fr", "+{1} XP",
         "/terms/XP_GAINED: expected only the placeholders its English text uses ({0}), got \"+{1} XP\""},
        {"a translation with a width of a billion", "fr", "{0:>1000000000}", "at most 64"},
        {"a translated term the English lacks", "fr", "NEW_TERM {0}",
         "/terms/NEW_TERM: expected only the placeholders its English text uses (none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases that load replace the table, so each one starts again from the same English text;
        // otherwise a French row would be checked against what an earlier row left behind.
        Localization::Clear();
        Use(R"({"language": "en", "terms": {"XP_GAINED": "+{0}xp"}})");
        const std::string text = c.text;
        // The prefix with its space is 9 characters, so "NEW_TERM {0}" stores "{0}" under
        // NEW_TERM, a term the English table does not have. Other texts go under XP_GAINED
        // unchanged.
        const bool newTerm = text.starts_with("NEW_TERM ");
        nlohmann::json table = {{"language", c.language}, {"terms", nlohmann::json::object()}};
        table["terms"][newTerm ? "NEW_TERM" : "XP_GAINED"] = newTerm ? text.substr(9) : text;
        DataReader r = DataReader::FromText(table.dump(), "xx.json");
        const bool ok = Localization::Load(r);
        if (*c.error == '\0') {
            EXPECT_TRUE(ok) << r.Error();
            EXPECT_EQ(Localization::CurrentLanguage(), c.language);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_NE(r.Error().find(c.error), std::string::npos) << r.Error();
            // The "fr" rows show this best: a refused French table must not have switched the
            // language.
            EXPECT_EQ(Localization::CurrentLanguage(), "en") << "the table in use stays";
        }
    }
    // Small widths still work when filling in: 7 right-aligned in 4 columns becomes three spaces
    // and the digit.
    EXPECT_EQ(Localization::Format("+{0:>4}xp", 7), "+   7xp");
}

TEST_F(LocalizationTest, AKeptTranslationFollowsTheLanguageAndAMissingTermShowsItself)
{
    // Created before any table is loaded and used to the end of the test, so every later change
    // must reach this same object.
    TermText gained("XP_GAINED");
    EXPECT_EQ(gained.Get(), "XP_GAINED");
    EXPECT_FALSE(Localization::Has("XP_GAINED"));

    Use(R"({"language": "en", "terms": {"XP_GAINED": "+{0}xp"}})");
    EXPECT_TRUE(Localization::Has("XP_GAINED"));
    EXPECT_EQ(gained.Format(12), "+12xp");
    const uint64_t generation = Localization::Generation();
    // Comparing addresses rather than text shows that a second read hands back the same string,
    // not a fresh copy.
    const std::string* kept = &gained.Get();
    EXPECT_EQ(&gained.Get(), kept);
    EXPECT_EQ(Localization::Generation(), generation) << "reading does not reload";

    Use(R"({"language": "fr", "terms": {"XP_GAINED": "+{0} XP"}})");
    EXPECT_EQ(gained.Format(12), "+12 XP");

    // A table that fails to load leaves the language and the kept translations as they were.
    DataReader bad = DataReader::FromText(R"({"language": "de", "terms": {"XP_GAINED": 5}})", "de.json");
    // The term's text is a number, so the load fails. The table also names "de", so a load that
    // switched the language before checking the terms would show in the next line.
    EXPECT_FALSE(Localization::Load(bad));
    EXPECT_EQ(Localization::CurrentLanguage(), "fr");
    EXPECT_EQ(gained.Format(12), "+12 XP");

    // Clearing counts as a change too: the kept French text must be dropped and the term's own
    // name shown again.
    Localization::Clear();
    EXPECT_EQ(gained.Get(), "XP_GAINED");
}

} // namespace
