/*
 * Reads a sweep file, a list of changes that each offer several values or factors for places in a
 * data file, and builds the data folder of a single variant. ReadSweepFile and ParseSweep check
 * the text through SweepParser and fill a Sweep; ExpandGrid lists the combinations, one choice
 * index per change; MakeVariantData copies the base folder and lets ApplyChange edit the files
 * named by the changes. An index in a combination belongs to the change at the same position, so
 * sweep.changes must keep its order between these calls. Messages about the sweep start with its
 * name and a JSON pointer to the entry concerned.
 */
#include "sim/Sweep.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

namespace game::sim {

namespace fs = std::filesystem;
// In the designer's order: a variant's files read like the originals.
using json = nlohmann::ordered_json;

namespace {

// The phrases carry their article so that they fit into a message after "got" or "is". Both
// integer types read the same, because the parser stores 5 as unsigned and -5 as signed.
const char* TypeName(const json& j)
{
    switch (j.type()) {
    case json::value_t::null:
        return "null";
    case json::value_t::boolean:
        return "a boolean";
    case json::value_t::string:
        return "a string";
    case json::value_t::array:
        return "an array";
    case json::value_t::object:
        return "an object";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
        return "an integer";
    case json::value_t::number_float:
        return "a real number";
    default:
        return "something else";
    }
}

/// A value as a message shows it: short JSON text, or its type when long.
std::string Shown(const json& j)
{
    std::string text = j.dump();
    return text.size() <= 40 ? text : std::string(TypeName(j));
}

// The reverse of the decoding in SplitPointer: "a~/b" becomes "a~0~1b". Going character by
// character keeps the '~' of a new "~1" from being escaped again.
std::string EscapeToken(const std::string& key)
{
    std::string out;
    for (char c : key)
        out += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
    return out;
}

// %g keeps six significant digits: 1.5 stays "1.5" and 1234567 becomes "1.23457e+06". Good for
// labels and messages, too coarse to calculate with.
std::string ShortNumber(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

/// The tokens of a JSON pointer ("/a/b~1c" -> a, b/c); false when it is not one.
bool SplitPointer(const std::string& pointer, std::vector<std::string>& tokens)
{
    tokens.clear();
    if (pointer.empty() || pointer[0] != '/')
        return false;
    std::string token;
    // The loop goes one step past the last character so that the end closes a token as a slash
    // does: "/a/" gives "a" and an empty token. A successful split therefore yields at least one
    // token.
    for (size_t i = 1; i <= pointer.size(); ++i) {
        if (i == pointer.size() || pointer[i] == '/') {
            tokens.push_back(token);
            token.clear();
        } else if (pointer[i] == '~') {
            if (i + 1 >= pointer.size() || (pointer[i + 1] != '0' && pointer[i + 1] != '1'))
                return false;
            // Decoding in one pass, with the second character skipped, turns "~01" into "~1" and
            // not into "/".
            token += pointer[i + 1] == '0' ? '~' : '/';
            ++i;
        } else
            token += pointer[i];
    }
    return true;
}

/// An array index token: digits without a leading zero.
bool ParseIndex(const std::string& token, size_t& index)
{
    // Nine digits at most keep the result below a billion, so the multiplication cannot overflow.
    // "0" is an index, "01" is not.
    if (token.empty() || token.size() > 9 || (token.size() > 1 && token[0] == '0'))
        return false;
    index = 0;
    for (char c : token) {
        if (c < '0' || c > '9')
            return false;
        index = index * 10 + static_cast<size_t>(c - '0');
    }
    return true;
}

// One place a pointer leads to. `value` points into the document given to Resolve and holds only
// while that document lives and the arrays and objects around the place keep their elements.
struct Match {
    json* value;
    std::string at; ///< its JSON pointer in the data file
};

/// Every value `tokens` names under `node` (`*` over every element of an array); false with `why` set
/// when a token names nothing.
bool Resolve(json& node, const std::vector<std::string>& tokens, size_t t, std::string at,
             std::vector<Match>& out, std::string& why)
{
    if (t == tokens.size()) {
        out.push_back({&node, at.empty() ? "/" : at});
        return true;
    }
    const std::string& token = tokens[t];
    const std::string here = at.empty() ? "the document" : at;
    // The star is tested before the kind of node, so an object's member that is itself called "*"
    // cannot be addressed.
    if (token == "*") {
        if (!node.is_array()) {
            why = "'*' stands for every element of an array, and " + here + " is " + TypeName(node);
            return false;
        }
        // Matching nothing would count as success and leave the file's values as they were,
        // whatever the choice, so an empty array is an error.
        if (node.empty()) {
            why = here + " is an empty array";
            return false;
        }
        for (size_t i = 0; i < node.size(); ++i)
            if (!Resolve(node[i], tokens, t + 1, at + "/" + std::to_string(i), out, why))
                return false;
        return true;
    }
    if (node.is_object()) {
        auto it = node.find(token);
        if (it == node.end()) {
            why = here + " has no member \"" + token + "\"";
            return false;
        }
        return Resolve(*it, tokens, t + 1, at + "/" + EscapeToken(token), out, why);
    }
    if (node.is_array()) {
        size_t index = 0;
        if (!ParseIndex(token, index)) {
            why = here + " is an array, and \"" + token + "\" is not an index of it";
            return false;
        }
        if (index >= node.size()) {
            why = here + " has " + std::to_string(node.size()) + " elements, none at " + token;
            return false;
        }
        return Resolve(node[index], tokens, t + 1, at + "/" + token, out, why);
    }
    why = here + " is " + TypeName(node) + ", which has no \"" + token + "\"";
    return false;
}

/// The checks of a change's `file`: a relative path of a JSON file that stays inside the data folder.
bool IsSafeRelativeName(const std::string& file)
{
    // A zero character would end the name early for system calls that take C strings, so the file
    // opened would differ from the name checked.
    if (file.empty() || file.find('\0') != std::string::npos)
        return false;
    const fs::path p(file);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory())
        return false;
    // Works on the text alone: "a/../b.json" is refused although it would stay inside, and a slash
    // at the end shows up as an empty part. Links are dealt with in MakeVariantData.
    for (const fs::path& part : p)
        if (part == ".." || part == "." || part.empty())
            return false;
    return p.extension() == ".json";
}

/// `inner` is `outer` or below it (both canonical).
bool IsInside(const fs::path& inner, const fs::path& outer)
{
    // Compares whole path components, not characters: /a/data2 shares a prefix with /a/data but is
    // not inside it, while /a/data/x.json uses up the outer path and is.
    auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return o == outer.end();
}

// Checks parsed JSON against the sweep format and fills the structs on the way. It keeps
// references to the caller's name and error text, so both must outlive it, and the error has to be
// empty at the start. A method that returns false has set the message, and its callers return at
// once.
class SweepParser {
public:
    SweepParser(const std::string& name, std::string& error) : _name(name), _error(error) {}

