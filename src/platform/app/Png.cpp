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
    // Settings for the whole library: set for this file and put back (the game writes on one thread). The
    // least effort also filters every row one way (the difference from the pixel on the left) instead of
    // trying all five filters on each row, which costs as much as the deflate itself.
    const int savedLevel = stbi_write_png_compression_level;
    const int savedFilter = stbi_write_force_png_filter;
    stbi_write_png_compression_level = effort < 1 ? 1 : (effort > 9 ? 9 : effort);
    if (effort <= 1)
        stbi_write_force_png_filter = 1;
    const int written = stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4);
    stbi_write_png_compression_level = savedLevel;
    stbi_write_force_png_filter = savedFilter;
    if (!written) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace platform
