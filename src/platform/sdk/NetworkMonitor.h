#pragma once
// Whether the device has a network, as one input of the run: read from a source (the device's interfaces,
// the browser's navigator.onLine, or a stand-in the command line or a test gives) at most once a frame, so
// that everything asked within a frame hears one answer and a recording can write each change. A replay
// pins the answer to what the recorded run read.

#include "platform/core/Engine.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace platform {

class NetworkMonitor final : public EngineService {
public:
    /// Answers whether the device has a network; asked at most once a frame.
    using Source = std::function<bool()>;

    /// Adds the monitor to `engine`, reading `source` (required). Once per engine.
    static NetworkMonitor& Install(Engine& engine, Source source);
    /// The running engine's monitor, or null.
    static NetworkMonitor* Current();

    NetworkMonitor(Engine& engine, Source source) : _engine(engine), _source(std::move(source)) {}

    /// This frame's answer: the pinned one when there is one, else the source's, read at the first ask of
    /// each frame and kept for the rest of it.
    bool IsUp();
    /// Replaces the source's answer from now on (a replay plays back the recorded run's).
    void Pin(bool up) { _pinned = up; }
    bool IsPinned() const { return _pinned.has_value(); }

private:
    Engine& _engine;
    Source _source;
    std::optional<bool> _pinned;
    bool _read = false;
    int64_t _readFrame = -1; ///< the frame `_read` belongs to; -1: not read yet
};

} // namespace platform