    // Returns false so that a check can report and leave in one statement. The first message is
    // kept; an empty `at` means the root and is shown as "/".
    bool Fail(const std::string& at, const std::string& expectation)
    {
        if (_error.empty())
            _error = _name + ": " + (at.empty() ? std::string("/") : at) + ": " + expectation;
        return false;
    }

    // Unknown members are errors so that a misspelt "lable" is reported with the list of valid
    // names instead of being ignored.
    bool OnlyKnownMembers(const json& object, const std::string& at, std::initializer_list<const char*> known)
    {
        for (auto it = object.begin(); it != object.end(); ++it) {
            bool ok = false;
            for (const char* k : known)
                ok = ok || it.key() == k;
            if (!ok) {
                std::string list;
                for (const char* k : known)
                    list += std::string(list.empty() ? "" : ", ") + k;
                return Fail(at + "/" + EscapeToken(it.key()), "expected one of the members " + list);
            }
        }
        return true;
    }

    // Fills `c` step by step, so after a false return it may be half filled; Document then drops
    // it without adding it to the sweep.
    bool Change(const json& j, const std::string& at, SweepChange& c)
    {
        if (!j.is_object())
            return Fail(at, std::string("expected an object, got ") + TypeName(j));
        if (!OnlyKnownMembers(j, at, {"file", "pointer", "values", "factors", "label"}))
            return false;
        // An absent optional member passes and leaves `out` alone. One that is present must be a
        // non-empty string, the label included.
        auto text = [&](const char* key, std::string& out, bool required) {
            auto it = j.find(key);
            if (it == j.end())
                return !required || Fail(at + "/" + key, "expected a string, got nothing");
            if (!it->is_string() || it->get<std::string>().empty())
                return Fail(at + "/" + key, "expected a non-empty string, got " + Shown(*it));
            out = it->get<std::string>();
            return true;
        };
        if (!text("file", c.file, true) || !text("pointer", c.pointer, true) ||
            !text("label", c.label, false))
            return false;
        if (!IsSafeRelativeName(c.file))
            return Fail(at + "/file", "expected the name of a JSON file inside the data folder (a relative "
                                      "path without '..', e.g. \"enemies.json\"), got " +
                                          json(c.file).dump());
        std::vector<std::string> tokens;
        if (!SplitPointer(c.pointer, tokens))
            return Fail(at + "/pointer",
                        "expected a JSON pointer into the file, e.g. \"/Data/*/health\", got " +
                            json(c.pointer).dump());
        const bool hasValues = j.contains("values"), hasFactors = j.contains("factors");
        // Equal flags mean both or neither, and exactly one is allowed: ChoiceText and ApplyChange
        // tell the kinds apart by whether `values` is empty.
        if (hasValues == hasFactors)
            return Fail(at, hasValues ? "expected either values or factors, got both"
                                      : "expected values or factors, got neither");
        const char* key = hasValues ? "values" : "factors";
        const json& list = j.at(key);
        const std::string listAt = at + "/" + key;
        if (!list.is_array() || list.empty())
            return Fail(listAt, std::string("expected a non-empty array, got ") + Shown(list));
        for (size_t i = 0; i < list.size(); ++i) {
            const json& v = list[i];
            // A value may be of whichever JSON type and is kept as JSON text, a string with its
            // quotes, so that ApplyChange can parse it back unchanged. A factor is kept as a
            // number and must be finite.
            if (hasValues)
                c.values.push_back(v.dump());
            else if (!v.is_number() || !std::isfinite(v.get<double>()))
                return Fail(listAt + "/" + std::to_string(i), "expected a number, got " + Shown(v));
            else
                c.factors.push_back(v.get<double>());
        }
        if (c.label.empty())
            c.label = c.file + " " + c.pointer;
        return true;
    }

