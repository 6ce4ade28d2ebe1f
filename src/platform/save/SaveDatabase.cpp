/*
 * Keeps the game's save values and settings in memory, backed by one SQLite file, save.db. Opening
 * checks the file, makes its two tables if it is new and loads the rows into hash maps; bad
 * content gets the file renamed and a fresh one made, while a locked or read-only file stays in
 * place and opening fails. After that, reads are answered from the maps alone, and a change goes
 * to the map first and then to the SaveWriter, so a read sees it before it is on disk. Maps,
 * warning flags and collected reports are shared without a lock, so calls must come from one
 * thread. With no writer the same methods work purely in memory.
 */
#include "platform/save/SaveDatabase.h"

#include "platform/core/Log.h"
#include "platform/save/SaveWriter.h"

#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>
#include <unordered_map>

namespace platform {

namespace {

namespace fs = std::filesystem;

// The names are repeated as literals in the CREATE statements, in LoadTable and in CheckOnlyOurs,
// so a rename must change them together. The result is a string literal, which is why CheckShape
// can bind it as SQLITE_STATIC without a copy.
const char* TableName(SaveTable table)
{
    return table == SaveTable::SaveStore ? "save_store" : "settings";
}

// One cached row. `kind` says which of `intValue` and `text` counts; the other may still hold what
// an earlier write of another type left there.
struct CacheEntry {
    SaveEntryView::Kind kind = SaveEntryView::Kind::Int;
    // Mutable because the const getters set it. Both getters share it, so after one has logged a
    // mismatch the other stays silent too until the key is written.
    mutable bool warned = false; ///< a wrong-type read was logged since the last write
    int64_t intValue = 0;
    std::string text;
};

using Cache = std::unordered_map<std::string, CacheEntry, KeyHash, KeyEq>;

/// A database connection that passed the checks at open, with its rows.
struct CheckedFile {
    // A plain handle with no destructor behind it: OpenAndCheck sets it only on success, and Open
    // then hands it to the SaveWriter.
    sqlite3* db = nullptr;
    // Index 0 is the save store and 1 the settings, the same order that Impl::Of gets by casting
    // SaveTable to an index.
    Cache tables[2];
    bool unrecoverable = false; ///< the failure is not the file's content (locked, read-only): keep the file
};

// ---- small SQLite helpers, used only while opening (game thread, before the writer starts) -----------

bool Exec(sqlite3* db, const char* sql, std::string& reason)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    // The message is SQLite's own allocation, so it is copied into `reason` before being freed. It
    // can be null, in which case the connection's last error is used; sqlite3_free accepts null.
    reason = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

/// Runs `sql` (a constant: no caller text reaches it) and returns the first column of its first row.
int QueryText(sqlite3* db, const char* sql, std::string& out, int* rowCount = nullptr)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    int rows = 0;
    // Steps through every row although only the first is kept, because the row count matters:
    // quick_check gives one row for a sound file but may give many for a damaged one. With no row
    // at all, `out` keeps its old value and the result is still SQLITE_OK.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (rows++ == 0) {
            const unsigned char* t = sqlite3_column_text(stmt, 0);
            out.assign(t ? reinterpret_cast<const char*>(t) : "",
                       static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
        }
    }
    sqlite3_finalize(stmt);
    if (rowCount)
        *rowCount = rows;
    // A finished statement ends with SQLITE_DONE, which is mapped to SQLITE_OK so that callers
    // compare with a single success code.
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Extended result codes keep the primary code in their low byte. SQLITE_BUSY_SNAPSHOT, for
// example, is 517, and 517 & 0xff is 5, which is SQLITE_BUSY.
bool IsLockError(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

/// Checks that `table` has exactly the columns this code writes: (key TEXT PRIMARY KEY, value <type> NOT
/// NULL).
bool CheckShape(sqlite3* db, SaveTable table, std::string& reason)
{
    // The settings value column is declared without a type, so SQLite keeps integers and text as
    // they were given. Its declared type therefore reads back as an empty string.
    const char* expectedValueType = table == SaveTable::SaveStore ? "INTEGER" : "";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1) ORDER BY cid",
                           -1, &stmt, nullptr) != SQLITE_OK) {
        reason = sqlite3_errmsg(db);
        return false;
    }
    sqlite3_bind_text(stmt, 1, TableName(table), -1, SQLITE_STATIC);
    int rows = 0;
    bool ok = true;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        auto text = [&](int col) {
            const unsigned char* t = sqlite3_column_text(stmt, col);
            return std::string(t ? reinterpret_cast<const char*>(t) : "");
        };
        const std::string name = text(0);
        const std::string type = text(1);
        const bool notNull = sqlite3_column_int(stmt, 2) != 0;
        const int pk = sqlite3_column_int(stmt, 3);
        // Only the first two columns are compared here. A third one leaves `ok` true and is caught
        // by the row count after the loop.
        if (rows == 0)
            ok = ok && name == "key" && sqlite3_stricmp(type.c_str(), "TEXT") == 0 && pk == 1;
        else if (rows == 1)
            ok = ok && name == "value" && sqlite3_stricmp(type.c_str(), expectedValueType) == 0 && notNull &&
                 pk == 0;
        ++rows;
    }
    sqlite3_finalize(stmt);
    if (!ok || rows != 2) {
        reason = rows == 0 ? fmt::format("table {} is missing", TableName(table))
                           : fmt::format("table {} does not have the expected columns", TableName(table));
        return false;
    }
    return true;
}

