#include "platform/app/RunStats.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#if !defined(__EMSCRIPTEN__)
#include <sys/resource.h>
#endif

namespace platform {

RunStats::RunStats()
{
    // An hour at 60 frames a second before the lists grow: recording stays off the frame's heap.
    _frameMs.reserve(216000);
    _drawCalls.reserve(216000);
}

void RunStats::AddFrame(double frameMs, int drawCalls)
{
    _frameMs.push_back(static_cast<float>(frameMs));
    _drawCalls.push_back(drawCalls);
}

double Percentile(std::vector<float>& values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    // Nearest rank: the smallest value with at least p % of the values at or below it.
    const double rank = std::ceil(p / 100.0 * static_cast<double>(values.size()));
    const size_t i = rank < 1.0 ? 0 : std::min(values.size() - 1, static_cast<size_t>(rank) - 1);
    return values[i];
}

std::string RunStats::Report(int64_t peakMemoryKib) const
{
    std::vector<float> times = _frameMs;
    std::vector<float> draws(_drawCalls.begin(), _drawCalls.end());
    std::string out = fmt::format("stats: {} frames\n", _frameMs.size());
    out += fmt::format("  frame time ms: p50 {:.2f}  p95 {:.2f}  p99 {:.2f}  max {:.2f}\n",
                       Percentile(times, 50), Percentile(times, 95), Percentile(times, 99),
                       Percentile(times, 100));
    out += fmt::format("  draw calls per frame: median {:.0f}  max {:.0f}\n", Percentile(draws, 50),
                       Percentile(draws, 100));
    if (peakMemoryKib >= 0)
        out += fmt::format("  peak memory: {:.1f} MiB\n", static_cast<double>(peakMemoryKib) / 1024.0);
    else
        out += "  peak memory: unknown\n";
    return out;
}

int64_t PeakMemoryKib()
{
#if defined(__EMSCRIPTEN__)
    return static_cast<int64_t>(__builtin_wasm_memory_size(0)) * 64; // 64 KiB pages
#else
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return -1;
    return static_cast<int64_t>(usage.ru_maxrss); // KiB on Linux
#endif
}

} // namespace platform