    bool Document(const json& root, Sweep& sweep)
    {
        if (!root.is_object())
            return Fail("", std::string("expected an object with \"changes\", got ") + TypeName(root));
        if (!OnlyKnownMembers(root, "", {"changes"}))
            return false;
        auto it = root.find("changes");
        if (it == root.end())
            return Fail("/changes", "expected an array of changes, got nothing");
        if (!it->is_array() || it->empty())
            return Fail("/changes", std::string("expected a non-empty array of changes, got ") + Shown(*it));
        size_t variants = 1;
        for (size_t i = 0; i < it->size(); ++i) {
            SweepChange c;
            if (!Change((*it)[i], "/changes/" + std::to_string(i), c))
                return false;
            // Testing after each change keeps the product small: before a multiplication it is at
            // most the limit, so a long list of changes cannot make it wrap round to a small
            // number. Changes with 10 and 20 choices make 200 variants.
            variants *= c.Choices();
            if (variants > kMaxSweepVariants)
                return Fail("/changes", "expected a grid of at most " + std::to_string(kMaxSweepVariants) +
                                            " variants, got more with change " + std::to_string(i));
            sweep.changes.push_back(std::move(c));
        }
        return true;
    }

private:
    const std::string& _name;
    std::string& _error;
};

} // namespace

// A factor of 1.5 reads "x1.5"; a value reads as its JSON text. An index beyond the choices throws
// std::out_of_range.
std::string SweepChange::ChoiceText(size_t i) const
{
    return values.empty() ? "x" + ShortNumber(factors.at(i)) : values.at(i);
}

bool ParseSweep(std::string_view text, const std::string& name, Sweep& sweep, std::string& error)
{
    sweep = {};
    // Fail keeps a message that is already there, so one left from an earlier call would hide the
    // new one.
    error.clear();
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        // nlohmann's message starts "[json.exception.parse_error.101] parse error at line 3, column 5: ..."
        std::string what = e.what();
        // Cuts the bracketed exception id and the "] " after it, so the message goes on with
        // "parse error at line ...".
        if (size_t at = what.find("] "); at != std::string::npos)
            what.erase(0, at + 2);
        error = name + ": /: expected JSON, " + what;
        return false;
    }
    SweepParser parser(name, error);
    if (!parser.Document(root, sweep)) {
        sweep = {};
        return false;
    }
    return true;
}

