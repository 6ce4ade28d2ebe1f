#pragma once
// Stored settings: integers and text by key (install id, analytics counters, ad switch), kept in the
// settings table of the shared save.db (see SaveDatabase.h). Game code uses the front door StoredSettings.
//
//   std::string id = StoredSettings::GetString("uuid", "");
//   StoredSettings::SetInt("level_count", StoredSettings::GetInt("level_count", 0) + 1);

#include "platform/core/Engine.h"
#include "platform/save/SaveDatabase.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform {

/// The engine service behind StoredSettings: integers or text by case-sensitive key, with defaults.
class Settings final : public EngineService {
public:
    explicit Settings(std::shared_ptr<SaveDatabase> database);

    /// The integer under `key`, or `defaultValue` when absent or of another type (logged once).
    int GetInt(std::string_view key, int defaultValue = 0) const;
    void SetInt(std::string_view key, int value); ///< written at once (cache now, file soon after)
    /// The text under `key`, or `defaultValue` when absent or of another type (logged once).
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    /// No heap allocation for an existing key when key and text are at most 64 bytes.
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const; ///< true also when the key holds another type
    void DeleteKey(std::string_view key);    ///< nothing happens when it is absent
    /// The same file as the save store: see SaveDatabase::Sync.
    bool Sync();
    /// Called on the writer thread after each committed setting; empty to remove.
    void SetCommitObserver(SaveCommitObserver observer);
    SaveDatabase& database() const { return *_db; }

private:
    std::shared_ptr<SaveDatabase> _db;
};

/// Static front door to the running engine's stored settings.
struct StoredSettings {
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static bool Sync();
    /// The running engine's settings, or null (with an assert) when none were installed.
    static Settings* Current();
};

} // namespace platform
