#include "platform/save/SaveWriter.h"

#include <sqlite3.h>

#include <algorithm>

namespace platform {

namespace {

// Keys and texts up to this size refill a slot or a batch record without touching the heap.
constexpr size_t kReservedChars = 64;
constexpr int kPageBytes = 4096;

const char* TableName(SaveTable table)
{
    return table == SaveTable::SaveStore ? "save_store" : "settings";
}

std::chrono::milliseconds Ms(int ms)
{
    return std::chrono::milliseconds(std::max(ms, 0));
}

// Both statements take their key and value as bound parameters; keys never become SQL text.
constexpr const char* kUpsertSql[2] = {
    "INSERT INTO save_store (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = "
    "excluded.value",
    "INSERT INTO settings (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = "
    "excluded.value",
};
// Both SQL arrays, like _upsert, _delete and _observers, are indexed by the integer value of
// SaveTable, so their order has to follow that enum.
constexpr const char* kDeleteSql[2] = {
    "DELETE FROM save_store WHERE key = ?1",
    "DELETE FROM settings WHERE key = ?1",
};

} // namespace

SaveWriter::SaveWriter(sqlite3* db, std::string path, const SaveDatabaseDef& def)
    : _db(db), _path(std::move(path)), _checkpointAt(std::max(def.checkpointPages, 1)),
      _checkpointPages(std::max(def.checkpointPages, 1)),
#if FP_SAVE_WRITER_THREAD
      _writeBusy(Ms(def.writeBusyMs)),
#else
      _writeBusy(Clock::duration::zero()), // the game thread itself never waits on a lock
#endif
      _retryMin(Ms(std::max(def.retryMinMs, 1))), _retryMax(Ms(std::max(def.retryMaxMs, def.retryMinMs))),
      _exitWait(Ms(def.exitWaitMs)), _retryDelay(_retryMin)
{
    _slots.reserve(64);
    _dirty.reserve(64);
    _batch.reserve(64);
    _batchAt.reserve(64);
    for (int t = 0; t < 2; ++t) {
        if (sqlite3_prepare_v3(_db, kUpsertSql[t], -1, SQLITE_PREPARE_PERSISTENT, &_upsert[t], nullptr) !=
                SQLITE_OK ||
            sqlite3_prepare_v3(_db, kDeleteSql[t], -1, SQLITE_PREPARE_PERSISTENT, &_delete[t], nullptr) !=
                SQLITE_OK)
            Post(LogLevel::Error,
                 fmt::format("save: cannot prepare the writes of {}: {}", _path, sqlite3_errmsg(_db)));
    }
    // Our hook replaces SQLite's automatic checkpoint: it only counts, and the writer checkpoints below. A
    // log that grew past its usual size (a checkpoint another reader held back) is cut back when it
    // restarts, so a small disk does not keep a large log's space.
    sqlite3_wal_autocheckpoint(_db, 0);
    sqlite3_wal_hook(_db, &SaveWriter::OnWalCommit, this);
    const std::string limit = fmt::format("PRAGMA journal_size_limit = {}",
                                          (static_cast<int64_t>(_checkpointPages) + 8) * kPageBytes);
    sqlite3_exec(_db, limit.c_str(), nullptr, nullptr, nullptr);
    // A lock another program holds is waited for a moment per try, not for the open's long timeout: the
    // writer tries again later instead.
    sqlite3_busy_handler(_db, &SaveWriter::OnBusy, this);
#if FP_SAVE_WRITER_THREAD
    _thread = std::thread([this] { Run(); });
#endif
}

SaveWriter::~SaveWriter()
{
    Stop();
}

void SaveWriter::Stop()
{
    if (!_db)
        return;
    PushSync();
#if FP_SAVE_WRITER_THREAD
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
        _stopBy = Clock::now() + _exitWait;
        _writerWaiting = false;
    }
    _work.notify_one();
    _thread.join();
#else
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
        _stopBy = Clock::now(); // one last try: the browser's page must not wait on the game
    }
    HandleQueued();