bool ReadSweepFile(const std::string& path, Sweep& sweep, std::string& error)
{
    std::error_code ec;
    // On Linux a folder can be opened as a stream and fails only on reading, so it is asked about
    // first; otherwise it would be reported as bad JSON.
    if (fs::is_directory(path, ec)) {
        error = path + ": is a folder, expected a sweep file (JSON)";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::stringstream s;
    s << in.rdbuf();
    return ParseSweep(s.str(), path, sweep, error);
}

std::vector<std::vector<size_t>> ExpandGrid(const Sweep& sweep)
{
    std::vector<std::vector<size_t>> grid;
    // The counter below starts with index 0 for each change, which an empty list does not have.
    for (const SweepChange& c : sweep.changes)
        if (c.Choices() == 0)
            return grid; // a change without a choice leaves no combination
    if (sweep.changes.empty())
        return grid;
    std::vector<size_t> choice(sweep.changes.size(), 0);
    for (;;) {
        grid.push_back(choice);
        // Count up like an odometer: the last change turns fastest.
        size_t i = choice.size();
        // With 2 and 3 choices the rows are 00, 01, 02, 10, 11, 12. A position that reaches its
        // count goes back to 0 and carries to the one on its left; a carry out of the first
        // position means the grid is complete.
        while (i > 0) {
            --i;
            if (++choice[i] < sweep.changes[i].Choices())
                break;
            choice[i] = 0;
            if (i == 0)
                return grid;
        }
    }
}

// Edits the file's text for one change: `choice` picks the value or factor, `index` serves the
// messages. `text` is replaced at the very end, so a failure halfway through the matches leaves it
// as it was.
bool ApplyChange(std::string& text, const SweepChange& change, size_t index, size_t choice,
                 const std::string& sweepName, const std::string& fileName, std::string& error)
{
    const std::string at = "/changes/" + std::to_string(index);
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error&) {
        error = sweepName + ": " + at + "/file: expected a JSON file, and " + fileName + " is not JSON";
        return false;
    }
    std::vector<std::string> tokens;
    std::vector<Match> matches;
    std::string why;
    if (!SplitPointer(change.pointer, tokens) || !Resolve(doc, tokens, 0, "", matches, why)) {
        error = sweepName + ": " + at + "/pointer: expected a pointer to values in " + fileName + ", got " +
                json(change.pointer).dump() + " (" + why + ")";
        return false;
    }
    if (!change.values.empty()) {
        const json value = json::parse(change.values.at(choice));
        for (Match& m : matches)
            *m.value = value;
    } else {
        const double f = change.factors.at(choice);
        for (Match& m : matches) {
            json& v = *m.value;
            // True for signed and unsigned integers alike. A health of 5 with factor 0.5 gives 2.5
            // and is stored as 3; a float in the same file would keep 2.5.
            if (v.is_number_integer()) {
                // Integers stay integers: the nearest one, halves away from zero.
                const double scaled = v.get<double>() * f;
                // The bound lies just below the largest long long, about 9.22e18, beyond which
                // llround has no defined result. Written as a negated "less than", the test would
                // catch a NaN too.
                if (!(std::fabs(scaled) < 9.0e18)) {
                    error = sweepName + ": " + at + "/factors/" + std::to_string(choice) +
                            ": expected a factor "
                            "that keeps " +
                            m.at + " in " + fileName + " an integer, got " + ShortNumber(f);
                    return false;
                }
                v = static_cast<long long>(std::llround(scaled));
            } else if (v.is_number_float())
                v = v.get<double>() * f;
            else {
                error = sweepName + ": " + at + "/pointer: expected numbers wherever " +
                        json(change.pointer).dump() + " points for the factors, got " + TypeName(v) + " at " +
                        m.at + " in " + fileName;
                return false;
            }
        }
    }
    // Writes the whole document anew with an indent of two, so the original spacing is lost while
    // the order of the members stays.
    text = doc.dump(2) + "\n";
    return true;
}

