#pragma once
// Internal to platform/save: the writer thread of a SaveDatabase. The game thread pushes fixed records into
// a preallocated ring; the writer commits each as its own transaction, in order, retries failed ones at the
// next change, and checkpoints the WAL itself (automatic checkpoints are off), so that no checkpoint ever
// runs on the game thread. Messages for the log are queued for the game thread: the engine's logger is not
// thread-safe.
//
// The browser build has no threads (they need cross-origin isolation, which web portals do not give): there
// the same ring is handled on the game thread, a whole frame's changes at once when the engine wakes the
// writer at the end of the frame. The file system there is in memory until the page persists it, so a commit
// costs microseconds and nothing blocks.

#include "platform/core/Log.h"
#include "platform/save/SaveDatabase.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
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

class SaveWriter {
public:
    /// Takes over `db` (open, in WAL mode, schema checked) and starts the thread.
    SaveWriter(sqlite3* db, std::string path, const SaveDatabaseDef& def);
    ~SaveWriter(); ///< Stop()
    /// Commits and syncs what is queued, stops the thread and closes the database; reports stay readable.
    void Stop();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    // Game thread. Each returns the change's ticket; a full ring makes the call wait for the writer.
    uint64_t PushInt(SaveTable table, std::string_view key, int64_t value);
    uint64_t PushText(SaveTable table, std::string_view key, std::string_view text);
    uint64_t PushDelete(SaveTable table, std::string_view key);
    uint64_t PushSync();
    uint64_t PushFailWrites(bool on);
    /// Waits until the record with `ticket` has been handled.
    void WaitFor(uint64_t ticket);
    /// While on, pushes leave a sleeping writer asleep until Wake() (or a wait, or a full ring): the wake-up
    /// is a system call of a few microseconds, which then happens once per frame instead of once per save.
    void SetDeferredWake(bool on);
    /// Wakes the writer if it sleeps with records waiting.
    void Wake();
    /// The ticket the next record will get.
    uint64_t NextTicket() const;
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
    enum class Op : uint8_t { SetInt, SetText, Delete, Sync, FailWrites };
    /// One ring slot; its strings keep their capacity, so refilling them allocates nothing.
    struct Record {
        Op op = Op::SetInt;
        SaveTable table = SaveTable::SaveStore;
        std::string key;
        std::string text;
        int64_t intValue = 0;
    };
    /// A change whose commit failed, kept until it is written; the latest change of a key replaces older.
    struct Pending {
        Op op;
        SaveTable table;
        std::string key;
        std::string text;
        int64_t intValue;
    };

    template <class Fill> uint64_t Push(Fill&& fill);
    void WakeLocked(); ///< with _mutex held
    void Run();
    void HandleQueued(); ///< without a writer thread: handles every queued record on the calling thread
    void Handle(const Record& r);
    bool Commit(Op op, SaveTable table, std::string_view key, int64_t value, std::string_view text);
    void Keep(const Record& r);
    void RetryPending();
    void RecoverIfClear();
    void CheckpointIfDue();
    bool Checkpoint(bool truncate);
    void Notify(Op op, SaveTable table, std::string_view key, int64_t value, std::string_view text,
                bool committed = true);
    void Post(LogLevel level, std::string text);
    static int OnWalCommit(void* self, sqlite3* db, const char* name, int pages);

    // Shared with the game thread, under _mutex.
    mutable std::mutex _mutex;
    std::condition_variable _work;     ///< the writer waits here for records
    std::condition_variable _progress; ///< the game thread waits here for room or for a ticket
    std::vector<Record> _ring;
    uint64_t _head = 0; ///< ticket of the record the writer handles next
    uint64_t _tail = 0; ///< ticket of the next record pushed
    bool _writerWaiting = false;
    bool _deferWake = false;
    bool _stopping = false;
    bool _fullReported = false;

    std::mutex _observerMutex;
    SaveCommitObserver _observers[2];

    std::mutex _reportMutex;
    std::vector<Report> _reports;
    std::atomic<bool> _hasReports{false};
    std::atomic<bool> _lastWriteFailed{false};
    std::atomic<bool> _lastSyncFailed{false};

    // Writer thread only.
    sqlite3* _db;
    std::string _path;
    sqlite3_stmt* _upsert[2] = {};
    sqlite3_stmt* _delete[2] = {};
    std::vector<Pending> _pending;
    int _walPages = 0;
    int _checkpointAt;
    int _checkpointPages;
    bool _failing = false; ///< a failure was reported and nothing has succeeded since
    bool _injectFailures = false;
    bool _handlingHere = false; ///< without a writer thread: HandleQueued is running

#if FP_SAVE_WRITER_THREAD
    std::thread _thread; ///< last: starts once everything above is ready
#endif
};

} // namespace platform