#endif
    if (_batchCount > 0)
        Post(LogLevel::Error,
             fmt::format("save: {} changed key(s) could not be written to {} before the exit and stay "
                         "unsaved; the values the file held before are intact",
                         _batchCount, _path));
    for (int t = 0; t < 2; ++t) {
        sqlite3_finalize(_upsert[t]);
        sqlite3_finalize(_delete[t]);
    }
    sqlite3_wal_hook(_db, nullptr, nullptr);
    sqlite3_busy_handler(_db, nullptr, nullptr);
    sqlite3_close(_db);
    _db = nullptr;
}

// SQLite calls this on the writer thread, inside the sqlite3_step that commits. `pages` is the
// size of the whole WAL, not of this commit, so it is stored and not added up. Any result but
// SQLITE_OK would make the committed statement report an error.
int SaveWriter::OnWalCommit(void* self, sqlite3*, const char*, int pages)
{
    static_cast<SaveWriter*>(self)->_walPages = pages;
    return SQLITE_OK;
}

int SaveWriter::OnBusy(void* self, int)
{
    const SaveWriter& w = *static_cast<SaveWriter*>(self);
    if (Clock::now() >= w._busyUntil)
        return 0; // SQLITE_BUSY: the try fails and is made again after the back-off
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return 1;
}

// ---- game thread -----------------------------------------------------------------------------------

template <class Fill> void SaveWriter::Push(SaveTable table, std::string_view key, Fill&& fill)
{
    std::unique_lock lock(_mutex);
    auto& slots = _slotOf[static_cast<int>(table)];
    auto it = slots.find(key);
    uint32_t index;
    if (it != slots.end()) {
        index = it->second;
    } else {
        index = static_cast<uint32_t>(_slots.size());
        Slot& s = _slots.emplace_back();
        s.table = table;
        s.key.reserve(std::max(kReservedChars, key.size()));
        s.key.assign(key);
        s.text.reserve(kReservedChars);
        slots.emplace(std::string(key), index);
    }
    Slot& s = _slots[index];
    fill(s);
    if (!s.dirty) {
        s.dirty = true;
        _dirty.push_back(index);
    }
    ++_changes;
#if FP_SAVE_WRITER_THREAD
    const bool wake = _writerWaiting && !_deferWake;
    if (wake)
        _writerWaiting = false;
    lock.unlock();
    if (wake)
        _work.notify_one();
#else
    lock.unlock();
    if (!_deferWake)
        HandleQueued();
#endif
}

void SaveWriter::PushInt(SaveTable table, std::string_view key, int64_t value)
{
    Push(table, key, [&](Slot& s) {
        s.op = Op::SetInt;
        s.intValue = value;
    });
}

void SaveWriter::PushText(SaveTable table, std::string_view key, std::string_view text)
{
    Push(table, key, [&](Slot& s) {
        s.op = Op::SetText;
        s.text.assign(text);
    });
}

void SaveWriter::PushDelete(SaveTable table, std::string_view key)
{
    Push(table, key, [](Slot& s) { s.op = Op::Delete; });
}

uint64_t SaveWriter::PushSync()
{
    std::unique_lock lock(_mutex);
    const uint64_t ticket = ++_syncsWanted;
#if FP_SAVE_WRITER_THREAD
    WakeLocked();
#else
    lock.unlock();
    if (!_deferWake)
        HandleQueued();
#endif
    return ticket;
}

#if FP_SAVE_WRITER_THREAD
void SaveWriter::WakeLocked()
{
    if (_writerWaiting) {
        _writerWaiting = false;
        _work.notify_one();
    }
}

void SaveWriter::Wake()
{
    std::lock_guard lock(_mutex);
    if (!_dirty.empty() || _syncsWanted > _syncsDone)
        WakeLocked();
}

// Switching in either direction wakes a sleeping writer for records already queued, so none stays
// behind when deferring ends.
void SaveWriter::SetDeferredWake(bool on)
{
    std::lock_guard lock(_mutex);
    _deferWake = on;
    WakeLocked();
}

