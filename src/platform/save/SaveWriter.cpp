#include "platform/save/SaveWriter.h"

#include <sqlite3.h>

#include <algorithm>

namespace platform {

namespace {

// Keys and texts up to this size refill a ring slot without touching the heap.
constexpr size_t kReservedChars = 64;

const char* TableName(SaveTable table)
{
    return table == SaveTable::SaveStore ? "save_store" : "settings";
}

// Both statements take their key and value as bound parameters; keys never become SQL text.
constexpr const char* kUpsertSql[2] = {
    "INSERT INTO save_store (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = "
    "excluded.value",
    "INSERT INTO settings (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = "
    "excluded.value",
};
constexpr const char* kDeleteSql[2] = {
    "DELETE FROM save_store WHERE key = ?1",
    "DELETE FROM settings WHERE key = ?1",
};

} // namespace

SaveWriter::SaveWriter(sqlite3* db, std::string path, const SaveDatabaseDef& def)
    : _db(db), _path(std::move(path)), _checkpointAt(std::max(def.checkpointPages, 1)),
      _checkpointPages(std::max(def.checkpointPages, 1))
{
    _ring.resize(static_cast<size_t>(std::max(def.queueCapacity, 1)));
    for (Record& r : _ring) {
        r.key.reserve(kReservedChars);
        r.text.reserve(kReservedChars);
    }
    _pending.reserve(16);
    for (int t = 0; t < 2; ++t) {
        if (sqlite3_prepare_v3(_db, kUpsertSql[t], -1, SQLITE_PREPARE_PERSISTENT, &_upsert[t], nullptr) !=
                SQLITE_OK ||
            sqlite3_prepare_v3(_db, kDeleteSql[t], -1, SQLITE_PREPARE_PERSISTENT, &_delete[t], nullptr) !=
                SQLITE_OK)
            Post(LogLevel::Error,
                 fmt::format("save: cannot prepare the writes of {}: {}", _path, sqlite3_errmsg(_db)));
    }
    // Our hook replaces SQLite's automatic checkpoint: it only counts, and the writer checkpoints below.
    sqlite3_wal_autocheckpoint(_db, 0);
    sqlite3_wal_hook(_db, &SaveWriter::OnWalCommit, this);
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
#if FP_SAVE_WRITER_THREAD
    if (!_thread.joinable())
        return;
    PushSync();
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
        _writerWaiting = false;
    }
    _work.notify_one();
    _thread.join();
#else
    if (!_db)
        return;
    PushSync();
    HandleQueued();
#endif
    if (!_pending.empty())
        Post(LogLevel::Error, fmt::format("save: {} change(s) could not be written to {} and are lost",
                                          _pending.size(), _path));
    for (int t = 0; t < 2; ++t) {
        sqlite3_finalize(_upsert[t]);
        sqlite3_finalize(_delete[t]);
    }
    sqlite3_wal_hook(_db, nullptr, nullptr);
    sqlite3_close(_db);
    _db = nullptr;
}

int SaveWriter::OnWalCommit(void* self, sqlite3*, const char*, int pages)
{
    static_cast<SaveWriter*>(self)->_walPages = pages;
    return SQLITE_OK;
}

// ---- game thread -----------------------------------------------------------------------------------

#if !FP_SAVE_WRITER_THREAD
template <class Fill> uint64_t SaveWriter::Push(Fill&& fill)
{
    if (_tail - _head >= _ring.size())
        HandleQueued();
    fill(_ring[_tail % _ring.size()]);
    const uint64_t ticket = _tail++;
    if (!_deferWake)
        HandleQueued();
    return ticket;
}

void SaveWriter::HandleQueued()
{
    if (_handlingHere)
        return; // a save made from inside a commit observer waits for the loop below
    _handlingHere = true;
    while (_head != _tail) {
        Handle(_ring[_head % _ring.size()]);
        ++_head;
    }
    _handlingHere = false;
}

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

