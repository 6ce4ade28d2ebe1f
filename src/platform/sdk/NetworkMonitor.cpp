/*
 * Holds one cached bool tagged with the frame it was read in; a pinned value is returned before
 * the cache or the source is looked at.
 */
#include "platform/sdk/NetworkMonitor.h"

#include "platform/core/Assert.h"

namespace platform {

NetworkMonitor& NetworkMonitor::Install(Engine& engine, Source source)
{
    FP_ASSERT(engine.GetService<NetworkMonitor>() == nullptr,
              "the network monitor is installed once per engine");
    FP_ASSERT(static_cast<bool>(source), "the network monitor needs a source to read");
    return engine.AddService(std::make_unique<NetworkMonitor>(engine, std::move(source)));
}

NetworkMonitor* NetworkMonitor::Current()
{
    return CurrentService<NetworkMonitor>();
}

bool NetworkMonitor::IsUp()
{
    if (_pinned)
        return *_pinned;
    // _readFrame starts at -1, so the first ask reads the source even at frameCount 0.
    if (_readFrame != _engine.time.frameCount) {
        _read = _source();
        _readFrame = _engine.time.frameCount;
    }
    return _read;
}

} // namespace platform