/// Checks that the file holds nothing but the game's two tables (and the indexes of their keys), or nothing
/// at all (a new file). Another program's database is not adopted: the caller sets it aside untouched.
bool CheckOnlyOurs(sqlite3* db, std::string& reason)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, name FROM sqlite_master", -1, &stmt, nullptr) != SQLITE_OK) {
        reason = sqlite3_errmsg(db);
        return false;
    }
    // The two indexes are those SQLite makes by itself for a TEXT PRIMARY KEY. A table or index
    // added to the schema must be listed here as well, or the next start takes the game's own file
    // for a foreign one and sets it aside.
    static constexpr std::string_view kOurs[][2] = {
        {"table", "save_store"},
        {"table", "settings"},
        {"index", "sqlite_autoindex_save_store_1"},
        {"index", "sqlite_autoindex_settings_1"},
    };
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        auto text = [&](int col) {
            const unsigned char* t = sqlite3_column_text(stmt, col);
            return std::string_view(t ? reinterpret_cast<const char*>(t) : "",
                                    static_cast<size_t>(sqlite3_column_bytes(stmt, col)));
        };
        const std::string_view type = text(0);
        const std::string_view name = text(1);
        bool ours = false;
        for (const auto& o : kOurs)
            ours = ours || (type == o[0] && name == o[1]);
        if (!ours) {
            // Formatted before the finalize, since `type` and `name` point into memory that
            // belongs to the statement.
            reason = fmt::format("it holds the {} '{}', which is not the game's: another program's file",
                                 type, name);
            sqlite3_finalize(stmt);
            return false;
        }
    }
    // The loop also ends on an error such as a lock, and then the objects seen so far prove
    // nothing, so only SQLITE_DONE counts as a pass. An empty schema gets there at once and
    // passes.
    if (rc != SQLITE_DONE)
        reason = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

