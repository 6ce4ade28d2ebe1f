#pragma once
// The localisation table: the player's texts by term, in the current language (English first). A term
// without a translation shows as itself, so a missing entry is visible but never empty.
//
//   Localization::Load(reader);                         // assets/data/localisation/en.json
//   std::string s = Localization::Translate("QUEST_GOAL_MOVE");
//
// Texts set often (a counter, a label spawned at every kill) keep their pattern in a TermText, which
// looks the table up once and again only after the language changed, and fill "{0}", "{1}" in after
// translation with Localization::Format.

#include <fmt/format.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace platform {

class DataReader;

class Localization {
public:
    static constexpr std::string_view kEnglish = "en"; ///< the language every other one translates

    /// Reads {"language": "en", "terms": {"TERM": "text", ...}}; false with the reader's error set, the
    /// current table unchanged. A text's placeholders are "{0}" to "{9}", with widths and precisions of at
    /// most 64 and none taken from another placeholder; a language other than English may use only the
    /// placeholders of the term's English text (the last English table loaded; none for a term it lacks).
    static bool Load(const DataReader& reader);
    /// Reads assets/data/localisation/<language>.json (English first, for another language); false with
    /// `error` set.
    static bool LoadLanguage(std::string_view language, std::string& error);
    /// The translation of `term` in the current language, or `term` itself when it has none.
    static std::string Translate(std::string_view term);
    /// True when the current table has a translation for `term`.
    static bool Has(std::string_view term);
    static const std::string& CurrentLanguage();
    /// Changes at every table loaded or cleared: a kept translation older than it is looked up again.
    static uint64_t Generation();
    /// Forgets every term and the English placeholders (tests).
    static void Clear();

    /// `pattern` (a translation with "{0}", "{1}" placeholders) with the arguments filled in; a pattern
    /// the formatter rejects (a broken translation) shows as it stands rather than failing.
    template <typename... Args> static std::string Format(std::string_view pattern, const Args&... args)
    {
        try {
            return fmt::vformat(pattern, fmt::make_format_args(args...));
        } catch (const fmt::format_error&) {
            return std::string(pattern);
        }
    }

private:
    struct Table {
        std::string language;
        std::map<std::string, std::string, std::less<>> terms;
    };
    using PlaceholderTable = std::map<std::string, std::set<int>, std::less<>>; ///< term -> indices used
    static Table& Current();
    static PlaceholderTable& English();
    static uint64_t& GenerationCounter();
};

/// One term's translation kept at hand. Cheap to read every frame: it looks the table up on first use and
/// again only when Localization::Generation() moved on (a language was loaded).
class TermText {
public:
    explicit TermText(std::string_view term) : _term(term) {}

    std::string_view term() const { return _term; }
    /// The translation in the current language.
    const std::string& Get()
    {
        if (_generation != Localization::Generation() || !_fetched) {
            _text = Localization::Translate(_term);
            _generation = Localization::Generation();
            _fetched = true;
        }
        return _text;
    }
    /// The translation with its placeholders filled in.
    template <typename... Args> std::string Format(const Args&... args)
    {
        return Localization::Format(Get(), args...);
    }

private:
    std::string_view _term;
    std::string _text;
    uint64_t _generation = 0;
    bool _fetched = false;
};

} // namespace platform
