#pragma once
// Writing frames to image files: `--screenshot` and test artefacts.

#include <cstdint>
#include <span>
#include <string>

namespace platform {

/// Writes an RGBA8 image (`width` x `height`, top row first, as Renderer::ReadPixels gives it) to a PNG
/// file at `path`; false (and a warning in the log) when the size does not match or the file cannot be
/// written.
bool WritePng(const std::string& path, int width, int height, std::span<const uint8_t> rgba);

} // namespace platform