// Reads a whole table into `out`. On failure `out` may already hold some of the rows, so the
// caller must not use it.
bool LoadTable(sqlite3* db, SaveTable table, Cache& out, std::string& reason)
{
    const char* sql = table == SaveTable::SaveStore ? "SELECT key, value FROM save_store"
                                                    : "SELECT key, value FROM settings";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        reason = sqlite3_errmsg(db);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(stmt, 0);
        std::string key(k ? reinterpret_cast<const char*>(k) : "",
                        static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
        CacheEntry e;
        // The type is taken per value, not per column: SQLite lets an INTEGER column hold text
        // that does not convert to a number, so even the save store can yield Text.
        switch (sqlite3_column_type(stmt, 1)) {
        case SQLITE_INTEGER:
            e.kind = SaveEntryView::Kind::Int;
            e.intValue = sqlite3_column_int64(stmt, 1);
            break;
        case SQLITE_TEXT: {
            e.kind = SaveEntryView::Kind::Text;
            const unsigned char* t = sqlite3_column_text(stmt, 1);
            e.text.assign(t ? reinterpret_cast<const char*>(t) : "",
                          static_cast<size_t>(sqlite3_column_bytes(stmt, 1)));
            break;
        }
        // NULL, floating-point and blob values keep their key but not their content. HasKey still
        // finds them, while the getters warn and give the default.
        default:
            e.kind = SaveEntryView::Kind::Other;
            break;
        }
        out.insert_or_assign(std::move(key), std::move(e));
    }
    if (rc != SQLITE_DONE)
        reason = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

/// Opens `path` and checks it; on failure closes it and says why in `reason`.
bool OpenAndCheck(const std::string& path, const SaveDatabaseDef& def, CheckedFile& out, std::string& reason)
{
    sqlite3* db = nullptr;
    // NOMUTEX leaves out SQLite's own locking of the connection, so two threads must never use it
    // at once. It is used here first and passed to the writer only after every check is done.
    int rc = sqlite3_open_v2(path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Every failure after the open goes through here, so the connection is closed exactly once.
    // `unrecoverable` decides the file's fate in Open: true leaves it in place, false has it moved
    // aside.
    auto fail = [&](std::string why, bool unrecoverable = false) {
        reason = std::move(why);
        out.unrecoverable = unrecoverable;
        sqlite3_close(db);
        return false;
    };
    // A failed open usually still gives a handle, which holds the message and must be closed. The
    // handle is null only when SQLite could not allocate it, and closing null does nothing.
    if (rc != SQLITE_OK)
        return fail(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, def.busyTimeoutMs);
    // Until the file is known to be ours, closing it must not fold its write-ahead log into it: a file set
    // aside keeps its bytes, and its -wal beside it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // SQLite falls back to read-only access when the system denies writing, and the open itself
    // still succeeds, so this has to be asked separately.
    if (sqlite3_db_readonly(db, "main") == 1)
        return fail("the file is read-only", true);

    std::string check;
    int rows = 0;
    // This is the first statement that reads the file's content, so another program's lock shows
    // up here. A lock says nothing about the content and must not get good saves moved aside.
    rc = QueryText(db, "PRAGMA quick_check", check, &rows);
    if (IsLockError(rc))
        return fail(fmt::format("the file is locked by another program ({})", sqlite3_errstr(rc)), true);
    if (rc != SQLITE_OK)
        return fail(sqlite3_errmsg(db));
    if (rows != 1 || check != "ok")
        return fail(fmt::format("quick_check reports: {}", check));

    // Read-only checks first: nothing in the file changes (journal mode, tables) before it is known to be
    // the game's.
    if (!CheckOnlyOurs(db, reason))
        return fail(reason, IsLockError(sqlite3_extended_errcode(db)));

    // A file with no page yet (a first start) holds nothing of the player's until its tables are made, so
    // it is made without waiting for the disk (six flushes otherwise, the longest wait of a first start): a
    // power cut before then loses nothing a start does not make again (a torn new file fails its check
    // next time and is set aside). The game's own writes commit under NORMAL as on every start, and the
    // checkpoint of a sync makes them durable together with the tables.
    std::string pages;
    // If the page count cannot be read, the file counts as written and gets the more careful
    // NORMAL setting.
    const bool unwritten = QueryText(db, "PRAGMA page_count", pages) == SQLITE_OK && pages == "0";
    if (unwritten && !Exec(db, "PRAGMA synchronous = OFF", reason))
        return fail(reason);
    std::string mode;
    rc = QueryText(db, "PRAGMA journal_mode = WAL", mode);
    if (rc != SQLITE_OK)
        return fail(sqlite3_errmsg(db), IsLockError(rc));
    if (mode != "wal")
        Log::Warning("save: {} cannot use a write-ahead log (journal mode '{}'); saves are slower", path,
                     mode);
    if (!unwritten && !Exec(db, "PRAGMA synchronous = NORMAL", reason))
        return fail(reason);

    std::string versionText;
    if (QueryText(db, "PRAGMA user_version", versionText) != SQLITE_OK)
        return fail(sqlite3_errmsg(db));
    // SQLite reports 0 for a file whose user_version was never set. A version from 1 up to
    // kSchemaVersion goes straight to the shape check, as nothing here converts older tables.
    const int version = std::atoi(versionText.c_str());
    if (version > SaveDatabase::kSchemaVersion)
        return fail(fmt::format("schema version {} is newer than this game's ({})", version,
                                SaveDatabase::kSchemaVersion));
    if (version == 0) {
        // A new file. The version is set in the same transaction as the tables.
        if (!Exec(db,
                  "BEGIN;"
                  "CREATE TABLE IF NOT EXISTS save_store (key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                  "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value NOT NULL);"
                  "PRAGMA user_version = 1;"
                  "COMMIT;",
                  reason)) {
            // sqlite3_exec stops at the first statement that fails, which can leave the
            // transaction begun by the script open.
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return fail(reason, IsLockError(sqlite3_extended_errcode(db)));
        }
    }
    if (unwritten && !Exec(db, "PRAGMA synchronous = NORMAL", reason))
        return fail(reason);
    std::string why;
    // Runs on freshly made tables as well. It matters most for a version 0 file that already had
    // tables of these names: CREATE TABLE IF NOT EXISTS keeps them whatever their columns are.
    if (!CheckShape(db, SaveTable::SaveStore, why) || !CheckShape(db, SaveTable::Settings, why))
        return fail(why);
    if (!LoadTable(db, SaveTable::SaveStore, out.tables[0], why) ||
        !LoadTable(db, SaveTable::Settings, out.tables[1], why))
        return fail(why);
    // Every check has passed, so closing may fold the log into the file again from here on.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    out.db = db;
    return true;
}

// Tests by really making a file, then removes it. A failed removal is ignored, and a leftover
// probe is simply overwritten next time.
bool CanWriteIn(const std::string& dir)
{
    const std::string probe = dir + "/.save-probe";
    std::FILE* f = std::fopen(probe.c_str(), "wb");
    if (!f)
        return false;
    std::fclose(f);
    std::error_code ec;
    fs::remove(probe, ec);
    return true;
}

/// Moves `path` and its -wal/-shm companions to `<path>.corrupt-<unix time>` (SQLite finds a moved-aside
/// file's WAL under the same suffixes). Returns the new name, or empty with `error` set.
std::string MoveAside(const std::string& path, std::string& error)
{
    std::error_code ec;
    // Two moves within one second would get the same name, so a counter is added: after
    // save.db.corrupt-1000 comes save.db.corrupt-1000.2, then .3.
    std::string aside = fmt::format("{}.corrupt-{}", path, static_cast<long long>(std::time(nullptr)));
    for (int n = 2; fs::exists(aside, ec); ++n)
        aside = fmt::format("{}.corrupt-{}.{}", path, static_cast<long long>(std::time(nullptr)), n);
    fs::rename(path, aside, ec);
    // A failed rename counts only while the file is still there. If it has gone meanwhile, the
    // path is free for a new file and only the companions need handling.
    if (ec && fs::exists(path)) {
        error = ec.message();
        return {};
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string from = path + suffix;
        if (fs::exists(from, ec)) {
            fs::rename(from, aside + suffix, ec);
            if (ec)
                fs::remove(from, ec); // a stale companion must not be applied to the fresh file
        }
    }
    return aside;
}

} // namespace

