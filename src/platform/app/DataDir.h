#pragma once
// Where saves, logs and analytics go: --data-dir, else $XDG_DATA_HOME/flushpoint, else
// ~/.local/share/flushpoint. All file access to it goes through these paths.

#include <string>

namespace platform {

/// The default data directory of this user.
std::string DefaultDataDir();
/// Creates `dir` (and its parents) and checks that a file can be written in it. On failure returns false
/// and sets `error` to a sentence for the player.
bool PrepareDataDir(const std::string& dir, std::string& error);
/// `dir`/`name`.
std::string DataPath(const std::string& dir, const std::string& name);

} // namespace platform