void SaveWriter::WaitForChanges()
{
    std::unique_lock lock(_mutex);
    const uint64_t changes = _changes;
    const uint64_t syncs = _syncsWanted;
    WakeLocked();
    _progress.wait(lock, [&] { return _changesTried >= changes && _syncsDone >= syncs; });
}

void SaveWriter::WaitForSync(uint64_t ticket)
{
    std::unique_lock lock(_mutex);
    WakeLocked();
    _progress.wait(lock, [&] { return _syncsDone >= ticket; });
}

void SaveWriter::SetFailWrites(bool on)
{
    WaitForChanges();
    std::lock_guard lock(_mutex);
    _failWritesWanted = on;
    WakeLocked();
}
#else
void SaveWriter::WakeLocked()
{}

void SaveWriter::Wake()
{
    HandleQueued();
}

void SaveWriter::SetDeferredWake(bool on)
{
    _deferWake = on;
    if (!on)
        HandleQueued();
}

void SaveWriter::WaitForChanges()
{
    HandleQueued();
}

void SaveWriter::WaitForSync(uint64_t)
{
    HandleQueued();
}

void SaveWriter::SetFailWrites(bool on)
{
    HandleQueued();
    {
        std::lock_guard lock(_mutex);
        _failWritesWanted = on;
    }
    HandleQueued();
}

void SaveWriter::HandleQueued()
{
    if (_handlingHere || !_db)
        return; // a save made from inside a commit observer waits for the next turn
    _handlingHere = true;
    std::unique_lock lock(_mutex);
    if (HasWorkLocked(Clock::now()))
        Turn(lock);
    _handlingHere = false;
}
#endif

int SaveWriter::PendingCount() const
{
    std::lock_guard lock(_mutex);
    return static_cast<int>(_dirty.size() + _turnCount);
}

// Notify() holds the same mutex during the call, so this waits for a running observer, and the old
// one is not called after it returns.
void SaveWriter::SetObserver(SaveTable table, SaveCommitObserver observer)
{
    std::lock_guard lock(_observerMutex);
    _observers[static_cast<int>(table)] = std::move(observer);
}

void SaveWriter::TakeReports(std::vector<Report>& out)
{
    // Skips the mutex in the usual case of no reports. A report posted just after this check is
    // picked up by the next call.
    if (!_hasReports.load(std::memory_order_acquire))
        return;
    std::lock_guard lock(_reportMutex);
    for (Report& r : _reports)
        out.push_back(std::move(r));
    _reports.clear();
    // Cleared under the mutex that Post() holds while setting it, so a report cannot be left in
    // the list with the flag off.
    _hasReports.store(false, std::memory_order_release);
}

// ---- writer ----------------------------------------------------------------------------------------

void SaveWriter::Post(LogLevel level, std::string text)
{
    std::lock_guard lock(_reportMutex);
    _reports.push_back({level, std::move(text)});
    _hasReports.store(true, std::memory_order_release);
}

bool SaveWriter::HasWorkLocked(Clock::time_point now) const
{
    return !_dirty.empty() || _syncsWanted > _syncsDone || _failWritesWanted != _injectFailures ||
           (_batchCount > 0 && (now >= _retryAt || _stopping));
}

#if FP_SAVE_WRITER_THREAD
void SaveWriter::Run()
{
    std::unique_lock lock(_mutex);
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (_stopping && _dirty.empty() && _syncsDone >= _syncsWanted && (_batchCount == 0 || now >= _stopBy))
            break;
        if (!HasWorkLocked(now)) {
            _writerWaiting = true;
            if (_batchCount > 0)
                _work.wait_until(lock, _retryAt); // the back-off of a failing batch
            else
                _work.wait(lock);
            _writerWaiting = false;
            continue;
        }
        if (_stopping && _batchCount > 0 && now < _retryAt && _dirty.empty() && _syncsDone >= _syncsWanted) {
            // Stopping with writes that keep failing: short pauses between tries until _stopBy.
            _work.wait_until(lock, std::min(_retryAt, _stopBy));
            continue;
        }
        Turn(lock);
    }
}
#endif

