#pragma once
// Writes screenshots: RGBA8 pixels, top row first, to a PNG file.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

/// Writes `rgba` (width * height * 4 bytes, top row first) to `path` as a PNG. False with a sentence in
/// `error` when the size is wrong or the file cannot be written. `effort` [Limit: 1..9] is the deflate
/// search effort: 8 makes the smallest files, lower writes faster (stb takes 5 for anything below); 1 also
/// filters every row one way instead of choosing among five per row.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error, int effort = 8);

} // namespace platform
