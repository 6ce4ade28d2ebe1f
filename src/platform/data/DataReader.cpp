/*
 * Parses JSON text into a document owned by a reader and walks it through nodes, which are raw
 * pointers into that document paired with a JSON pointer string. A failed lookup or check is
 * recorded on the reader, which keeps only the first message, and yields a null node or a zero
 * value; getters on a null node record nothing more, so one mistake gives one message. Nodes also
 * hold the reader's address, so the reader must outlive them and stay where it is. The path
 * functions at the end share two process-wide strings with FromFile, so a file is found and named
 * by the same override.
 */
#include "platform/data/DataReader.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace platform {

using nlohmann::json;

namespace {

// Gives the value as JSON text of at most 40 bytes for a message: a dump of 50 bytes is cut to its
// first 37 plus "...". Strings keep their quotes, so "10" and 10 look different.
std::string Describe(const json& v)
{
    std::string s = v.dump();
    if (s.size() > 40)
        s = s.substr(0, 37) + "...";
    return s;
}

const char* TypeName(const json& v)
{
    switch (v.type()) {
    case json::value_t::null:
        return "null";
    case json::value_t::object:
        return "an object";
    case json::value_t::array:
        return "an array";
    case json::value_t::string:
        return "a string";
    case json::value_t::boolean:
        return "a boolean";
    default:
        return "a number";
    }
}

// A "/" separates the steps of a JSON pointer, so one inside a key has to be escaped, and so does
// the escape sign "~" itself. Working character by character keeps the "~" of a fresh "~1" from
// being escaped again: "a/b~c" becomes "a~1b~0c".
std::string EscapePointerToken(std::string_view key)
{
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::string RangeText(const char* what, double min, double max, bool isInt)
{
    // Float limits are printed as the floats they are ("0.01", not the double nearest to it).
    auto num = [&](double v) {
        return isInt ? fmt::format("{}", static_cast<long long>(v))
                     : fmt::format("{}", static_cast<float>(v));
    };
    // A bound equal to the type's own extreme, which is the getters' default, counts as no bound
    // and stays out of the text. Int("n", 1) therefore gives "an integer >= 1", and Int("n", 1, 5)
    // gives "an integer in 1..5".
    bool hasMin = isInt ? min > std::numeric_limits<int>::min() : min > -std::numeric_limits<float>::max();
    bool hasMax = isInt ? max < std::numeric_limits<int>::max() : max < std::numeric_limits<float>::max();
    if (hasMin && hasMax)
        return fmt::format("{} in {}..{}", what, num(min), num(max));
    if (hasMin)
        return fmt::format("{} >= {}", what, num(min));
    if (hasMax)
        return fmt::format("{} <= {}", what, num(max));
    return what;
}

// Empty until SetAssetRoot() or the first search in AssetPath() fills it; kept from then on.
std::string g_assetRoot;
std::string g_dataOverride;

} // namespace

// ---- DataReader ------------------------------------------------------------------------------------

DataReader::DataReader() = default;
DataReader::DataReader(DataReader&&) noexcept = default;
DataReader& DataReader::operator=(DataReader&&) noexcept = default;
DataReader::~DataReader() = default;

DataReader DataReader::FromText(std::string_view text, std::string displayName)
{
    DataReader r;
    r._name = std::move(displayName);
    // With exceptions turned off, a fault gives a discarded value instead of a throw, so only
    // broken text pays for a second parse.
    json parsed = json::parse(text.begin(), text.end(), nullptr, false);
    if (parsed.is_discarded()) {
        // Parse again with exceptions for the position of the fault.
        try {
            [[maybe_unused]] json probe = json::parse(text.begin(), text.end());
        } catch (const json::parse_error& e) {
            r._error = fmt::format("{}: not valid JSON (byte {}): {}", r._name, e.byte, e.what());
            return r;
        } catch (const json::exception& e) {
            // Not only syntax: a number too large for a double ("1e400") is refused as out_of_range.
            r._error = fmt::format("{}: not valid JSON: {}", r._name, e.what());
            return r;
        }
        // Keeps the reader from being Ok() without a document, should the second parse not throw.
        r._error = r._name + ": not valid JSON";
        return r;
    }
    // The document lives on the heap, so its address stays the same when the reader is moved out
    // of here.
    r._doc = std::make_unique<json>(std::move(parsed));
    return r;
}

DataReader DataReader::FromFile(const std::string& path, std::string displayName)
{
    // A designer's own copy of the data is named as it is, so a message points at the file to fix.
    constexpr std::string_view kShipped = "assets/data/";
    // Mirrors the mapping in AssetPath(): with the override "/tmp/tuned",
    // "assets/data/enemies.json" is named "/tmp/tuned/enemies.json". Other display names stay as
    // they are.
    if (!g_dataOverride.empty() && std::string_view(displayName).starts_with(kShipped))
        displayName = g_dataOverride + "/" + displayName.substr(kShipped.size());
    // A folder opens as a stream of nothing, which would read as "not valid JSON".
    std::error_code ec;
    // The error_code form does not throw; a missing path gives false here and is reported by the
    // open below.
    if (std::filesystem::is_directory(path, ec)) {
        DataReader r;
        r._name = std::move(displayName);
        r._error = r._name + ": is a folder, expected a JSON file";
        return r;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        DataReader r;
        r._name = std::move(displayName);
        r._error = r._name + ": cannot be read (missing file?)";
        return r;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // An empty file arrives as empty text, which FromText() reports as not valid JSON.
    return FromText(ss.str(), std::move(displayName));
}

DataNode DataReader::Root() const
{
    // A reader that failed to parse still gives a root, but a null one, so a loader can run
    // through it without crashing or replacing the parse error.
    if (!_doc)
        return DataNode(this, nullptr, "");
    return DataNode(this, _doc.get(), "");
}

// Const because nodes see the reader as const; the error is mutable for this. The root's pointer
// is the empty string, shown as "/".
void DataReader::Fail(const std::string& pointer, std::string_view expectation) const
{
    if (_error.empty())
        _error = fmt::format("{}: {}: {}", _name, pointer.empty() ? "/" : pointer, expectation);
}

// ---- DataNode --------------------------------------------------------------------------------------

std::string DataNode::ChildPointer(std::string_view key) const
{
    return _pointer + "/" + EscapePointerToken(key);
}

// An empty key means the node itself, as the As... getters use it; otherwise the message points at
// the member, whether or not it exists.
void DataNode::Fail(std::string_view key, std::string_view expectation) const
{
    if (_reader)
        _reader->Fail(key.empty() ? _pointer : ChildPointer(key), expectation);
}

// Records nothing. A member whose value is null counts as present, so the ...Or getters report it
// as a wrong type instead of using the fallback.
bool DataNode::Has(std::string_view key) const
{
    return _json && _json->is_object() && _json->contains(key);
}

// Finds a required member and records why when it can't. The type of the member found is left to
// the caller; `expected` only words the message for a missing one.
const json* DataNode::Member(std::string_view key, const char* expected) const
{
    if (!_json)
        return nullptr; // an earlier failure already reported
    if (!_json->is_object()) {
        Fail({}, fmt::format("expected an object, got {}", TypeName(*_json)));
        return nullptr;
    }
    auto it = _json->find(key);
    if (it == _json->end()) {
        Fail(key, fmt::format("expected {}, but it is missing", expected));
        return nullptr;
    }
    return &*it;
}

DataNode DataNode::Object(std::string_view key) const
{
    const json* m = Member(key, "an object");
    if (!m)
        return DataNode(_reader, nullptr, ChildPointer(key));
    if (!m->is_object()) {
        Fail(key, fmt::format("expected an object, got {}", TypeName(*m)));
        return DataNode(_reader, nullptr, ChildPointer(key));
    }
    return DataNode(_reader, m, ChildPointer(key));
}

DataNode DataNode::Array(std::string_view key) const
{
    return Array(key, 0);
}

// At() records nothing for an index past the end, so a caller that reads fixed positions needs
// `minSize` to get a short array reported. Such an array comes back as a null node, with Size() 0.
DataNode DataNode::Array(std::string_view key, size_t minSize) const
{
    const json* m = Member(key, "an array");
    if (!m)
        return DataNode(_reader, nullptr, ChildPointer(key));
    if (!m->is_array()) {
        Fail(key, fmt::format("expected an array, got {}", TypeName(*m)));
        return DataNode(_reader, nullptr, ChildPointer(key));
    }
    if (m->size() < minSize) {
        Fail(key, fmt::format("expected an array of at least {} elements, got {}", minSize, m->size()));
        return DataNode(_reader, nullptr, ChildPointer(key));
    }
    return DataNode(_reader, m, ChildPointer(key));
}

size_t DataNode::Size() const
{
    return _json && _json->is_array() ? _json->size() : 0;
}

std::vector<std::string> DataNode::Keys() const
{
    std::vector<std::string> out;
    if (_json && _json->is_object())
        for (auto it = _json->begin(); it != _json->end(); ++it)
            out.push_back(it.key());
    return out;
}

// The pointer is built even for an index that doesn't exist, but the node is then null and its
// getters return zero values without a message. Loop up to Size() to stay inside.
DataNode DataNode::At(size_t index) const
{
    std::string p = _pointer + "/" + std::to_string(index);
    if (!_json || !_json->is_array() || index >= _json->size())
        return DataNode(_reader, nullptr, p);
    return DataNode(_reader, &(*_json)[index], p);
}

namespace {
// Writes `out` only on success, which AsInt() relies on for its 0. A number written as 3.0 is a
// float to the parser and is refused.
bool ReadInt(const json& v, int min, int max, int& out)
{
    if (!v.is_number_integer())
        return false;
    // The range is tested before narrowing to int: 4294967297 is refused here, where a direct cast
    // would turn it into 1.
    long long x = v.get<long long>();
    if (x < min || x > max)
        return false;
    out = static_cast<int>(x);
    return true;
}
/// The member `key` of `obj` when `obj` is an object that has it, else null (Member() says why).
const json* Present(const json* obj, std::string_view key)
{
    if (!obj || !obj->is_object())
        return nullptr;
    auto it = obj->find(key);
    return it == obj->end() ? nullptr : &*it;
}
bool ReadFloat(const json& v, float min, float max, float& out)
{
    if (!v.is_number())
        return false;
    double x = v.get<double>();
    // Compared as a double, so 1e39 is refused before the cast to float, which can't hold it. The
    // negated form also refuses NaN, for which both comparisons are false.
    if (!(x >= min && x <= max))
        return false;
    out = static_cast<float>(x);
    return true;
}
} // namespace

// The good path goes through Present() and ReadInt() and builds no text. After a failure the
// result is 0 even if that lies outside min..max, so it must not be used before Ok() is checked.
int DataNode::Int(std::string_view key, int min, int max) const
{
    int out = 0;
    const json* m = Present(_json, key);
    if (m && ReadInt(*m, min, max, out))
        return out;
    // The expectation is written out only for the message.
    const std::string what = RangeText("an integer", min, max, true);
    // Present() gives no reason, so Member() repeats the lookup just to record it: a missing
    // member or a parent that isn't an object.
    if (!m)
        Member(key, what.c_str());
    else
        Fail(key, "expected " + what + ", got " + Describe(*m));
    return 0;
}

// Works as Int() does, but takes whole numbers too: 5 reads as 5.0.
float DataNode::Float(std::string_view key, float min, float max) const
{
    float out = 0.0f;
    const json* m = Present(_json, key);
    if (m && ReadFloat(*m, min, max, out))
        return out;
    const std::string what = RangeText("a number", min, max, false);
    if (!m)
        Member(key, what.c_str());
    else
        Fail(key, "expected " + what + ", got " + Describe(*m));
    return 0.0f;
}

bool DataNode::Bool(std::string_view key) const
{
    const json* m = Member(key, "true or false");
    if (!m)
        return false;
    if (!m->is_boolean()) {
        Fail(key, "expected true or false, got " + Describe(*m));
        return false;
    }
    return m->get<bool>();
}

std::string DataNode::String(std::string_view key, bool allowEmpty) const
{
    const char* what = allowEmpty ? "a string" : "a non-empty string";
    const json* m = Member(key, what);
    if (!m)
        return {};
    // The type test must come first, since get_ref throws on a value that isn't a string.
    if (!m->is_string() || (!allowEmpty && m->get_ref<const std::string&>().empty())) {
        Fail(key, std::string("expected ") + what + ", got " + Describe(*m));
        return {};
    }
    return m->get<std::string>();
}

// The fallback is returned as given, without a check against min and max. A node that is null or
// not an object also gives the fallback, with no failure recorded.
int DataNode::IntOr(std::string_view key, int fallback, int min, int max) const
{
    return Has(key) ? Int(key, min, max) : fallback;
}
float DataNode::FloatOr(std::string_view key, float fallback, float min, float max) const
{
    return Has(key) ? Float(key, min, max) : fallback;
}
bool DataNode::BoolOr(std::string_view key, bool fallback) const
{
    return Has(key) ? Bool(key) : fallback;
}
std::string DataNode::StringOr(std::string_view key, std::string fallback) const
{
    return Has(key) ? String(key) : fallback;
}

// A null node gives 0 silently, because the failure that made it null is expected to be on the
// reader; At() past the end is the exception.
int DataNode::AsInt(int min, int max) const
{
    int out = 0;
    if (_json && !ReadInt(*_json, min, max, out))
        Fail({}, "expected " + RangeText("an integer", min, max, true) + ", got " + Describe(*_json));
    return out;
}

float DataNode::AsFloat(float min, float max) const
{
    float out = 0.0f;
    if (_json && !ReadFloat(*_json, min, max, out))
        Fail({}, "expected " + RangeText("a number", min, max, false) + ", got " + Describe(*_json));
    return out;
}

std::string DataNode::AsString() const
{
    if (!_json)
        return {};
    if (!_json->is_string()) {
        Fail({}, "expected a string, got " + Describe(*_json));
        return {};
    }
    return _json->get<std::string>();
}

// ---- asset paths -----------------------------------------------------------------------------------

std::string DataFileName(std::string_view file)
{
    return g_dataOverride.empty() ? "assets/data/" + std::string(file)
                                  : g_dataOverride + "/" + std::string(file);
}

void SetAssetRoot(std::string root)
{
    g_assetRoot = std::move(root);
}

// Acts on paths and names built after the call; documents already read are not affected.
void SetDataDirOverride(std::string dir)
{
    g_dataOverride = std::move(dir);
}

std::string AssetPath(std::string_view relative)
{
    namespace fs = std::filesystem;
    // The override wins over the asset root, but only for "data" and what lies under it:
    // "data/brains.json" loses its first 5 characters and is joined to the override. Other assets
    // still come from the root.
    if (!g_dataOverride.empty()) {
        if (relative == "data")
            return g_dataOverride;
        if (relative.starts_with("data/"))
            return g_dataOverride + "/" + std::string(relative.substr(5));
    }
    // The search runs once and its result is kept, so a later change of the environment variable
    // has no effect until SetAssetRoot("") empties the root again.
    if (g_assetRoot.empty()) {
        if (const char* env = std::getenv("FLUSHPOINT_ASSETS"); env && *env) {
            g_assetRoot = env;
        } else {
            std::error_code ec;
            fs::path exe = fs::read_symlink("/proc/self/exe", ec);
            // Without a readable link to the executable, the search starts from the current
            // folder.
            fs::path dir = ec ? fs::current_path() : exe.parent_path();
            for (const fs::path& candidate : {dir / "assets", dir / ".." / ".." / "assets"}) {
                // An "assets" folder counts only if it holds data/, so an unrelated folder of that
                // name is passed over.
                if (fs::is_directory(candidate / "data", ec)) {
                    // Resolves the "..": for an executable in /work/build/debug, the second
                    // candidate becomes /work/assets. On an error the path comes back empty and
                    // the source tree's folder below is used.
                    g_assetRoot = fs::weakly_canonical(candidate, ec).string();
                    break;
                }
            }
            if (g_assetRoot.empty())
                g_assetRoot = FP_SOURCE_ASSETS_DIR;
        }
    }
    return g_assetRoot + "/" + std::string(relative);
}

} // namespace platform
