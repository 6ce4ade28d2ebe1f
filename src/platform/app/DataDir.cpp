#include "platform/app/DataDir.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#if !defined(__EMSCRIPTEN__)
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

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
    // The error code decides, because create_directories also returns false for a directory that
    // already exists.
    if (ec) {
        error = "cannot create the data directory " + dir + ": " + ec.message();
        return false;
    }
    std::string probe = DataPath(dir, ".write-test");
    // An existing directory may still refuse writes, so a real file is created and removed.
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

// ---- DataDirLock -----------------------------------------------------------------------------------

DataDirLock::~DataDirLock()
{
    Unlock();
}

#if defined(__EMSCRIPTEN__)
bool DataDirLock::TryLock(const std::string&, std::string&)
{
    return true;
}

void DataDirLock::Unlock()
{}
#else
bool DataDirLock::TryLock(const std::string& dir, std::string& error)
{
    Unlock();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = "cannot create the data directory " + dir + ": " + ec.message();
        return false;
    }
    const std::string path = DataPath(dir, kFileName);
    // Close-on-exec: a program the game starts must not inherit the hold and keep the directory locked.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot make the lock file " + path + " of the data directory " + dir + ": " +
                std::strerror(errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        // The holder wrote its process id into the file; read it only to name it.
        char text[32] = {};
        const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
        ::close(fd);
        if (err != EWOULDBLOCK) {
            error = "cannot lock the data directory " + dir + ": " + std::strerror(err);
            return false;
        }
        const long pid = n > 0 ? std::strtol(text, nullptr, 10) : 0;
        error = "the data directory " + dir + " is in use by another game" +
                (pid > 0 ? " (process " + std::to_string(pid) + ")" : std::string()) +
                "; close it first, or give this one another --data-dir";
        return false;
    }
    const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // The process id is only for the message of a second launch; the lock holds without it.
    }
    _fd = fd;
    return true;
}

void DataDirLock::Unlock()
{
    if (_fd < 0)
        return;
    ::close(_fd); // closing the only descriptor of the open file releases the lock
    _fd = -1;
}
#endif

} // namespace platform
