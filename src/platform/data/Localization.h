#pragma once
// The localisation table: the player's texts by term, in the current language (English first). A term
// without a translation shows as itself, so a missing entry is visible but never empty.
//
//   Localization::Load(reader);                         // assets/data/localisation/en.json
//   std::string s = Localization::Translate("QUEST_GOAL_MOVE");

#include <map>
#include <string>
#include <string_view>

namespace platform {

class DataReader;

class Localization {
public:
    /// Reads {"language": "en", "terms": {"TERM": "text", ...}}; false with the reader's error set, the
    /// current table unchanged.
    static bool Load(const DataReader& reader);
    /// Reads assets/data/localisation/<language>.json; false with `error` set.
    static bool LoadLanguage(std::string_view language, std::string& error);
    /// The translation of `term` in the current language, or `term` itself when it has none.
    static std::string Translate(std::string_view term);
    static const std::string& CurrentLanguage();
    /// Forgets every term (tests).
    static void Clear();

private:
    struct Table {
        std::string language;
        std::map<std::string, std::string, std::less<>> terms;
    };
    static Table& Current();
};

} // namespace platform