void SaveWriter::WaitFor(uint64_t)
{
    HandleQueued();
}
#else
template <class Fill> uint64_t SaveWriter::Push(Fill&& fill)
{
    std::unique_lock lock(_mutex);
    const uint64_t capacity = _ring.size();
    if (_tail - _head >= capacity) {
        WakeLocked();
        if (!_fullReported) {
            _fullReported = true;
            Log::Warning("save: the writer is {} changes behind; saves wait for the disk", capacity);
        }
        _progress.wait(lock, [&] { return _tail - _head < capacity; });
    }
    // The writer only reads the slot at _head, and this slot is another one while the ring is not full.
    fill(_ring[_tail % capacity]);
    const uint64_t ticket = _tail++;
    const bool wake = _writerWaiting && !_deferWake;
    if (wake)
        _writerWaiting = false;
    lock.unlock();
    if (wake)
        _work.notify_one();
    return ticket;
}

void SaveWriter::WakeLocked()
{
    if (_writerWaiting && _head != _tail) {
        _writerWaiting = false;
        _work.notify_one();
    }
}

void SaveWriter::Wake()
{
    std::lock_guard lock(_mutex);
    WakeLocked();
}

void SaveWriter::SetDeferredWake(bool on)
{
    std::lock_guard lock(_mutex);
    _deferWake = on;
    WakeLocked();
}

void SaveWriter::WaitFor(uint64_t ticket)
{
    std::unique_lock lock(_mutex);
    WakeLocked();
    _progress.wait(lock, [&] { return _head > ticket; });
}
#endif

uint64_t SaveWriter::PushInt(SaveTable table, std::string_view key, int64_t value)
{
    return Push([&](Record& r) {
        r.op = Op::SetInt;
        r.table = table;
        r.key.assign(key);
        r.intValue = value;
    });
}

uint64_t SaveWriter::PushText(SaveTable table, std::string_view key, std::string_view text)
{
    return Push([&](Record& r) {
        r.op = Op::SetText;
        r.table = table;
        r.key.assign(key);
        r.text.assign(text);
    });
}

uint64_t SaveWriter::PushDelete(SaveTable table, std::string_view key)
{
    return Push([&](Record& r) {
        r.op = Op::Delete;
        r.table = table;
        r.key.assign(key);
    });
}

uint64_t SaveWriter::PushSync()
{
    return Push([](Record& r) { r.op = Op::Sync; });
}

uint64_t SaveWriter::PushFailWrites(bool on)
{
    return Push([on](Record& r) {
        r.op = Op::FailWrites;
        r.intValue = on ? 1 : 0;
    });
}

uint64_t SaveWriter::NextTicket() const
{
    std::lock_guard lock(_mutex);
    return _tail;
}

int SaveWriter::PendingCount() const
{
    std::lock_guard lock(_mutex);
    return static_cast<int>(_tail - _head);
}

void SaveWriter::SetObserver(SaveTable table, SaveCommitObserver observer)
{
    std::lock_guard lock(_observerMutex);
    _observers[static_cast<int>(table)] = std::move(observer);
}

void SaveWriter::TakeReports(std::vector<Report>& out)
{
    if (!_hasReports.load(std::memory_order_acquire))
        return;
    std::lock_guard lock(_reportMutex);
    for (Report& r : _reports)
        out.push_back(std::move(r));
    _reports.clear();
    _hasReports.store(false, std::memory_order_release);
}

// ---- writer thread ---------------------------------------------------------------------------------

void SaveWriter::Post(LogLevel level, std::string text)
{
    std::lock_guard lock(_reportMutex);
    _reports.push_back({level, std::move(text)});
    _hasReports.store(true, std::memory_order_release);
}

#if FP_SAVE_WRITER_THREAD
void SaveWriter::Run()
{
    std::unique_lock lock(_mutex);
    for (;;) {
        while (_head == _tail && !_stopping) {
            _writerWaiting = true;
            _work.wait(lock);
        }
        _writerWaiting = false;
        if (_head == _tail)
            break; // stopping, and everything is handled
        const Record& r = _ring[_head % _ring.size()];
        lock.unlock();
        Handle(r);
        lock.lock();
        ++_head;
        _progress.notify_all();
    }
}
#endif