void SaveWriter::TakeLocked()
{
    for (uint32_t index : _dirty) {
        Slot& s = _slots[index];
        s.dirty = false;
        if (index >= _batchAt.size())
            _batchAt.resize(_slots.size(), -1);
        int32_t at = _batchAt[index];
        if (at < 0) {
            // A key not in the batch yet goes last; a kept one keeps its place and takes the newer value.
            at = static_cast<int32_t>(_batchCount++);
            if (static_cast<size_t>(at) == _batch.size()) {
                Record& fresh = _batch.emplace_back();
                fresh.key.reserve(kReservedChars);
                fresh.text.reserve(kReservedChars);
            }
            _batchAt[index] = at;
        }
        Record& r = _batch[static_cast<size_t>(at)];
        r.op = s.op;
        r.table = s.table;
        r.slot = index;
        r.key.assign(s.key);
        if (s.op == Op::SetText)
            r.text.assign(s.text);
        r.intValue = s.intValue;
    }
    _dirty.clear();
}

void SaveWriter::Turn(std::unique_lock<std::mutex>& lock)
{
    TakeLocked();
    _turnCount = _batchCount;
    const uint64_t changes = _changes;
    const uint64_t syncs = _syncsWanted;
    const bool syncWanted = syncs > _syncsDone;
    const bool failWrites = _failWritesWanted;
    const bool stopping = _stopping;
    const Clock::time_point stopBy = _stopBy;
    lock.unlock();

    Clock::time_point now = Clock::now();
    if (failWrites != _injectFailures) {
        _injectFailures = failWrites;
        // query_only makes SQLite itself refuse every write, so the real failure path runs.
        sqlite3_exec(_db, failWrites ? "PRAGMA query_only = 1" : "PRAGMA query_only = 0", nullptr, nullptr,
                     nullptr);
        if (!failWrites)
            _retryAt = now; // the kept changes are tried again at once
    }
    // A failing batch waits for its back-off; new changes join it meanwhile. A sync or the exit tries at
    // once.
    if (_batchCount > 0 && (now >= _retryAt || syncWanted || stopping)) {
        _busyUntil = now + _writeBusy;
        if (stopping)
            _busyUntil = std::min(_busyUntil, stopBy);
        if (WriteBatch()) {
            _retryDelay = _retryMin;
        } else {
            now = Clock::now();
            _retryAt = now + (stopping ? std::min(_retryMin, Clock::duration(std::chrono::milliseconds(50)))
                                       : _retryDelay);
            _retryDelay = std::min(_retryDelay * 2, _retryMax);
        }
    }
    if (syncWanted) {
        _busyUntil = Clock::now() + _writeBusy;
        if (stopping)
            _busyUntil = std::min(_busyUntil, stopBy);
        const bool ok = Checkpoint(true);
        _lastSyncFailed.store(!ok || _batchCount > 0, std::memory_order_release);
    }

    lock.lock();
    _changesTried = changes;
    _syncsDone = syncs;
    _turnCount = 0;
    _progress.notify_all();
}

bool SaveWriter::WriteBatch()
{
    for (size_t i = 0; i < _batchCount; ++i)
        Notify(_batch[i], false);
    int rc = SQLITE_OK;
    bool ok = TryTransaction(rc);
    if (!ok && (rc & 0xff) == SQLITE_FULL) {
        // The disk is full. Most of what the game wrote lives in the write-ahead log: copy it into the
        // database and empty the log, which frees its space, then try once more.
        if (Checkpoint(true))
            ok = TryTransaction(rc);
    }
    if (!ok) {
        _lastWriteFailed.store(true, std::memory_order_release);
        if (!_failing) {
            _failing = true;
            const Record& first = _batch[0];
            Post(LogLevel::Warning,
                 fmt::format("save: cannot write '{}'{} to {} in {} ({}); the game goes on with the values "
                             "kept in memory, and they are written again soon",
                             first.key,
                             _batchCount > 1 ? fmt::format(" and {} other key(s)", _batchCount - 1) : "",
                             TableName(first.table), _path, sqlite3_errstr(rc)));
        }
        return false;
    }
    for (size_t i = 0; i < _batchCount; ++i)
        Notify(_batch[i], true);
    ClearBatch();
    RecoverIfClear();
    CheckpointIfDue();
    return true;
}

