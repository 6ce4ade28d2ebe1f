#pragma once
// Internal to platform/save: the writer of a SaveDatabase. The game thread never waits for it: a change
// replaces the value kept under its key, so what waits to be written is the latest value of each changed key
// (bounded by the number of keys: it cannot fill). The writer takes everything changed since its last turn
// and writes it as one transaction; a failed transaction (a full disk, a file another program has locked)
// keeps its values and is tried again on a back-off, together with whatever changed meanwhile. Batches keep
// the game's order: a change made after another is in the same transaction or a later one. The writer runs
// the WAL checkpoints itself (SQLite's automatic ones are off), so that none runs on the game thread, and
// keeps the log small. Messages for the log are queued for the game thread: the engine's logger is not
// thread-safe.
//
// The browser build has no threads (they need cross-origin isolation, which web portals do not give): there
// the writer takes its turn on the game thread, a whole frame's changes at once when the engine wakes it at
// the end of the frame, and never waits on a lock. The file system there is in memory until the page
// persists it, so a commit costs microseconds and nothing blocks.

#include "platform/core/Log.h"
#include "platform/save/SaveDatabase.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#ifndef FP_SAVE_WRITER_THREAD
#if defined(__EMSCRIPTEN__)
#define FP_SAVE_WRITER_THREAD 0
#else
#define FP_SAVE_WRITER_THREAD 1
#endif
#endif

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

/// Hash and equality for maps keyed by std::string that are looked up with a std::string_view, so that a
/// lookup of a key the game passes allocates nothing (the store's cache and the writer's slots).
struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
struct KeyEq {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};

class SaveWriter {
public:
    /// Takes over `db` (open, in WAL mode, schema checked) and starts the thread.
    SaveWriter(sqlite3* db, std::string path, const SaveDatabaseDef& def);
    ~SaveWriter(); ///< Stop()
    /// Writes and syncs what waits, trying for at most def.exitWaitMs while writes fail, then stops the
    /// thread and closes the database; reports stay readable.
    void Stop();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    // Game thread; none of these waits for the disk.
    void PushInt(SaveTable table, std::string_view key, int64_t value);
    void PushText(SaveTable table, std::string_view key, std::string_view text);
    void PushDelete(SaveTable table, std::string_view key);
    /// Queues a checkpoint with fsync behind the changes made so far; returns its ticket for WaitForSync.
    uint64_t PushSync();
    /// Waits until the writer has tried every change made so far (written, or kept after a failure) and
    /// handled every sync asked for.
    void WaitForChanges();
    /// Waits until the sync with `ticket` has been handled.
    void WaitForSync(uint64_t ticket);
    /// Failure injection: after the changes made so far have been tried, every write fails as on a
    /// read-only disk while on; turning it off tries the kept changes again at once.
    void SetFailWrites(bool on);
    /// While on, changes leave a sleeping writer asleep until Wake() (or a wait): the wake-up is a system
    /// call of a few microseconds, which then happens once per frame instead of once per save.
    void SetDeferredWake(bool on);
    /// Wakes the writer if it sleeps with changes waiting.
    void Wake();
    /// Keys changed and not yet tried by the writer (kept ones wait for their back-off and do not count).
    int PendingCount() const;

    bool LastWriteFailed() const { return _lastWriteFailed.load(std::memory_order_acquire); }
    bool LastSyncFailed() const { return _lastSyncFailed.load(std::memory_order_acquire); }
    void SetObserver(SaveTable table, SaveCommitObserver observer);

    struct Report {
        LogLevel level;
        std::string text;
    };
    /// Moves the writer's reports into `out`; cheap when there are none.
    void TakeReports(std::vector<Report>& out);

private:
    using Clock = std::chrono::steady_clock;
    enum class Op : uint8_t { SetInt, SetText, Delete };
    /// The latest change of one key; slots are never removed, so a key's strings keep their capacity and
    /// changing it again allocates nothing.
    struct Slot {
        Op op = Op::SetInt;
        SaveTable table = SaveTable::SaveStore;
        bool dirty = false; ///< changed since the writer last took it
        std::string key;
        std::string text;
        int64_t intValue = 0;
    };
    /// A change the writer has taken and not yet written (writer only).
    struct Record {
        Op op = Op::SetInt;
        SaveTable table = SaveTable::SaveStore;
        uint32_t slot = 0;
        std::string key;
        std::string text;
        int64_t intValue = 0;
    };

    template <class Fill> void Push(SaveTable table, std::string_view key, Fill&& fill);
    void WakeLocked(); ///< with _mutex held
    bool HasWorkLocked(Clock::time_point now) const;
    void Run();
    void HandleQueued(); ///< without a writer thread: one turn of the writer on the calling thread
    void Turn(std::unique_lock<std::mutex>& lock);
    void TakeLocked();
    bool WriteBatch();
    bool TryTransaction(int& rc);
    bool Step(const Record& r);
    void ClearBatch();
    void RecoverIfClear();
    void CheckpointIfDue();
    bool Checkpoint(bool truncate);
    void Notify(const Record& r, bool committed);
    void Post(LogLevel level, std::string text);
    static int OnWalCommit(void* self, sqlite3* db, const char* name, int pages);
    static int OnBusy(void* self, int count);

    // Shared with the game thread, under _mutex.
    mutable std::mutex _mutex;
    std::condition_variable _work;     ///< the writer waits here for changes
    std::condition_variable _progress; ///< the game thread waits here for the writer's progress
    std::vector<Slot> _slots;
    std::unordered_map<std::string, uint32_t, KeyHash, KeyEq> _slotOf[2];
    std::vector<uint32_t> _dirty; ///< slots changed since the writer's last turn, in the order of change
    uint64_t _changes = 0;        ///< changes made so far
    uint64_t _changesTried = 0;   ///< changes the writer has taken and tried (or kept)
    uint64_t _syncsWanted = 0;
    uint64_t _syncsDone = 0;
    size_t _turnCount = 0; ///< records the writer's current turn is trying
    bool _failWritesWanted = false;
    bool _writerWaiting = false;
    bool _deferWake = false;
    bool _stopping = false;
    Clock::time_point _stopBy{}; ///< while stopping: when failing writes are given up

    std::mutex _observerMutex;
    SaveCommitObserver _observers[2];

    std::mutex _reportMutex;
    std::vector<Report> _reports;
    std::atomic<bool> _hasReports{false};
    std::atomic<bool> _lastWriteFailed{false};
    std::atomic<bool> _lastSyncFailed{false};

    // Writer only.
    sqlite3* _db;
    std::string _path;
    sqlite3_stmt* _upsert[2] = {};
    sqlite3_stmt* _delete[2] = {};
    std::vector<Record> _batch; ///< the first _batchCount are taken and not yet written
    size_t _batchCount = 0;
    std::vector<int32_t> _batchAt; ///< slot -> its place in _batch, or -1
    int _walPages = 0;
    int _checkpointAt;
    int _checkpointPages;
    Clock::duration _writeBusy;
    Clock::duration _retryMin;
    Clock::duration _retryMax;
    Clock::duration _exitWait;
    Clock::duration _retryDelay;    ///< the next back-off
    Clock::time_point _retryAt{};   ///< a failing batch is not tried again before this
    Clock::time_point _busyUntil{}; ///< OnBusy gives up at this moment
    bool _failing = false;          ///< a failure was reported and nothing has succeeded since
    bool _injectFailures = false;
    bool _handlingHere = false; ///< without a writer thread: HandleQueued is running

#if FP_SAVE_WRITER_THREAD
    std::thread _thread; ///< last: starts once everything above is ready
#endif
};

} // namespace platform
