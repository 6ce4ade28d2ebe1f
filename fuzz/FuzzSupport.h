#pragma once
// Shared by the fuzz targets (libFuzzer): quiet logging, and the rule every data loader must keep for any
// input whatsoever: it returns, without crashing or hanging, either success or failure with a message
// that names the file and the field.

#include "platform/core/Log.h"
#include "platform/data/DataReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzzsupport {

inline void Quiet()
{
    platform::Log::Current().SetLevel(platform::LogLevel::Off);
}

/// Runs `load(reader) -> bool` on the input as the JSON file `displayName`; aborts (a finding) when the
/// loader fails without a message or reports success while the reader holds an error.
template <class Load> int CheckLoader(const uint8_t* data, size_t size, const char* displayName, Load&& load)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::DataReader reader = platform::DataReader::FromText(text, displayName);
    if (!reader.Ok()) {
        if (reader.Error().find(displayName) == std::string::npos) {
            std::fprintf(stderr, "a parse error does not name the file: %s\n", reader.Error().c_str());
            std::abort();
        }
        return 0;
    }
    const bool ok = load(reader);
    if (ok != reader.Ok()) {
        std::fprintf(stderr, "the loader said %s but the reader holds \"%s\"\n", ok ? "ok" : "failed",
                     reader.Error().c_str());
        std::abort();
    }
    if (!ok && reader.Error().find(displayName) == std::string::npos) {
        std::fprintf(stderr, "a load error does not name the file: %s\n", reader.Error().c_str());
        std::abort();
    }
    return 0;
}

} // namespace fuzzsupport

#define FP_FUZZ_QUIET_INIT                                                                                   \
    extern "C" int LLVMFuzzerInitialize(int*, char***)                                                       \
    {                                                                                                        \
        fuzzsupport::Quiet();                                                                                \
        return 0;                                                                                            \
    }
