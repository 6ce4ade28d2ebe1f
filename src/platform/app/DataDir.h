#pragma once
// Where saves, logs and analytics go: --data-dir, else $XDG_DATA_HOME/flushpoint, else
// ~/.local/share/flushpoint. All file access to it goes through these paths, and one game at a time uses a
// directory (DataDirLock).

#include <string>

namespace platform {

/// The default data directory of this user.
std::string DefaultDataDir();
/// Creates `dir` (and its parents) and checks that a file can be written in it. On failure returns false
/// and sets `error` to a sentence for the player.
bool PrepareDataDir(const std::string& dir, std::string& error);
/// `dir`/`name`.
std::string DataPath(const std::string& dir, const std::string& name);

/// An exclusive hold on a data directory for as long as the object lives. Two games on one directory would
/// each keep their own copy of the saves, and the last to write would roll the other's progress back. The
/// hold is an advisory lock on `<dir>/flushpoint.lock` that the kernel releases when the process ends in any
/// way, so a killed game never blocks the next one. The browser build has no such lock: its page holds a
/// Web Lock on the storage instead, and TryLock always succeeds there.
class DataDirLock {
public:
    DataDirLock() = default;
    ~DataDirLock(); ///< Unlock()
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    /// Creates `dir` if needed and takes the lock. False, with `error` a sentence for the player naming the
    /// directory (and the process holding it when known), when another game holds it or the lock file
    /// cannot be made; nothing in the directory is changed then.
    [[nodiscard]] bool TryLock(const std::string& dir, std::string& error);
    /// Releases the lock (nothing when none is held).
    void Unlock();
    bool IsHeld() const { return _fd >= 0; }

    static constexpr const char* kFileName = "flushpoint.lock"; ///< in the data directory

private:
    int _fd = -1;
};

} // namespace platform
