#include "platform/data/Localization.h"

#include "platform/data/DataReader.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

namespace platform {

namespace {

constexpr int kMaxArgument = 9;      ///< placeholders {0} to {9}
constexpr int kMaxFormatNumber = 64; ///< the widest width or precision a placeholder may ask for

// Reads the placeholders of `text` as the formatter will ("{{" and "}}" are braces, "{N}" or "{N:format}" a
// placeholder) into `used`; the expectation it breaks, or empty. A width is padding the formatter
// allocates: "{0:>1000000000}" would take a gigabyte for one label, so widths and precisions are held
// small, and none may come from another placeholder. An unclosed brace is left alone: the formatter
// refuses such a pattern, and the game shows it as it stands.
std::string ReadPlaceholders(std::string_view text, std::set<int>& used)
{
    int automatic = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{')
            continue;
        if (i + 1 < text.size() && text[i + 1] == '{') {
            ++i;
            continue;
        }
        const size_t close = text.find('}', i + 1);
        if (close == std::string_view::npos)
            return {};
        const std::string_view field = text.substr(i + 1, close - i - 1);
        const size_t colon = field.find(':');
        const std::string_view id = field.substr(0, colon);
        const std::string_view options = colon == std::string_view::npos ? "" : field.substr(colon + 1);
        if (options.find('{') != std::string_view::npos)
            return "a width or precision written out, not taken from another placeholder";
        int index = automatic++;
        if (!id.empty()) {
            if (id.size() > 1 || id[0] < '0' || id[0] > '9')
                return fmt::format("placeholders {{0}} to {{{}}}", kMaxArgument);
            index = id[0] - '0';
        }
        for (size_t d = 0; d < options.size();) {
            if (options[d] < '0' || options[d] > '9') {
                ++d;
                continue;
            }
            long long number = 0;
            for (; d < options.size() && options[d] >= '0' && options[d] <= '9'; ++d)
                number = std::min<long long>(number * 10 + (options[d] - '0'), kMaxFormatNumber + 1);
            if (number > kMaxFormatNumber)
                return fmt::format("widths and precisions of at most {}", kMaxFormatNumber);
        }
        used.insert(index);
        i = close;
    }
    return {};
}

std::string PlaceholderList(const std::set<int>& indices)
{
    if (indices.empty())
        return "none";
    std::string out;
    for (int i : indices)
        out += fmt::format("{}{{{}}}", out.empty() ? "" : ", ", i);
    return out;
}

std::string Quoted(std::string_view text)
{
    return text.size() > 40 ? fmt::format("\"{}...\"", text.substr(0, 37)) : fmt::format("\"{}\"", text);
}

} // namespace

Localization::Table& Localization::Current()
{
    static Table table;
    return table;
}

uint64_t& Localization::GenerationCounter()
{
    static uint64_t generation = 0;
    return generation;
}

uint64_t Localization::Generation()
{
    return GenerationCounter();
}

Localization::PlaceholderTable& Localization::English()
{
    static PlaceholderTable english;
    return english;
}

bool Localization::Load(const DataReader& reader)
{
    Table loaded;
    PlaceholderTable placeholders;
    const DataNode root = reader.Root();
    loaded.language = root.String("language", false);
    const bool english = loaded.language == kEnglish;
    const DataNode terms = root.Object("terms");
    for (const std::string& key : terms.Keys()) {
        std::string text = terms.String(key);
        std::set<int> used;
        if (!reader.Ok())
            break;
        if (const std::string broken = ReadPlaceholders(text, used); !broken.empty()) {
            terms.Fail(key, "expected " + broken + ", got " + Quoted(text));
            break;
        }
        // A translation fills in what the English does: a placeholder of its own would show as it stands.
        if (!english) {
            const auto it = English().find(key);
            const std::set<int> allowed = it == English().end() ? std::set<int>{} : it->second;
            if (!std::includes(allowed.begin(), allowed.end(), used.begin(), used.end())) {
                terms.Fail(key,
                           fmt::format("expected only the placeholders its English text uses ({}), got {}",
                                       PlaceholderList(allowed), Quoted(text)));
                break;
            }
        }
        placeholders.emplace(key, std::move(used));
        loaded.terms.emplace(key, std::move(text));
    }
    if (!reader.Ok())
        return false;
    if (english)
        English() = std::move(placeholders);
    Current() = std::move(loaded);
    ++GenerationCounter();
    return true;
}

bool Localization::LoadLanguage(std::string_view language, std::string& error)
{
    const auto read = [&error](std::string_view code) {
        const std::string relative = "data/localisation/" + std::string(code) + ".json";
        DataReader reader = DataReader::FromFile(AssetPath(relative), "assets/" + relative);
        if (!reader.Ok() || !Load(reader)) {
            error = reader.Error();
            return false;
        }
        return true;
    };
    // Another language is checked against the English it translates, so the English comes first.
    if (language != kEnglish && !read(kEnglish))
        return false;
    return read(language);
}

std::string Localization::Translate(std::string_view term)
{
    const Table& t = Current();
    auto it = t.terms.find(term);
    return it == t.terms.end() ? std::string(term) : it->second;
}

bool Localization::Has(std::string_view term)
{
    return Current().terms.find(term) != Current().terms.end();
}

const std::string& Localization::CurrentLanguage()
{
    return Current().language;
}

void Localization::Clear()
{
    Current() = {};
    English() = {};
    ++GenerationCounter();
}

} // namespace platform
