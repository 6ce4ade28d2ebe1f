// save.db: whatever bytes lie in the file, opening it either reads it or sets it aside and starts fresh;
// an opened store answers reads, takes a write and closes, and never crashes or hangs.
#include "platform/core/Log.h"
#include "platform/save/SaveDatabase.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Writes the input to disk as save.db, opens its directory as a save store and exercises what
// comes back. The directory name is set once at start-up, and each run wipes and refills the
// directory before opening it. An Opened or Recovered result must bring a database that takes a
// write; any other status must carry an error text.
std::string g_dir;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    platform::Log::Current().SetLevel(platform::LogLevel::Off);
    // The process id in the name keeps fuzzers running side by side out of each other's
    // directories.
    g_dir = (fs::temp_directory_path() / ("fp-fuzz-save-" + std::to_string(getpid()))).string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::error_code ec;
    fs::remove_all(g_dir, ec);
    fs::create_directories(g_dir);
    {
        // The inner scope closes the stream, which flushes the bytes to the file before Open reads
        // it.
        std::ofstream out(g_dir + "/save.db", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    platform::SaveOpenResult result = platform::SaveDatabase::Open(g_dir);
    if (result.status == platform::SaveOpenStatus::Opened ||
        result.status == platform::SaveOpenStatus::Recovered) {
        if (!result.database) {
            std::fprintf(stderr, "opened without a database\n");
            std::abort();
        }
        platform::SaveDatabase& db = *result.database;
        std::vector<platform::SaveEntryView> entries;
        db.GetEntries(platform::SaveTable::SaveStore, entries);
        db.GetEntries(platform::SaveTable::Settings, entries);
        for (const platform::SaveEntryView& e : entries)
            (void)db.GetText(platform::SaveTable::Settings, std::string(e.key), "");
        (void)db.GetInt(platform::SaveTable::SaveStore, "CurrLevelLocation", 0);
        db.SetInt(platform::SaveTable::SaveStore, "CurrLevelLocation", 1);
        if (!db.Sync()) {
            std::fprintf(stderr, "a store that opened cannot be written\n");
            std::abort();
        }
    } else if (result.error.empty()) {
        std::fprintf(stderr, "a failed open says nothing\n");
        std::abort();
    }
    // The database is closed before its directory is deleted.
    result.database.reset();
    fs::remove_all(g_dir, ec);
    return 0;
}
