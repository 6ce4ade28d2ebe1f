#include "platform/app/DataDir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {

std::string DefaultDataDir()
{
#if defined(__EMSCRIPTEN__)
    return "/save"; // the page mounts the browser's storage (IndexedDB) there before the game starts
#else
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/flushpoint";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/flushpoint";
    return "./flushpoint-data";
#endif
}

bool PrepareDataDir(const std::string& dir, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        error = "cannot create the data directory " + dir + ": " + ec.message();
        return false;
    }
    std::string probe = DataPath(dir, ".write-test");
    std::FILE* f = std::fopen(probe.c_str(), "w");
    if (!f) {
        error = "the data directory " + dir + " is not writable";
        return false;
    }
    std::fclose(f);
    fs::remove(probe, ec);
    return true;
}

std::string DataPath(const std::string& dir, const std::string& name)
{
    return dir + "/" + name;
}

} // namespace platform
