#include "platform/audio/Limiter.h"

#include "platform/core/Assert.h"
#include "platform/math/PortableMath.h"

#include <algorithm>
#include <cmath>

namespace platform {

Limiter::Limiter(const Def& def)
    : _ceiling(def.ceiling),
      _release(pmath::Exp(-1.0f / (def.releaseSeconds * static_cast<float>(def.sampleRate)))),
      _lookAhead(std::max(1, static_cast<int>(std::lround(def.lookAheadSeconds * def.sampleRate))))
{
    FP_ASSERT(def.ceiling > 0.0f && def.ceiling <= 1.0f, "a limiter's ceiling lies in (0, 1]");
    FP_ASSERT(def.sampleRate > 0 && def.releaseSeconds > 0.0f, "a limiter needs a rate and a release");
    const size_t window = static_cast<size_t>(_lookAhead) + 1;
    _delay.assign(static_cast<size_t>(_lookAhead) * 2, 0.0f);
    _need.assign(window, 1.0f);
    _held.assign(window, 1.0f);
    _heldSum = static_cast<double>(window);
}

void Limiter::Process(float* samples, size_t frames)
{
    const size_t window = _need.size();
    for (size_t f = 0; f < frames; ++f) {
        float* frame = samples + 2 * f;
        // The window holds this frame and the look-ahead frames before it; the oldest of them goes out.
        const size_t slot = _windowPos;
        const size_t out = _delayPos;
        const float peak = std::max(std::fabs(frame[0]), std::fabs(frame[1]));
        _need[slot] = peak > _ceiling ? _ceiling / peak : 1.0f;
        // The least gain any frame of the window needs, the frame about to go out among them.
        const float least = *std::min_element(_need.begin(), _need.end());
        // Down at once, back up slowly; never above what the window needs.
        _released = least < _released ? least : least + (_released - least) * _release;
        _heldSum += static_cast<double>(_released) - static_cast<double>(_held[slot]);
        _held[slot] = _released;
        // Averaged over the window: each averaged gain is at most what the outgoing frame needs, so the
        // smooth gain is too, and it starts falling a whole window before the peak.
        const float gain = static_cast<float>(_heldSum / static_cast<double>(window));
        const float outL = _delay[2 * out] * gain;
        const float outR = _delay[2 * out + 1] * gain;
        _delay[2 * out] = frame[0];
        _delay[2 * out + 1] = frame[1];
        // The clamp only catches the rounding of the running sum.
        frame[0] = std::clamp(outL, -_ceiling, _ceiling);
        frame[1] = std::clamp(outR, -_ceiling, _ceiling);
        _lastGain = gain;
        _windowPos = (_windowPos + 1) % window;
        _delayPos = (_delayPos + 1) % static_cast<size_t>(_lookAhead);
    }
}

} // namespace platform
