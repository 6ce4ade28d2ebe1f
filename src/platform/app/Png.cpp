#include "platform/app/Png.h"

#include <stb_image_write.h>

namespace platform {

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error, int effort)
{
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4u) {
        error = "no image to write (" + std::to_string(width) + "x" + std::to_string(height) + ", " +
                std::to_string(rgba.size()) + " bytes)";
        return false;
    }
    // One setting for the whole library: set for this file and put back (the game writes on one thread).
    const int saved = stbi_write_png_compression_level;
    stbi_write_png_compression_level = effort < 1 ? 1 : (effort > 9 ? 9 : effort);
    const int written = stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4);
    stbi_write_png_compression_level = saved;
    if (!written) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace platform
