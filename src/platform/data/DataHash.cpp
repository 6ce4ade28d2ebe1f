/*
 * Gathers the relative paths of the regular files under a folder, sorts them, then runs each path
 * and its bytes through one shared 64-bit state. Sorting comes first because directory iteration
 * has no fixed order, and the state depends on the order of its input.
 */
#include "platform/data/DataHash.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace platform {

namespace {
constexpr uint64_t kOffset = 14695981039346656037ull;
constexpr uint64_t kPrime = 1099511628211ull;

void Mix(uint64_t& h, const char* data, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= kPrime;
    }
}
} // namespace

std::string HashDataDirectory(const std::string& dir)
{
    namespace fs = std::filesystem;
    // A missing folder sets ec instead of throwing, so the walk below ends at once with an empty
    // list.
    std::error_code ec;
    std::vector<std::string> files;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec))
            files.push_back(fs::relative(it->path(), dir, ec).generic_string());
    std::sort(files.begin(), files.end());
    uint64_t h = kOffset;
    if (files.empty())
        h = 0;
    std::vector<char> buf(1 << 16);
    for (const std::string& name : files) {
        Mix(h, name.c_str(), name.size() + 1); // the terminator keeps "ab"+"c" apart from "a"+"bc"
        std::ifstream in(fs::path(dir) / name, std::ios::binary);
        // The last read usually comes up short and fails the stream, but gcount still reports its
        // bytes, so they are mixed in before the loop ends.
        while (in) {
            in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
            Mix(h, buf.data(), static_cast<size_t>(in.gcount()));
        }
        Mix(h, "\0", 1);
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

} // namespace platform