// ---- SaveDatabase ----------------------------------------------------------------------------------

struct SaveDatabase::Impl {
    std::string path;
    Cache tables[2];
    std::unique_ptr<SaveWriter> writer; ///< null for an in-memory store
    std::vector<SaveWriter::Report> reports;

    Cache& Of(SaveTable t) { return tables[static_cast<int>(t)]; }
    const Cache& Of(SaveTable t) const { return tables[static_cast<int>(t)]; }
};

SaveDatabase::SaveDatabase(std::unique_ptr<Impl> impl) : _impl(std::move(impl))
{}

SaveDatabase::~SaveDatabase()
{
    // Stop writes what waits and syncs (for at most def.exitWaitMs while writes fail) and closes; then its
    // last reports are logged.
    if (_impl->writer) {
        _impl->writer->Stop();
        PollReports();
        _impl->writer.reset();
    }
}

SaveOpenResult SaveDatabase::Open(const std::string& dataDir, const SaveDatabaseDef& def)
{
    SaveOpenResult result;
    std::error_code ec;
    if (dataDir.empty()) {
        result.status = SaveOpenStatus::DirectoryUnwritable;
        result.error = "no data directory was given for the saves";
        return result;
    }
    fs::create_directories(dataDir, ec);
    // create_directories reports no error for a directory that already exists, so its return value
    // is not used; the error code and the directory test decide.
    if (ec || !fs::is_directory(dataDir)) {
        result.status = SaveOpenStatus::DirectoryUnwritable;
        result.error = fmt::format("cannot create the save directory {}: {}", dataDir,
                                   ec ? ec.message() : "it is not a directory");
        return result;
    }
    // Write access to save.db alone is not enough: in WAL mode SQLite creates the -wal and -shm
    // files beside it.
    if (!CanWriteIn(dataDir)) {
        result.status = SaveOpenStatus::DirectoryUnwritable;
        result.error = fmt::format("the save directory {} is not writable", dataDir);
        return result;
    }

    const std::string path = (fs::path(dataDir) / "save.db").string();
    CheckedFile file;
    std::string reason;
    result.status = SaveOpenStatus::Opened;
    if (!OpenAndCheck(path, def, file, reason)) {
        // Locked or read-only: the player's saves may be perfectly good, so nothing is moved and
        // no database is returned.
        if (file.unrecoverable) {
            result.status = SaveOpenStatus::OpenFailed;
            result.error = fmt::format("cannot open the saves in {}: {}", path, reason);
            return result;
        }
        std::string moveError;
        const std::string aside = MoveAside(path, moveError);
        if (aside.empty()) {
            result.status = SaveOpenStatus::OpenFailed;
            result.error = fmt::format("the saves in {} cannot be read ({}) nor moved aside ({})", path,
                                       reason, moveError);
            return result;
        }
        Log::Error("save: {} cannot be read ({}); it was moved to {} and the game starts with empty saves",
                   path, reason, aside);
        // Drops rows that the failed attempt may already have loaded; otherwise old values would
        // show up in the new, empty store.
        file = CheckedFile{};
        std::string again;
        // Tried once only. If a fresh file fails as well, the cause is not the old content, and
        // setting more files aside would not help.
        if (!OpenAndCheck(path, def, file, again)) {
            result.status = SaveOpenStatus::OpenFailed;
            result.error = fmt::format("cannot make new saves in {}: {}", path, again);
            return result;
        }
        // `error` is filled here although a database is returned, so callers must judge by
        // `status` and not by whether `error` is empty.
        result.status = SaveOpenStatus::Recovered;
        result.setAsidePath = aside;
        result.error = fmt::format("{} could not be read ({}) and was moved to {}", path, reason, aside);
    }

    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->tables[0] = std::move(file.tables[0]);
    impl->tables[1] = std::move(file.tables[1]);
    // The connection now belongs to the writer's side; no method of this class touches it again,
    // and reads use the maps moved in above.
    impl->writer = std::make_unique<SaveWriter>(file.db, path, def);
    impl->reports.reserve(8);
    result.database.reset(new SaveDatabase(std::move(impl)));
    return result;
}

