#pragma once
// Saves and stored settings: one SQLite file, <data-dir>/save.db, holding the save store's integers (table
// save_store) and the stored settings, integers or text (table settings). Reads come from an in-memory
// cache loaded at open. A write updates the cache at once and hands the change to the database's own writer
// thread, which writes the latest value of every key changed since its last turn as one transaction, in the
// game's order, tries a failed one again on a back-off, and runs the WAL checkpoints, so the game thread
// never waits on the disk (except in Sync). Used from one game thread; no SQLite type leaves this folder.
// SaveStore and Settings are the two engine services over it.
//
// Durability: a committed change survives a crash or kill of the process (WAL); Sync() checkpoints with
// fsync, so that everything before it also survives a power loss.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// The two tables of save.db.
enum class SaveTable : uint8_t {
    SaveStore = 0, ///< save_store: key TEXT PRIMARY KEY, value INTEGER NOT NULL
    Settings = 1,  ///< settings: key TEXT PRIMARY KEY, value NOT NULL (INTEGER or TEXT)
};

/// How opening went.
enum class SaveOpenStatus {
    Opened,              ///< the file was read (or made, on a first start)
    Recovered,           ///< the file could not be read: it was set aside and the store starts empty
    DirectoryUnwritable, ///< the data directory cannot be made or written: a start-up error
    OpenFailed,          ///< save.db cannot be opened nor set aside (in use, read-only...): a start-up error
};

/// How a SaveDatabase is opened and run. Every field has a default that suits the game.
struct SaveDatabaseDef {
    /// [Limit: >= 1] WAL pages (4 KiB each) past which the writer checkpoints; the log file is cut back to
    /// about this size when it restarts, and emptied at every Sync, so it stays small on a small disk.
    int checkpointPages = 32;
    int busyTimeoutMs = 2000; ///< [Units: ms] how long opening waits on a lock held by another program
    int writeBusyMs = 100;    ///< [Units: ms] how long one try of the writer waits on another program's lock
    int retryMinMs = 100;     ///< [Units: ms] back-off before a failed write is tried again, doubling...
    int retryMaxMs = 2000;    ///< [Units: ms] ...up to this
    /// [Units: ms] how long the end waits for writes that keep failing before it gives them up (saying how
    /// many keys stay unsaved; the file keeps its previous values).
    int exitWaitMs = 1000;
};

class SaveDatabase;

/// The result of SaveDatabase::Open.
struct SaveOpenResult {
    std::shared_ptr<SaveDatabase> database; ///< null when status is DirectoryUnwritable or OpenFailed
    SaveOpenStatus status = SaveOpenStatus::OpenFailed;
    std::string error;        ///< a sentence for the player (start-up error) or the log (Recovered)
    std::string setAsidePath; ///< Recovered: where the unreadable file now is
    explicit operator bool() const { return database != nullptr; }
};

/// One change as the writer committed it; the views are valid only during the observer call.
struct SaveCommit {
    enum class Kind : uint8_t { Int, Text, Deleted };
    SaveTable table = SaveTable::SaveStore;
    Kind kind = Kind::Int;
    std::string_view key;
    int64_t intValue = 0;  ///< Kind::Int
    std::string_view text; ///< Kind::Text
    /// False for the call just before the write is tried, true for the one right after it committed: a
    /// process killed in between may have either value in the file, never another.
    bool committed = true;
};

/// Called on the writer thread just before each write and right after its commit (see `committed`); must
/// be thread-safe and quick (stderr trace).
using SaveCommitObserver = std::function<void(const SaveCommit&)>;

/// What the cache holds under a key, for the inspector.
struct SaveEntryView {
    enum class Kind : uint8_t { Int, Text, Other }; ///< Other: a stored REAL, BLOB or NULL
    std::string_view key;
    Kind kind = Kind::Int;
    int64_t intValue = 0;
    std::string_view text;
};