// Builds one variant's folder at `out`; `choices` needs an entry for each change. On failure the
// folder stays as far as it got, since nothing here removes it.
bool MakeVariantData(const std::string& base, const Sweep& sweep, const std::vector<size_t>& choices,
                     const std::string& sweepName, const std::string& out, std::string& error)
{
    std::error_code ec;
    const fs::path root = fs::canonical(base, ec);
    if (ec || !fs::is_directory(root, ec)) {
        error = base + ": expected the data folder to copy, and it cannot be read";
        return false;
    }
    fs::create_directories(fs::path(out).parent_path(), ec);
    // Without an overwrite option a file that already exists at the target is an error, so two
    // variants cannot be mixed in one folder.
    fs::copy(root, out, fs::copy_options::recursive, ec);
    if (ec) {
        error = out + ": cannot copy the data here: " + ec.message();
        return false;
    }
    // Each file is read once, changed in the sweep's order, and written back once.
    std::map<std::string, std::string> texts;
    for (size_t i = 0; i < sweep.changes.size(); ++i) {
        const SweepChange& c = sweep.changes[i];
        const std::string at = "/changes/" + std::to_string(i) + "/file";
        // The name was checked when the sweep was read; a link in the data folder must not lead out of it.
        const fs::path source = fs::weakly_canonical(root / c.file, ec);
        if (!IsSafeRelativeName(c.file) || ec || !IsInside(source, root) ||
            !fs::is_regular_file(source, ec)) {
            error = sweepName + ": " + at + ": expected a data file inside " + base + ", got " +
                    json(c.file).dump() +
                    (ec || !IsInside(source, root) ? "" : " (there is none of that name)");
            return false;
        }
        const fs::path target = fs::path(out) / c.file;
        auto [it, added] = texts.emplace(target.string(), std::string());
        // Only the first change to a file reads it, and from the base folder rather than the copy;
        // later ones go on with the edited text.
        if (added) {
            std::ifstream in(source, std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            it->second = s.str();
        }
        if (!ApplyChange(it->second, c, i, choices.at(i), sweepName, c.file, error))
            return false;
    }
    for (const auto& [path, text] : texts) {
        // The copy may be a link to the original: replace it, never write through it.
        fs::remove(path, ec);
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f << text;
        if (!f) {
            error = path + ": cannot be written";
            return false;
        }
    }
    return true;
}

} // namespace game::sim