// Leaves `path` empty and `writer` null. Changes live only in the maps, Sync reports success at
// once and nothing is ever pending.
std::shared_ptr<SaveDatabase> SaveDatabase::CreateInMemory()
{
    return std::shared_ptr<SaveDatabase>(new SaveDatabase(std::make_unique<Impl>()));
}

const std::string& SaveDatabase::path() const
{
    return _impl->path;
}

bool SaveDatabase::HasKey(SaveTable table, std::string_view key) const
{
    const Cache& c = _impl->Of(table);
    // The map's hash and equality accept a string_view, so a lookup builds no temporary
    // std::string.
    return c.find(key) != c.end();
}

// A missing key gives the default silently; a value of the wrong type or size gives it with a
// warning. SetInt takes 64 bits, so it can store 3000000000, which is above 2147483647 and is
// refused here rather than cut down.
int SaveDatabase::GetInt(SaveTable table, std::string_view key, int defaultValue) const
{
    const Cache& c = _impl->Of(table);
    auto it = c.find(key);
    if (it == c.end())
        return defaultValue;
    const CacheEntry& e = it->second;
    if (e.kind == SaveEntryView::Kind::Int && e.intValue >= std::numeric_limits<int>::min() &&
        e.intValue <= std::numeric_limits<int>::max())
        return static_cast<int>(e.intValue);
    if (!e.warned) {
        // Once per key until it is written again: some keys are read every hit.
        e.warned = true;
        const char* what = e.kind == SaveEntryView::Kind::Int    ? "an integer outside the 32-bit range"
                           : e.kind == SaveEntryView::Kind::Text ? "text"
                                                                 : "a value that is neither integer nor text";
        Log::Warning("save: '{}' in {} holds {}, not an integer; the default {} is used", key,
                     TableName(table), what, defaultValue);
    }
    return defaultValue;
}

std::string SaveDatabase::GetText(SaveTable table, std::string_view key, std::string_view defaultValue) const
{
    const Cache& c = _impl->Of(table);
    auto it = c.find(key);
    if (it == c.end())
        return std::string(defaultValue);
    const CacheEntry& e = it->second;
    if (e.kind == SaveEntryView::Kind::Text)
        return e.text;
    if (!e.warned) {
        e.warned = true;
        Log::Warning("save: '{}' in {} holds {}, not text; the default \"{}\" is used", key, TableName(table),
                     e.kind == SaveEntryView::Kind::Int ? "an integer"
                                                        : "a value that is neither integer nor text",
                     defaultValue);
    }
    return std::string(defaultValue);
}