/// save.db, its cache and its writer thread; shared by the SaveStore and Settings services.
class SaveDatabase {
public:
    /// Opens (or makes) <dataDir>/save.db: checks it (quick_check, schema version, table shapes), loads the
    /// cache and starts the writer. An unreadable file is moved to save.db.corrupt-<unix time> (with its
    /// -wal and -shm), logged as an error, and the store starts empty.
    [[nodiscard]] static SaveOpenResult Open(const std::string& dataDir, const SaveDatabaseDef& def = {});
    /// A store that keeps values in memory only and never writes a file (tests of game code).
    static std::shared_ptr<SaveDatabase> CreateInMemory();
    /// Writes everything that waits, syncs, stops the writer and closes the file; while writes fail it tries
    /// for at most def.exitWaitMs, then logs how many keys stay unsaved.
    ~SaveDatabase();
    SaveDatabase(const SaveDatabase&) = delete;
    SaveDatabase& operator=(const SaveDatabase&) = delete;

    static constexpr int kSchemaVersion = 1; ///< PRAGMA user_version of the file this code writes

    const std::string& path() const; ///< the file; empty for an in-memory store

    // Reads, from the cache. Keys are case-sensitive text.
    bool HasKey(SaveTable table, std::string_view key) const;
    /// The integer under `key`; `defaultValue` when absent or of another type (logged once per key), or
    /// outside the 32-bit range.
    int GetInt(SaveTable table, std::string_view key, int defaultValue) const;
    /// The text under `key`; `defaultValue` when absent or of another type (logged once per key).
    std::string GetText(SaveTable table, std::string_view key, std::string_view defaultValue) const;
    /// Appends a view of every cached entry of `table` (unordered; inspector only, allocates).
    void GetEntries(SaveTable table, std::vector<SaveEntryView>& out) const;

    // Writes: the cache at once, the file soon after on the writer thread. Never waits for the disk. No heap
    // allocation for an existing key when key and text are at most 64 bytes (each key keeps its own record).
    /// Stores an integer under `key` (any previous value or type is replaced).
    void SetInt(SaveTable table, std::string_view key, int64_t value);
    /// Stores text under `key` (any previous value or type is replaced).
    void SetText(SaveTable table, std::string_view key, std::string_view text);
    /// Removes `key`; nothing happens when it is absent.
    void DeleteKey(SaveTable table, std::string_view key);

    /// Waits until every change queued so far is committed, then checkpoints the WAL into the database file
    /// with fsync (power-loss safe). The caller waits one checkpoint (~10 ms): for exits and tests; the
    /// game thread uses RequestSync. False when a change or the checkpoint could not be written.
    bool Sync();
    /// Queues the same checkpoint behind the changes queued so far and returns at once (level end, focus
    /// loss).
    void RequestSync();
    /// Waits until the writer has tried every change made so far (committed, or kept after a failure) and
    /// handled every sync already asked for.
    void WaitForCommits();
    /// True while the last attempt to write failed (disk full, read-only, locked by another program);
    /// changes stay cached and are tried again after a back-off (100 ms doubling up to 2 s) and at Sync.
    bool LastWriteFailed() const;
    /// Keys changed and not yet tried by the writer.
    int PendingCount() const;
    /// Sets (empty: removes) the observer of commits to `table`.
    void SetCommitObserver(SaveTable table, SaveCommitObserver observer);
    /// Failure injection: once the changes made so far have been tried, every write fails as on a read-only
    /// disk while on; turning it off tries the kept changes again at once. Waits for the writer.
    void InjectWriteFailures(bool on);
    /// While on, a write leaves a sleeping writer asleep until WakeWriter() (or Sync, WaitForCommits):
    /// waking a thread is a system call of a few microseconds, paid then once per frame rather than
    /// per save, at the price of commits starting at the end of the frame. The SaveStore service turns it on
    /// and wakes the writer at the end of every frame.
    void DeferWriterWake(bool on);
    /// Wakes the writer if changes wait for it.
    void WakeWriter();
    /// Logs what the writer thread reported (write failures, recoveries). The SaveStore service calls it
    /// every frame; writes and Sync call it too.
    void PollReports();

private:
    struct Impl;
    explicit SaveDatabase(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

} // namespace platform
