/*
 * Checks that a pixel span is exactly as long as its dimensions call for, then lets
 * stb_image_write encode it as tightly packed rows.
 */
#include "platform/render/Screenshot.h"

#include "platform/core/Log.h"

#include <stb_image_write.h>

#include <algorithm>

namespace platform {

bool WritePng(const std::string& path, int width, int height, std::span<const uint8_t> rgba)
{
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        // Negative sizes become 0 for this message, since casting -1 to size_t would report a huge
        // byte count.
        Log::Warning("render: cannot write {}: {}x{} RGBA needs {} bytes, got {}", path, width, height,
                     static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)) * 4,
                     rgba.size());
        return false;
    }
    if (stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) == 0) {
        Log::Warning("render: cannot write {}", path);
        return false;
    }
    return true;
}

} // namespace platform
