#pragma once
// Reading designer data (JSON under assets/data) with validation. A reader walks a document through typed
// getters that check presence, type and range; the first failure is kept as one message naming the file,
// the JSON pointer and what was expected:
//   assets/data/enemies.json: /Data/3/health: expected an integer >= 1, got "ten"
// Getters never throw and never invent values: on failure they return the fallback and the reader is no
// longer Ok(). Loaders check Ok() once at the end; run-time code never sees a half-loaded asset.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class DataReader;

/// A position in a document: an object member or array element, with its JSON pointer.
class DataNode {
public:
    bool IsValid() const { return _json != nullptr; }
    const std::string& Pointer() const { return _pointer; }

    bool Has(std::string_view key) const;
    DataNode Object(std::string_view key) const; ///< a required object member
    DataNode Array(std::string_view key) const;  ///< a required array member
    /// A required array with at least `minSize` elements.
    DataNode Array(std::string_view key, size_t minSize) const;
    size_t Size() const;             ///< elements of an array node, 0 otherwise
    DataNode At(size_t index) const; ///< element of an array node
    /// Member names of an object node (sorted), empty for other nodes.
    std::vector<std::string> Keys() const;

    int Int(std::string_view key, int min = std::numeric_limits<int>::min(),
            int max = std::numeric_limits<int>::max()) const;
    float Float(std::string_view key, float min = -std::numeric_limits<float>::max(),
                float max = std::numeric_limits<float>::max()) const;
    bool Bool(std::string_view key) const;
    std::string String(std::string_view key, bool allowEmpty = true) const;

    /// Optional members: the fallback when absent; a present member of the wrong type is still an error.
    int IntOr(std::string_view key, int fallback, int min = std::numeric_limits<int>::min(),
              int max = std::numeric_limits<int>::max()) const;
    float FloatOr(std::string_view key, float fallback, float min = -std::numeric_limits<float>::max(),
                  float max = std::numeric_limits<float>::max()) const;
    bool BoolOr(std::string_view key, bool fallback) const;
    std::string StringOr(std::string_view key, std::string fallback) const;

    /// This node itself as a value (array elements of plain type).
    int AsInt(int min = std::numeric_limits<int>::min(), int max = std::numeric_limits<int>::max()) const;
    float AsFloat(float min = -std::numeric_limits<float>::max(),
                  float max = std::numeric_limits<float>::max()) const;
    std::string AsString() const;

    /// Records a failure at this node, e.g. Fail("level", "expected a known enemy type, got \"x\"").
    void Fail(std::string_view key, std::string_view expectation) const;

private:
    friend class DataReader;
    DataNode(const DataReader* reader, const nlohmann::json* json, std::string pointer)
        : _reader(reader), _json(json), _pointer(std::move(pointer))
    {}
    const nlohmann::json* Member(std::string_view key, const char* expected) const;
    std::string ChildPointer(std::string_view key) const;

    const DataReader* _reader = nullptr;
    const nlohmann::json* _json = nullptr;
    std::string _pointer;
};

/// One parsed document and its first error.
class DataReader {
public:
    /// Reads and parses `path`; a missing file or a parse error makes the reader not Ok().
    /// `displayName` is how the file is named in messages (e.g. "assets/data/enemies.json").
    static DataReader FromFile(const std::string& path, std::string displayName);
    /// Parses text (tests, embedded data).
    static DataReader FromText(std::string_view text, std::string displayName);

    DataReader(DataReader&&) noexcept;
    DataReader& operator=(DataReader&&) noexcept;
    ~DataReader();

    bool Ok() const { return _error.empty(); }
    /// The first failure, "file: /pointer: expectation", or empty.
    const std::string& Error() const { return _error; }
    DataNode Root() const;
    const std::string& Name() const { return _name; }
    /// Records a failure (the first one is kept).
    void Fail(const std::string& pointer, std::string_view expectation) const;

private:
    DataReader();
    std::unique_ptr<nlohmann::json> _doc;
    std::string _name;
    mutable std::string _error;
};

/// The folder of the game's assets (the one holding data/): $FLUSHPOINT_ASSETS, else assets/ beside the
/// executable or two levels up (build/<preset>/), else the source tree's. Every asset read goes through it.
std::string AssetPath(std::string_view relative);
/// How messages name the designer data file `file` ("brains.json"): "assets/data/brains.json", or its path
/// in the copy set by SetDataDirOverride, as FromFile names it.
std::string DataFileName(std::string_view file);
/// Reads the designer data file `file` ("brains.json", under data/) and, when it parsed, hands the reader
/// to `load` (which records its failures on it); true when the reader is still Ok() afterwards, else false
/// with the first failure in `error`. The one way a data file is read from disk.
template <class Load> bool LoadDataFile(std::string_view file, std::string& error, Load&& load)
{
    const std::string relative = "data/" + std::string(file);
    DataReader reader = DataReader::FromFile(AssetPath(relative), "assets/" + relative);
    if (reader.Ok())
        load(static_cast<const DataReader&>(reader));
    if (reader.Ok())
        return true;
    error = reader.Error();
    return false;
}
/// Overrides the assets folder (tests, `--data` copies of the designer data).
void SetAssetRoot(std::string root);
/// Reads the designer data ("data/..." paths) from `dir` instead of the assets folder's data/: a copy of
/// assets/data with other tunings. Empty restores the default.
void SetDataDirOverride(std::string dir);

} // namespace platform
