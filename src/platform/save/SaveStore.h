#pragma once
// The save store: the game's progress as integers by key (levels, currencies, upgrades, cards, quests),
// over the shared save.db (see SaveDatabase.h). Game code uses the front door Saves; the app installs the
// services with InstallSaveServices at start-up.
//
//   int level = Saves::LoadInt("CurrLevelLocation", 0);
//   Saves::SaveInt("CurrLevelLocation", level + 1);   // cached now, committed on the writer thread

#include "platform/core/Engine.h"
#include "platform/save/SaveDatabase.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

/// The engine service behind Saves: integers by case-sensitive key, with defaults.
class SaveStore final : public EngineService {
public:
    /// Over `database`. With `engine`, a hook at the end of every frame logs what the writer reported, queues
    /// a sync in the frame the engine loses focus, and wakes the writer for the frame's saves (see
    /// SaveDatabase::DeferWriterWake).
    /// `setAsidePath`: where an unreadable save was moved when the database was opened (empty: none was).
    explicit SaveStore(std::shared_ptr<SaveDatabase> database, Engine* engine = nullptr,
                       std::string setAsidePath = {});
    ~SaveStore() override;
    SaveStore(const SaveStore&) = delete;
    SaveStore& operator=(const SaveStore&) = delete;

    /// The integer under `key`, or `defaultValue` when there is none (or it holds another type: logged).
    int LoadInt(std::string_view key, int defaultValue = 0) const;
    /// The integer under `key` (or `defaultValue`) brought into [lo, hi]: a stored value outside it (an old,
    /// edited or damaged save) reads as the nearest bound, with a warning naming the key. The stored value
    /// itself is left alone until the game next saves the key.
    int LoadIntInRange(std::string_view key, int defaultValue, int lo, int hi) const;
    /// Writes at once: the next LoadInt sees it; the file has it a few tens of microseconds after the writer
    /// wakes (at once, or at the end of the frame when installed in an engine).
    void SaveInt(std::string_view key, int value);
    bool HasKey(std::string_view key) const; ///< true also when the key holds another type
    void DeleteKey(std::string_view key);    ///< nothing happens when it is absent
    /// See SaveDatabase::Sync: blocks for one checkpoint with fsync (~10 ms). False when something failed.
    bool Sync();
    /// Queues that sync behind the pending writes and returns at once: call it at level end. (Focus loss
    /// queues one by itself when installed in an engine; the engine's end syncs.)
    void RequestSync();
    /// True while writes fail (disk full, read-only): the game goes on, values are kept and retried.
    bool LastWriteFailed() const;
    /// Called on the writer thread after each committed save (not deletions); empty to remove.
    void SetCommitObserver(std::function<void(std::string_view key, int64_t value)> observer);
    /// The same, also called just before each write is tried (`committed` false); replaces the observer.
    void SetWriteObserver(std::function<void(std::string_view key, int64_t value, bool committed)> observer);
    SaveDatabase& database() const { return *_db; }
    /// Where the save that could not be read at start-up was moved (save.db.corrupt-<unix time>, bytes
    /// kept); empty when the save was read. The game tells the player once.
    const std::string& SetAsidePath() const { return _setAsidePath; }
    /// SetAsidePath the first time it is asked, empty after: whoever tells the player takes it, so a
    /// scene built again does not tell them twice.
    std::string TakeSetAsidePath();

private:
    std::shared_ptr<SaveDatabase> _db;
    std::string _setAsidePath;
    bool _setAsideTaken = false;
    Engine* _engine = nullptr;
    int _hook = 0;
    bool _hadFocus = true;
};

/// Opens <dataDir>/save.db and adds the SaveStore and Settings services to `engine`. A failed result (no
/// database) adds nothing: the app turns its error into a start-up error.
[[nodiscard]] SaveOpenResult InstallSaveServices(Engine& engine, const std::string& dataDir,
                                                 const SaveDatabaseDef& def = {});
/// Adds the SaveStore and Settings services over an open database (tests: CreateInMemory()); `setAsidePath`
/// as for SaveStore.
void InstallSaveServices(Engine& engine, std::shared_ptr<SaveDatabase> database,
                         std::string setAsidePath = {});

/// Static front door to the running engine's save store.
struct Saves {
    static int LoadInt(std::string_view key, int defaultValue = 0);
    static int LoadIntInRange(std::string_view key, int defaultValue, int lo, int hi);
    static void SaveInt(std::string_view key, int value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static bool Sync();
    static void RequestSync();
    static bool LastWriteFailed();
    /// SaveStore::TakeSetAsidePath of the running engine's store; empty without one.
    static std::string TakeSetAsidePath();
    /// The running engine's store, or null (with an assert) when none was installed.
    static SaveStore* Current();
};

} // namespace platform
