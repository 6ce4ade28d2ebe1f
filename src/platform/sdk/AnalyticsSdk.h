#pragma once
// The analytics SDK the game reports to: an event name with an ordered list of named values, and a flush
// that sends what is buffered. The engine owns one as a service (LocalAnalyticsSdk.h is the local
// implementation); game code reaches it through the front door Analytics. Nothing here reads game state.
//
//   AnalyticsParams p;
//   p.Add("level", 3);
//   Analytics::ReportEvent("level_up", p);

#include "platform/core/Engine.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

/// One parameter's value: missing (std::monostate), a 32-bit integer, a float or a string.
using AnalyticsValue = std::variant<std::monostate, int32_t, float, std::string>;

/// One named value of an event.
struct AnalyticsParam {
    std::string name;
    AnalyticsValue value;
};

/// The parameters of one event, kept in the order they were added (names are not de-duplicated).
class AnalyticsParams {
public:
    AnalyticsParams& Add(std::string_view name, int32_t value);          ///< an integer
    AnalyticsParams& Add(std::string_view name, float value);            ///< a float
    AnalyticsParams& Add(std::string_view name, std::string_view value); ///< a string (copied)
    AnalyticsParams& AddMissing(std::string_view name);                  ///< a name without a value

    std::size_t size() const { return _items.size(); }
    bool empty() const { return _items.empty(); }
    const AnalyticsParam& operator[](std::size_t i) const { return _items[i]; }
    auto begin() const { return _items.begin(); }
    auto end() const { return _items.end(); }
    void Clear() { _items.clear(); }
    void Reserve(std::size_t n) { _items.reserve(n); }

private:
    std::vector<AnalyticsParam> _items;
};

/// The analytics SDK as the game sees it. Main thread only.
class AnalyticsSdk : public EngineService {
public:
    /// Records one event named `eventName` with `params` in their order; it may stay buffered until Flush.
    virtual void ReportEvent(std::string_view eventName, const AnalyticsParams& params) = 0;
    /// Sends (for the local SDK: writes and syncs) every buffered event now.
    virtual void Flush() = 0;
};

/// Static front door to the running engine's analytics SDK. Without one installed, events are dropped with
/// one warning per engine (the SDK is the app's to install, and a game without it still plays).
struct Analytics {
    static void ReportEvent(std::string_view eventName, const AnalyticsParams& params);
    static void Flush();
    /// The running engine's SDK, or null.
    static AnalyticsSdk* Current();
};

} // namespace platform
