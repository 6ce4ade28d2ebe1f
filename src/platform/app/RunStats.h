#pragma once
// Internal to platform/app: what --stats gathers over a run (each frame's time and draw calls) and the
// short report printed on standard output at exit. Gathering never touches the engine, so a run with
// --stats plays exactly as one without.

#include "platform/core/Engine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

/// The figures of one run, one entry per frame.
class RunStats final : public EngineService {
public:
    RunStats();
    /// Records one frame: `frameMs` [Units: ms] the time the engine frame took (render included, not the
    /// wait for the display or the frame cap); `drawCalls` its GL draw calls (0 without a renderer).
    void AddFrame(double frameMs, int drawCalls);
    int64_t FrameCount() const { return static_cast<int64_t>(_frameMs.size()); }

    /// The report block, several lines each ending in a newline: frames, frame time p50/p95/p99/max,
    /// draw calls per frame (median, max) and `peakMemoryKib` (peak resident memory; < 0: unknown).
    std::string Report(int64_t peakMemoryKib) const;

private:
    std::vector<float> _frameMs;
    std::vector<int> _drawCalls;
};

/// The nearest-rank percentile `p` [Limit: 0..100] of `values` (sorted in place); 0 when empty.
double Percentile(std::vector<float>& values, double p);

/// [Units: KiB] the process's peak resident memory (the browser build: the wasm heap, which only grows);
/// -1 where it cannot be read.
int64_t PeakMemoryKib();

} // namespace platform