bool SaveWriter::TryTransaction(int& rc)
{
    // One transaction for the whole batch: after a kill the file holds all of it or none of it.
    rc = sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    bool ok = rc == SQLITE_OK;
    for (size_t i = 0; ok && i < _batchCount; ++i) {
        ok = Step(_batch[i]);
        if (!ok)
            rc = sqlite3_extended_errcode(_db);
    }
    if (ok) {
        rc = sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr);
        ok = rc == SQLITE_OK;
    }
    if (!ok && !sqlite3_get_autocommit(_db))
        sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
}

bool SaveWriter::Step(const Record& r)
{
    const int t = static_cast<int>(r.table);
    sqlite3_stmt* stmt = r.op == Op::Delete ? _delete[t] : _upsert[t];
    if (!stmt)
        return false;
    sqlite3_bind_text(stmt, 1, r.key.data(), static_cast<int>(r.key.size()), SQLITE_STATIC);
    if (r.op == Op::SetInt)
        sqlite3_bind_int64(stmt, 2, r.intValue);
    else if (r.op == Op::SetText)
        sqlite3_bind_text(stmt, 2, r.text.data(), static_cast<int>(r.text.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE;
}

void SaveWriter::ClearBatch()
{
    for (size_t i = 0; i < _batchCount; ++i)
        _batchAt[_batch[i].slot] = -1;
    _batchCount = 0;
}

void SaveWriter::RecoverIfClear()
{
    if (!_failing || _batchCount > 0)
        return;
    _failing = false;
    _lastWriteFailed.store(false, std::memory_order_release);
    Post(LogLevel::Info, fmt::format("save: writing to {} works again; nothing was lost", _path));
}

void SaveWriter::Notify(const Record& r, bool committed)
{
    std::lock_guard lock(_observerMutex);
    const SaveCommitObserver& observer = _observers[static_cast<int>(r.table)];
    if (!observer)
        return;
    SaveCommit c;
    c.table = r.table;
    c.key = r.key;
    c.kind = r.op == Op::Delete ? SaveCommit::Kind::Deleted
                                : (r.op == Op::SetText ? SaveCommit::Kind::Text : SaveCommit::Kind::Int);
    c.intValue = r.op == Op::SetInt ? r.intValue : 0;
    c.text = r.op == Op::SetText ? std::string_view(r.text) : std::string_view();
    c.committed = committed;
    observer(c);
}

void SaveWriter::CheckpointIfDue()
{
    if (_walPages < _checkpointAt)
        return;
    _busyUntil = Clock::now() + _writeBusy;
    Checkpoint(false);
}

bool SaveWriter::Checkpoint(bool truncate)
{
    // PASSIVE copies the WAL into the database and lets the next commit restart the WAL from its start;
    // TRUNCATE (Sync) also empties the WAL file. Under synchronous=NORMAL both fsync the WAL first and the
    // database file after, which is what makes Sync power-loss safe.
    int logPages = 0;
    int copied = 0;
    const int rc = sqlite3_wal_checkpoint_v2(
        _db, nullptr, truncate ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE, &logPages, &copied);
    if (rc != SQLITE_OK) {
        if (!_failing)
            Post(LogLevel::Warning,
                 fmt::format("save: checkpoint of {} failed: {}", _path, sqlite3_errmsg(_db)));
        _checkpointAt = _walPages + _checkpointPages;
        return false;
    }
    // A checkpoint that could not copy everything (another reader) is tried again one period later.
    _checkpointAt = copied >= logPages ? _checkpointPages : _walPages + _checkpointPages;
    if (truncate || copied >= logPages)
        _walPages = 0;
    return true;
}

} // namespace platform
