#include "platform/save/SaveStore.h"

#include "platform/save/SaveWriter.h"
#include "platform/save/Settings.h"
#include "support/EngineFixture.h"

#include <climits>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;

namespace {

/// Runs SQL on the file directly, as another program (or an old version of the game) would.
void ExecRaw(const std::string& path, const char* sql)
{
    // sqlite3_open creates a missing file, which the tests that spoil an empty directory rely on.
    // A failed ASSERT returns from this helper only; the calling test runs on.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    // On success the error pointer stays null, hence the fallback text. On failure SQLite
    // allocates the message, so it has to go back through sqlite3_free, which accepts null.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

/// A fresh engine (for the log) and a fresh directory under /tmp per test.
class SaveTest : public testsupport::EngineFixture {
protected:
    // mkdtemp overwrites the XXXXXX in place, so it needs a writable buffer, and afterwards the
    // pattern itself is the name of the new directory. The check is an EXPECT because a fatal
    // assertion cannot be used in a constructor.
    SaveTest()
    {
        std::string pattern = (fs::temp_directory_path() / "fp-save-XXXXXX").string();
        dir = mkdtemp(pattern.data()) ? pattern : std::string();
        EXPECT_FALSE(dir.empty());
    }
    ~SaveTest() override
    {
        // The error_code overload reports a failed removal through ec; the throwing one could end
        // the whole process from a destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Accepts a plain Opened only, so a test that opens through here also fails if the database
    // had to be recovered or could not be opened.
    std::shared_ptr<SaveDatabase> Open(const SaveDatabaseDef& def = {})
    {
        SaveOpenResult r = SaveDatabase::Open(dir, def);
        EXPECT_EQ(r.status, SaveOpenStatus::Opened) << r.error;
        return r.database;
    }
    std::string DbPath() const { return dir + "/save.db"; }
    // Counts errors too, since it takes everything at Warning level or above. The count runs over
    // the whole test, so most checks compare it with a number taken earlier.
    int Warnings() const { return engine.logger.CountAtLeast(LogLevel::Warning); }
    int Errors() const { return engine.logger.CountAtLeast(LogLevel::Error); }
    std::string dir;
};

TEST_F(SaveTest, ValuesSurviveAReopenWithCaseSensitiveKeysAndDefaults)
{
    {
        // This block ends the first database and both stores before the directory is opened again;
        // without it the reads below would not prove that anything reached the file.
        auto db = Open();
        SaveStore store(db);
        Settings settings(db);
        store.SaveInt("Coins", 120);
        store.SaveInt("coins", -7); // another key
        store.SaveInt("Min", INT_MIN);
        store.SaveInt("Max", INT_MAX);
        store.SaveInt("Gone", 3);
        store.DeleteKey("Gone");
        store.SaveInt("Coins", 125); // the last write wins
        settings.SetString("uuid", "2f1c6a4e-0b7d-4c52-9a8e-31d5f0c6b2aa");
        settings.SetString("lastLevelStarted", "");
        settings.SetInt("IsAdOn", 0);
        settings.SetInt("Coins", 9);               // the tables are separate
        EXPECT_EQ(store.LoadInt("Coins", 0), 125); // read back at once, from the cache
    }
    auto db = Open();
    SaveStore store(db);
    Settings settings(db);
    EXPECT_EQ(store.LoadInt("Coins", 0), 125);
    EXPECT_EQ(store.LoadInt("coins", 0), -7);
    // Differs in case from both stored keys and must match neither, so the default comes back.
    EXPECT_EQ(store.LoadInt("COINS", 42), 42);
    EXPECT_EQ(store.LoadInt("Min", 0), INT_MIN);
    EXPECT_EQ(store.LoadInt("Max", 0), INT_MAX);
    EXPECT_FALSE(store.HasKey("Gone"));
    EXPECT_EQ(store.LoadInt("Gone", -1), -1);
    EXPECT_EQ(settings.GetString("uuid"), "2f1c6a4e-0b7d-4c52-9a8e-31d5f0c6b2aa");
    // An empty string is a stored value, not a missing one: the key exists and the default "x" is
    // not used. In the same way the stored 0 of IsAdOn must win over the default 1.
    EXPECT_TRUE(settings.HasKey("lastLevelStarted"));
    EXPECT_EQ(settings.GetString("lastLevelStarted", "x"), "");
    EXPECT_EQ(settings.GetInt("IsAdOn", 1), 0);
    EXPECT_EQ(settings.GetInt("Coins", 0), 9);
    EXPECT_EQ(settings.GetInt("levelNumber", 1), 1);
    EXPECT_EQ(settings.GetString("missing", "fallback"), "fallback");
    EXPECT_EQ(Warnings(), 0);
}

TEST_F(SaveTest, AValueOfTheWrongTypeReadsAsTheDefaultWithOneWarning)
{
    {
        auto db = Open();
        Settings settings(db);
        settings.SetString("IsAdOn", "yes");
        settings.SetInt("exitTime", 12);
        // Taken after the writes, so the two warnings expected below come from the reads: one for
        // IsAdOn, although it is read twice, and one for exitTime.
        const int before = Warnings();
        EXPECT_EQ(settings.GetInt("IsAdOn", 1), 1);
        EXPECT_EQ(settings.GetInt("IsAdOn", 1), 1);
        EXPECT_EQ(settings.GetString("exitTime", "-"), "-");
        EXPECT_EQ(Warnings(), before + 2) << "one warning per key, not per read";
    }
    // Rows another program left: SQLite keeps what does not convert to the column's type.
    ExecRaw(DbPath(), "INSERT INTO save_store VALUES ('text', 'abc'), ('real', 1.5), ('huge', 1099511627776),"
                      " ('blob', x'00ff')");
    // The raw rows were added while no database of ours was open, so this Open has to load them.
    // The value of "huge" is 2^40, a proper SQLite integer that does not fit an int, and it is
    // treated like a wrong type instead of being cut down to 32 bits.
    auto db = Open();
    SaveStore store(db);
    const int before = Warnings();
    for (const char* key : {"text", "real", "huge", "blob"}) {
        SCOPED_TRACE(key);
        // A value that cannot be read still counts as present, so HasKey and LoadInt disagree
        // here: the key exists, yet the default -5 comes back.
        EXPECT_TRUE(store.HasKey(key));
        EXPECT_EQ(store.LoadInt(key, -5), -5);
    }
    EXPECT_EQ(Warnings(), before + 4);
    store.SaveInt("text", 8); // a write repairs the key
    EXPECT_EQ(store.LoadInt("text", -5), 8);
}

TEST_F(SaveTest, AnUnreadableFileIsSetAsideAndTheGameStartsFresh)
{
    // The spoil member is a plain function pointer, so the lambdas below cannot capture anything;
    // the path reaches them as an argument.
    struct Case {
        const char* name;
        void (*spoil)(const std::string& path);
    };
    const Case cases[] = {
        {"garbage bytes",
         [](const std::string& path) {
             std::ofstream(path, std::ios::binary) << std::string(8192, '\x5a') << "not a database";
         }},
        {"a table of the wrong shape",
         [](const std::string& path) {
             // SQLite itself opens this file without complaint. What Open has to notice is the
             // third column, so a check for damaged bytes alone would miss it.
             ExecRaw(path, "CREATE TABLE save_store (key TEXT PRIMARY KEY, value INTEGER NOT NULL, extra);"
                           "CREATE TABLE settings (key TEXT PRIMARY KEY, value NOT NULL);"
                           "PRAGMA user_version = 1;");
         }},
        {"a schema from a newer game",
         [](const std::string& path) {
             ExecRaw(path, "CREATE TABLE save_store (key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                           "CREATE TABLE settings (key TEXT PRIMARY KEY, value NOT NULL);"
                           "PRAGMA user_version = 99;");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from an empty directory removes the database and the set-aside file of the
        // previous case, so each case sees its own spoilt file alone.
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.spoil(DbPath());
        // Measured before Open, which puts a new database in this place. The same size on the
        // set-aside file then shows that the spoilt data was moved away whole.
        const auto spoiltSize = fs::file_size(DbPath());
        const int errors = Errors();

        SaveOpenResult r = SaveDatabase::Open(dir);
        ASSERT_EQ(r.status, SaveOpenStatus::Recovered) << r.error;
        ASSERT_TRUE(r.database);
        EXPECT_EQ(Errors(), errors + 1);
        ASSERT_TRUE(fs::exists(r.setAsidePath));
        EXPECT_EQ(fs::file_size(r.setAsidePath), spoiltSize);
        // rfind with position 0 can match at the very start only, so a result of 0 means that the
        // name begins with this prefix.
        EXPECT_EQ(fs::path(r.setAsidePath).filename().string().rfind("save.db.corrupt-", 0), 0u);
        {
            // r outlives this block, so its pointer is moved, not copied: a copy left in r would
            // keep the database open while it is opened again below.
            SaveStore store(std::move(r.database));
            EXPECT_FALSE(store.HasKey("anything"));
            store.SaveInt("CurrLevelLocation", 2);
        }
        // Open expects the status Opened, so this also shows that the replacement file is a valid
        // database and is not set aside a second time.
        EXPECT_EQ(SaveStore(Open()).LoadInt("CurrLevelLocation", 0), 2);
    }
}

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Another program's database where the save should be is not the game's to take over: it is set aside with
// every byte (its journal mode and its tables as they were, its write-ahead log beside it), and the game
// starts fresh.
TEST_F(SaveTest, ADatabaseThatHoldsAnotherProgramsTablesIsSetAsideUntouched)
{
    struct Case {
        const char* name;
        void (*make)(const std::string& dir); // writes dir/save.db (and perhaps its -wal)
    };
    const Case cases[] = {
        {"another program's tables, user_version 0",
         [](const std::string& dir) {
             ExecRaw(dir + "/save.db", "CREATE TABLE contacts (name TEXT, phone TEXT);"
                                       "INSERT INTO contacts VALUES ('Ada', '555-0100');");
         }},
        {"the game's tables beside another one",
         [](const std::string& dir) {
             ExecRaw(dir + "/save.db",
                     "CREATE TABLE save_store (key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                     "CREATE TABLE settings (key TEXT PRIMARY KEY, value NOT NULL);"
                     "CREATE TABLE photos (id INTEGER PRIMARY KEY, data BLOB);"
                     "PRAGMA user_version = 1;");
         }},
        {"a trigger on the game's table",
         [](const std::string& dir) {
             ExecRaw(dir + "/save.db",
                     "CREATE TABLE save_store (key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                     "CREATE TABLE settings (key TEXT PRIMARY KEY, value NOT NULL);"
                     "CREATE TRIGGER wipe AFTER INSERT ON save_store BEGIN DELETE FROM settings; END;"
                     "PRAGMA user_version = 1;");
         }},
        {"another program's database in WAL mode, its last commit still in the -wal",
         [](const std::string& dir) {
             // Copied while the other program holds it open, so that the commit is only in the log.
             const std::string other = dir + "/other.db";
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(db,
                                    "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                                    "CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('keep me');",
                                    nullptr, nullptr, nullptr),
                       SQLITE_OK);
             fs::copy_file(other, dir + "/save.db");
             fs::copy_file(other + "-wal", dir + "/save.db-wal");
             sqlite3_close(db);
             fs::remove(other);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make(dir);
        const std::string before = Bytes(DbPath());
        const bool hasWal = fs::exists(DbPath() + "-wal");
        const std::string walBefore = hasWal ? Bytes(DbPath() + "-wal") : std::string();

        SaveOpenResult r = SaveDatabase::Open(dir);
        EXPECT_EQ(r.status, SaveOpenStatus::Recovered) << "adopted: " << r.error;
        if (r.status != SaveOpenStatus::Recovered || !r.database)
            continue;
        EXPECT_TRUE(Bytes(r.setAsidePath) == before) << "the set-aside file was changed";
        if (hasWal) {
            ASSERT_TRUE(fs::exists(r.setAsidePath + "-wal")) << "its log was folded in or lost";
            EXPECT_TRUE(Bytes(r.setAsidePath + "-wal") == walBefore);
        }
        SaveStore store(std::move(r.database));
        EXPECT_FALSE(store.HasKey("anything"));
    }
}

TEST_F(SaveTest, AnUnwritableDirectoryIsAnErrorValue)
{
    // Root ignores permission bits, so fail the way root fails too: a parent that is a regular file.
    std::ofstream(dir + "/file") << "x";
    SaveOpenResult r = SaveDatabase::Open(dir + "/file/data");
    // The failure comes back as a status, a null database and a text that names the directory;
    // nothing is thrown.
    EXPECT_EQ(r.status, SaveOpenStatus::DirectoryUnwritable);
    EXPECT_FALSE(r.database);
    EXPECT_NE(r.error.find(dir + "/file/data"), std::string::npos) << r.error;
}

TEST_F(SaveTest, SyncPutsEveryChangeIntoTheDatabaseFileItself)
{
    // A small checkpoint period, so the writer checkpoints many times.
    SaveDatabaseDef def;
    def.checkpointPages = 8;
    auto db = Open(def);
    SaveStore store(db);
    for (int i = 0; i < 1000; ++i)
        store.SaveInt(fmt::format("Card_W:{}", i % 50), i);
    ASSERT_TRUE(store.Sync());
    EXPECT_EQ(db->PendingCount(), 0);
    EXPECT_EQ(fs::file_size(DbPath() + "-wal"), 0u) << "Sync empties the write-ahead log";

    // After a power loss only what reached the database file counts: copy it alone and read the copy.
    const std::string other = dir + "/copy";
    fs::create_directories(other);
    fs::copy_file(DbPath(), other + "/save.db");
    SaveOpenResult copy = SaveDatabase::Open(other);
    ASSERT_TRUE(copy.database) << copy.error;
    SaveStore copied(copy.database);
    for (int k = 0; k < 50; ++k)
        EXPECT_EQ(copied.LoadInt(fmt::format("Card_W:{}", k), -1), 950 + k);
}

TEST_F(SaveTest, AFailingDiskKeepsTheGameGoingAndLosesNothing)
{
    {
        auto db = Open();
        SaveStore store(db);
        store.SaveInt("CurrMoney", 10);
        db->InjectWriteFailures(true);
        // Taken after failures are switched on. The two failed writes and the failed Sync below
        // may add one warning between them.
        const int before = Warnings();
        store.SaveInt("CurrMoney", 20);
        store.SaveInt("CountSimpleBox", 1);
        // Returns once the writer has tried the queued changes, even though they fail, so it does
        // not hang on a failing disk.
        db->WaitForCommits();
        EXPECT_TRUE(store.LastWriteFailed());
        EXPECT_FALSE(store.Sync());
        EXPECT_EQ(Warnings(), before + 1) << "a failing disk is reported once, not per write";
        EXPECT_EQ(store.LoadInt("CurrMoney", 0), 20) << "the cache keeps the value";

        db->InjectWriteFailures(false);
        store.SaveInt("CountADBox", 2); // the next change writes the kept ones first
        db->WaitForCommits();
        EXPECT_FALSE(store.LastWriteFailed());
    }
    // CurrMoney must be 20 here, not the 10 from before the failures, and CountSimpleBox was never
    // written while the disk worked; both depend on the kept changes being retried.
    auto db = Open();
    SaveStore store(db);
    EXPECT_EQ(store.LoadInt("CurrMoney", 0), 20);
    EXPECT_EQ(store.LoadInt("CountSimpleBox", 0), 1);
    EXPECT_EQ(store.LoadInt("CountADBox", 0), 2);
}

TEST_F(SaveTest, TheObserverSeesEachCommitInOrderOnTheWriterThread)
{
    auto db = Open();
    SaveStore store(db);
    Settings settings(db);
    std::mutex m;
    std::vector<std::string> seen;
    std::vector<std::thread::id> threads;
    store.SetCommitObserver([&](std::string_view key, int64_t value) {
        std::lock_guard lock(m);
        seen.push_back(fmt::format("{}={}", key, value));
        threads.push_back(std::this_thread::get_id());
    });
    settings.SetCommitObserver([&](const SaveCommit& c) {
        std::lock_guard lock(m);
        seen.push_back(fmt::format("setting {}={}", c.key, c.text));
    });
    // Each change waited for is its own commit; changes the writer takes together are covered below.
    store.SaveInt("a", 1);
    db->WaitForCommits();
    settings.SetString("uuid", "u");
    db->WaitForCommits();
    store.SaveInt("b", 2);
    db->WaitForCommits();
    store.SaveInt("a", 3);
    db->WaitForCommits();
    std::lock_guard lock(m);
    EXPECT_EQ(seen, (std::vector<std::string>{"a=1", "setting uuid=u", "b=2", "a=3"}));
#if FP_SAVE_WRITER_THREAD
    for (std::thread::id id : threads)
        EXPECT_NE(id, std::this_thread::get_id());
#endif
}

TEST_F(SaveTest, TheWriteObserverHearsOfEachWriteBeforeItIsTriedAndAfterItCommitted)
{
    auto db = Open();
    SaveStore store(db);
    std::mutex m;
    std::vector<std::string> seen;
    store.SetWriteObserver([&](std::string_view key, int64_t value, bool committed) {
        std::lock_guard lock(m);
        seen.push_back(fmt::format("{} {}={}", committed ? "save" : "saving", key, value));
    });
    store.SaveInt("a", 1);
    db->WaitForCommits();
    store.SaveInt("b", 2);
    db->WaitForCommits();
    std::lock_guard lock(m);
    EXPECT_EQ(seen, (std::vector<std::string>{"saving a=1", "save a=1", "saving b=2", "save b=2"}));
}

TEST_F(SaveTest, ChangesMadeWhileTheWriterIsBusyNeverWaitAndMergeIntoOneTransaction)
{
    // The writer is held inside its first write (as by a disk that stalls) while the game saves far more
    // changes than any queue would hold: none of them may wait, and the next transaction carries the latest
    // value of each key, in the order the keys first changed.
#if !FP_SAVE_WRITER_THREAD
    GTEST_SKIP() << "without a writer thread the writer's turn runs on the game thread at the end of a frame";
#endif
    auto db = Open();
    SaveStore store(db);
    std::mutex m;
    std::condition_variable cv;
    bool writerHeld = false;
    bool release = false;
    std::vector<std::string> seen;
    store.SetWriteObserver([&](std::string_view key, int64_t value, bool committed) {
        std::unique_lock lock(m);
        seen.push_back(fmt::format("{} {}={}", committed ? "save" : "saving", key, value));
        if (key == "first" && !committed) {
            writerHeld = true;
            cv.notify_all();
            cv.wait(lock, [&] { return release; });
        }
    });
    store.SaveInt("first", 1);
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return writerHeld; }));
    }
    // A guard, not a measurement: if a save waited for the held writer, this lets it go after 10 s.
    std::atomic<bool> savesDone{false};
    std::atomic<bool> hadToRelease{false};
    std::thread guard([&] {
        for (int i = 0; i < 1000 && !savesDone.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::lock_guard lock(m);
        hadToRelease = !savesDone.load();
        release = true;
        cv.notify_all();
    });
    for (int i = 1; i <= 5000; ++i) {
        store.SaveInt("CurrMoney", i);
        store.SaveInt("CurrExperience", -i);
        if (i == 2500)
            store.DeleteKey("first");
    }
    store.SaveInt("first", 7);
    savesDone = true;
    guard.join();
    EXPECT_FALSE(hadToRelease) << "a save waited for the writer";
    db->WaitForCommits();
    {
        std::lock_guard lock(m);
        EXPECT_EQ(seen, (std::vector<std::string>{"saving first=1", "save first=1", "saving CurrMoney=5000",
                                                  "saving CurrExperience=-5000", "saving first=7",
                                                  "save CurrMoney=5000", "save CurrExperience=-5000",
                                                  "save first=7"}));
    }
    store.SetWriteObserver({});
    db.reset();
    SaveStore reopened(Open());
    EXPECT_EQ(reopened.LoadInt("CurrMoney", 0), 5000);
    EXPECT_EQ(reopened.LoadInt("CurrExperience", 0), -5000);
    EXPECT_EQ(reopened.LoadInt("first", 0), 7);
}

TEST_F(SaveTest, AFileAnotherProgramLocksHoldsNothingUpAndIsWrittenOnceItIsFree)
{
    // Another program keeps a write transaction open on save.db. Neither the saves nor the waits of the
    // game hang on it, the writer tries again on a back-off rather than once per change, and what it kept
    // reaches the file once the lock is gone. Ending while it is still locked gives up after about a second
    // and says how many keys stay unsaved; the file keeps the values it had.
    struct Case {
        const char* name;
        bool releaseBeforeEnd;
    };
    for (const Case c : {Case{"released while playing", true}, Case{"still locked at the end", false}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        {
            SaveStore(Open()).SaveInt("CurrLevelLocation", 5);
        }
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(DbPath().c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO settings VALUES ('other', 1)", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);

        auto db = Open();
        auto store = std::make_unique<SaveStore>(db);
        std::atomic<int> tries{0};
        store->SetWriteObserver([&](std::string_view key, int64_t, bool committed) {
            if (key == "CurrLevelLocation" && !committed)
                ++tries;
        });
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 2000; ++i) {
            store->SaveInt("CurrLevelLocation", 6 + i);
            store->SaveInt("CurrMoney", i);
            if (i % 100 == 0)
                db->WaitForCommits(); // returns once the change was tried, whether it was written or kept
        }
        store->RequestSync();
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        db->WaitForCommits();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << "a guard only";
        EXPECT_TRUE(store->LastWriteFailed());
        EXPECT_GE(tries.load(), 2);
        EXPECT_LE(tries.load(), 12) << "tries on a back-off, not per change";
        EXPECT_EQ(store->LoadInt("CurrLevelLocation", 0), 2005);

        if (c.releaseBeforeEnd) {
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            EXPECT_TRUE(store->Sync());
            EXPECT_FALSE(store->LastWriteFailed());
        }
        std::vector<std::string> errors;
        engine.logger.SetCapture([&](LogLevel level, std::string_view text) {
            if (level >= LogLevel::Error)
                errors.emplace_back(text);
        });
        store.reset();
        const auto endStart = std::chrono::steady_clock::now();
        db.reset(); // the end of the saves: writes what waits, or gives up
        const auto endTook = std::chrono::steady_clock::now() - endStart;
        engine.logger.SetCapture({});
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);

        SaveStore reopened(Open());
        if (c.releaseBeforeEnd) {
            EXPECT_TRUE(errors.empty()) << errors.front();
            EXPECT_EQ(reopened.LoadInt("CurrLevelLocation", 0), 2005);
            EXPECT_EQ(reopened.LoadInt("CurrMoney", -1), 1999);
        } else {
            EXPECT_LT(endTook, std::chrono::seconds(5)) << "a guard: the end waits about a second";
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find("2 changed key(s)"), std::string::npos) << errors[0];
            EXPECT_NE(errors[0].find("intact"), std::string::npos) << errors[0];
            EXPECT_EQ(reopened.LoadInt("CurrLevelLocation", 0), 5) << "the file keeps what it had";
            EXPECT_FALSE(reopened.HasKey("CurrMoney"));
        }
    }
}

TEST_F(SaveTest, TheWriteAheadLogStaysSmall)
{
    // Thousands of separate commits, as a long session makes, and no sync: the log is checkpointed and cut
    // back as it goes, so it never takes more than a little of a small disk.
    auto db = Open();
    SaveStore store(db);
    uintmax_t largest = 0;
    for (int i = 0; i < 3000; ++i) {
        store.SaveInt(fmt::format("Card_W:{}", i % 40), i);
        db->WaitForCommits();
        if (i % 50 == 0 && fs::exists(DbPath() + "-wal"))
            largest = std::max(largest, fs::file_size(DbPath() + "-wal"));
    }
    EXPECT_LE(largest, 256u * 1024u) << "the write-ahead log grew to " << largest << " bytes";
}

TEST(SaveServices, FrontDoorsReachTheEnginesStoreAndEngineExitSavesEverything)
{
    // This test starts and ends two engines itself, so it runs without the fixture and has to make
    // and remove its own directory.
    std::string pattern = (fs::temp_directory_path() / "fp-save-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string dir = pattern;
    {
        EngineConfig config;
        config.logToStderr = false;
        Engine engine(config);
        SaveOpenResult r = InstallSaveServices(engine, dir);
        ASSERT_EQ(r.status, SaveOpenStatus::Opened) << r.error;
        for (int i = 0; i <= 500; ++i)
            Saves::SaveInt("CurrExperience", i);
        StoredSettings::SetString("lastLevelStarted", "Level 3");
        EXPECT_EQ(Saves::LoadInt("CurrExperience"), 500);
        EXPECT_TRUE(StoredSettings::HasKey("lastLevelStarted"));

        // A failure the writer meets between frames reaches the log through the frame hook.
        r.database->InjectWriteFailures(true);
        const int before = engine.logger.CountAtLeast(LogLevel::Warning);
        Saves::SaveInt("CurrLevelChests", 4);
        engine.Frame(1.0f / 60.0f);            // the frame's end wakes the writer
        while (r.database->PendingCount() > 0) // wait without polling the reports ourselves
            std::this_thread::yield();
        // The queue is empty, so the writer has already met the failure, yet nothing is logged:
        // the report waits for the next frame.
        EXPECT_EQ(engine.logger.CountAtLeast(LogLevel::Warning), before);
        engine.Frame(1.0f / 60.0f);
        EXPECT_EQ(engine.logger.CountAtLeast(LogLevel::Warning), before + 1);
        // CurrLevelChests was set while writes failed. It goes out with a later change, and the
        // second engine checks that its 4 arrived.
        r.database->InjectWriteFailures(false);

        // Losing focus syncs: the write-ahead log is emptied into the database file.
        Saves::SaveInt("CurrWeapon", 2);
        engine.Frame(1.0f / 60.0f);
        r.database->WaitForCommits();
        // The commit has to sit in the log first; otherwise the empty log checked after the focus
        // change would prove nothing.
        ASSERT_GT(fs::file_size(dir + "/save.db-wal"), 0u);
        engine.SetFocus(false);
        engine.Frame(1.0f / 60.0f);
        r.database->WaitForCommits();
        EXPECT_EQ(fs::file_size(dir + "/save.db-wal"), 0u);
    } // the engine's end drains the queue and syncs
    {
        EngineConfig config;
        config.logToStderr = false;
        Engine engine(config);
        // The result is tested as a bool here; the default -1 in the reads below tells a lost
        // number from a stored one.
        ASSERT_TRUE(InstallSaveServices(engine, dir));
        EXPECT_EQ(Saves::LoadInt("CurrExperience", -1), 500);
        EXPECT_EQ(Saves::LoadInt("CurrLevelChests", -1), 4);
        EXPECT_EQ(Saves::LoadInt("CurrWeapon", -1), 2);
        EXPECT_EQ(StoredSettings::GetString("lastLevelStarted"), "Level 3");
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