// Appends without clearing `out`, in the hash map's order, which is unspecified and can change as
// keys are added.
void SaveDatabase::GetEntries(SaveTable table, std::vector<SaveEntryView>& out) const
{
    for (const auto& [key, e] : _impl->Of(table))
        out.push_back({key, e.kind, e.intValue, e.text});
}

// Reports from earlier writes are logged first, then the map changes, then the writer is told. The
// new value is readable at once, and it stays in the map even if writing it fails later.
void SaveDatabase::SetInt(SaveTable table, std::string_view key, int64_t value)
{
    PollReports();
    Cache& c = _impl->Of(table);
    auto it = c.find(key);
    if (it == c.end())
        it = c.emplace(std::string(key), CacheEntry{}).first;
    CacheEntry& e = it->second;
    e.kind = SaveEntryView::Kind::Int;
    e.intValue = value;
    // The value now has a new type or content, so a later mismatch deserves its own warning.
    e.warned = false;
    if (_impl->writer)
        _impl->writer->PushInt(table, key, value);
}

void SaveDatabase::SetText(SaveTable table, std::string_view key, std::string_view text)
{
    PollReports();
    Cache& c = _impl->Of(table);
    auto it = c.find(key);
    if (it == c.end())
        it = c.emplace(std::string(key), CacheEntry{}).first;
    CacheEntry& e = it->second;
    e.kind = SaveEntryView::Kind::Text;
    e.text.assign(text);
    e.warned = false;
    if (_impl->writer)
        _impl->writer->PushText(table, key, text);
}

// An absent key returns early and gives the writer no work; this relies on the map holding every
// key of the table.
void SaveDatabase::DeleteKey(SaveTable table, std::string_view key)
{
    PollReports();
    Cache& c = _impl->Of(table);
    auto it = c.find(key);
    if (it == c.end())
        return;
    c.erase(it);
    if (_impl->writer)
        _impl->writer->PushDelete(table, key);
}

// Blocks until the writer has dealt with this very request, then logs its reports before giving
// the outcome. Use RequestSync where the caller must not wait; that one does not report whether
// the sync worked.
bool SaveDatabase::Sync()
{
    if (!_impl->writer)
        return true;
    _impl->writer->WaitForSync(_impl->writer->PushSync());
    PollReports();
    return !_impl->writer->LastSyncFailed();
}

void SaveDatabase::RequestSync()
{
    if (_impl->writer)
        _impl->writer->PushSync();
}

// Waits for the changes but asks for no sync and returns no result; LastWriteFailed tells whether
// writing is failing.
void SaveDatabase::WaitForCommits()
{
    if (!_impl->writer)
        return;
    _impl->writer->WaitForChanges();
    PollReports();
}

bool SaveDatabase::LastWriteFailed() const
{
    return _impl->writer && _impl->writer->LastWriteFailed();
}

int SaveDatabase::PendingCount() const
{
    return _impl->writer ? _impl->writer->PendingCount() : 0;
}

// An in-memory store drops the observer, so code that waits for its call would wait forever there.
void SaveDatabase::SetCommitObserver(SaveTable table, SaveCommitObserver observer)
{
    if (_impl->writer)
        _impl->writer->SetObserver(table, std::move(observer));
}

void SaveDatabase::DeferWriterWake(bool on)
{
    if (_impl->writer)
        _impl->writer->SetDeferredWake(on);
}

void SaveDatabase::WakeWriter()
{
    if (_impl->writer)
        _impl->writer->Wake();
}

// Affects only the writer: the maps still take every change, so reads go on returning new values
// while writes fail.
void SaveDatabase::InjectWriteFailures(bool on)
{
    if (_impl->writer)
        _impl->writer->SetFailWrites(on);
}

// Moves the writer's reports into the log on the caller's thread. The setters, DeleteKey, Sync,
// WaitForCommits and the destructor call it, but the getters do not, so a game that only reads
// must call it itself to see them.
void SaveDatabase::PollReports()
{
    if (!_impl->writer)
        return;
    _impl->writer->TakeReports(_impl->reports);
    if (_impl->reports.empty())
        return;
    for (const SaveWriter::Report& r : _impl->reports) {
        switch (r.level) {
        case LogLevel::Error:
            Log::Error("{}", r.text);
            break;
        case LogLevel::Warning:
            Log::Warning("{}", r.text);
            break;
        default:
            Log::Info("{}", r.text);
            break;
        }
    }
    // The list is a member kept between calls, so it is emptied to keep a report from being logged
    // twice.
    _impl->reports.clear();
}

} // namespace platform