void SaveWriter::Handle(const Record& r)
{
    switch (r.op) {
    case Op::SetInt:
    case Op::SetText:
    case Op::Delete:
        // Older failed changes go first, so the file never sees a key's changes out of order.
        RetryPending();
        if (!_pending.empty()) {
            Keep(r);
            return;
        }
        if (!Commit(r.op, r.table, r.key, r.intValue, r.text)) {
            Keep(r);
            return;
        }
        Notify(r.op, r.table, r.key, r.intValue, r.text);
        RecoverIfClear();
        CheckpointIfDue();
        return;
    case Op::Sync: {
        RetryPending();
        const bool ok = Checkpoint(true);
        _lastSyncFailed.store(!ok || !_pending.empty(), std::memory_order_release);
        return;
    }
    case Op::FailWrites:
        _injectFailures = r.intValue != 0;
        // query_only makes SQLite itself refuse every write, so the real failure path runs.
        sqlite3_exec(_db, _injectFailures ? "PRAGMA query_only = 1" : "PRAGMA query_only = 0", nullptr,
                     nullptr, nullptr);
        return;
    }
}

bool SaveWriter::Commit(Op op, SaveTable table, std::string_view key, int64_t value, std::string_view text)
{
    const int t = static_cast<int>(table);
    sqlite3_stmt* stmt = op == Op::Delete ? _delete[t] : _upsert[t];
    if (!stmt)
        return false;
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (op == Op::SetInt)
        sqlite3_bind_int64(stmt, 2, value);
    else if (op == Op::SetText)
        sqlite3_bind_text(stmt, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    Notify(op, table, key, value, text, false);
    // Outside an explicit transaction each statement commits on its own: one transaction per change.
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc == SQLITE_DONE)
        return true;
    _lastWriteFailed.store(true, std::memory_order_release);
    if (!_failing) {
        _failing = true;
        Post(LogLevel::Warning,
             fmt::format("save: cannot write '{}' to {} in {} ({}); the game goes on with the value kept in "
                         "memory, and it is written again at the next change",
                         key, TableName(table), _path, sqlite3_errmsg(_db)));
    }
    return false;
}

void SaveWriter::Keep(const Record& r)
{
    auto same = [&](const Pending& p) { return p.table == r.table && p.key == r.key; };
    std::erase_if(_pending, same);
    _pending.push_back({r.op, r.table, r.key, r.text, r.intValue});
    _lastWriteFailed.store(true, std::memory_order_release);
}

void SaveWriter::RetryPending()
{
    size_t done = 0;
    for (; done < _pending.size(); ++done) {
        const Pending& p = _pending[done];
        if (!Commit(p.op, p.table, p.key, p.intValue, p.text))
            break;
        Notify(p.op, p.table, p.key, p.intValue, p.text);
    }
    _pending.erase(_pending.begin(), _pending.begin() + static_cast<std::ptrdiff_t>(done));
    if (done > 0) {
        RecoverIfClear();
        CheckpointIfDue();
    }
}

void SaveWriter::RecoverIfClear()
{
    if (!_failing || !_pending.empty())
        return;
    _failing = false;
    _lastWriteFailed.store(false, std::memory_order_release);
    Post(LogLevel::Info, fmt::format("save: writing to {} works again; nothing was lost", _path));
}

void SaveWriter::Notify(Op op, SaveTable table, std::string_view key, int64_t value, std::string_view text,
                        bool committed)
{
    std::lock_guard lock(_observerMutex);
    const SaveCommitObserver& observer = _observers[static_cast<int>(table)];
    if (!observer)
        return;
    SaveCommit c;
    c.table = table;
    c.key = key;
    c.kind = op == Op::Delete ? SaveCommit::Kind::Deleted
                              : (op == Op::SetText ? SaveCommit::Kind::Text : SaveCommit::Kind::Int);
    c.intValue = op == Op::SetInt ? value : 0;
    c.text = op == Op::SetText ? text : std::string_view();
    c.committed = committed;
    observer(c);
}

void SaveWriter::CheckpointIfDue()
{
    if (_walPages < _checkpointAt)
        return;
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
        Post(LogLevel::Warning, fmt::format("save: checkpoint of {} failed: {}", _path, sqlite3_errmsg(_db)));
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
