#pragma once
// The look-ahead peak limiter on the final mix: every sound is summed in floating point without a ceiling,
// then this pulls the loud moments down so that no sample reaches the ceiling, the quiet ones untouched.
//
//   Limiter limiter;                       // 0.95 ceiling, 1.5 ms look-ahead, 80 ms release
//   limiter.Process(stereo, frames);       // in place, interleaved left/right

#include <cstddef>
#include <vector>

namespace platform {

/// A stereo peak limiter with look-ahead. The gain for each frame is the smallest that the frames in the
/// look-ahead window need, released slowly and smoothed over the window, so it comes down before a peak
/// arrives and every output sample stays at or below `ceiling`. The output is the input delayed by the
/// look-ahead. Allocates only when made; Process never touches the heap.
class Limiter {
public:
    struct Def {
        float ceiling = 0.95f;  ///< [Limit: 0..1] [Units: full scale] no output sample goes above it
        int sampleRate = 44100; ///< [Limit: > 0] [Units: Hz]
        float lookAheadSeconds = 0.0015f; ///< [Limit: > 0] [Units: s] how early the gain starts to fall
        float releaseSeconds = 0.08f;     ///< [Limit: > 0] [Units: s] time constant of the gain's return
    };

    Limiter() : Limiter(Def{}) {}
    explicit Limiter(const Def& def);

    /// Limits `frames` interleaved stereo frames of `samples` in place (2 * frames floats).
    void Process(float* samples, size_t frames);
    /// The gain applied to the last frame written (1: untouched).
    float Gain() const { return _lastGain; }
    /// [Units: frames] how far the output lags the input.
    int Latency() const { return _lookAhead; }
    float Ceiling() const { return _ceiling; }

private:
    float _ceiling;
    float _release;            ///< per-frame factor of the gain's return toward 1
    int _lookAhead;            ///< [Units: frames] the delay; a gain is taken over this many frames + 1
    std::vector<float> _delay; ///< interleaved frames waiting to go out, a ring of `_lookAhead`
    std::vector<float> _need;  ///< the gain each frame of the window needs, a ring of `_lookAhead` + 1
    std::vector<float> _held;  ///< the released gains being averaged, the same ring
    double _heldSum;           ///< sum of `_held`
    float _released = 1.0f;
    float _lastGain = 1.0f;
    size_t _windowPos = 0;
    size_t _delayPos = 0;
};

} // namespace platform
