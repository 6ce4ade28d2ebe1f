/*
 * Checks that the pixel buffer matches the stated size, then hands it to stb_image_write, so a
 * mismatched buffer is refused before a file is created.
 */
#include "platform/app/Png.h"

#include <stb_image_write.h>

namespace platform {

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error)
{
    // Widening to size_t first keeps the product from overflowing int.
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4u) {
        error = "no image to write (" + std::to_string(width) + "x" + std::to_string(height) + ", " +
                std::to_string(rgba.size()) + " bytes)";
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace platform
