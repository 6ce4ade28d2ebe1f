#pragma once
// A content hash of a folder of designer data: every regular file under it, in name order, its relative
// path and its bytes, through 64-bit FNV-1a. Replays and simulation results carry it, so a run can tell
// whether it is playing the data it was made with.

#include <string>

namespace platform {

/// 16 hexadecimal digits; "0000000000000000" for a missing or empty folder.
std::string HashDataDirectory(const std::string& dir);

} // namespace platform
