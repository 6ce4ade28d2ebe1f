/*
 * Collects an event's named values in call order and forwards events and flushes to the SDK
 * registered with the running engine. Each forwarding call looks the SDK up again, so one
 * installed later is picked up.
 */
#include "platform/sdk/AnalyticsSdk.h"

namespace platform {

AnalyticsParams& AnalyticsParams::Add(std::string_view name, int32_t value)
{
    _items.push_back({std::string(name), AnalyticsValue(value)});
    return *this;
}

AnalyticsParams& AnalyticsParams::Add(std::string_view name, float value)
{
    _items.push_back({std::string(name), AnalyticsValue(value)});
    return *this;
}

AnalyticsParams& AnalyticsParams::Add(std::string_view name, std::string_view value)
{
    // The in-place form is needed because std::string converts from a string_view only explicitly;
    // it also makes the copy.
    _items.push_back({std::string(name), AnalyticsValue(std::in_place_type<std::string>, value)});
    return *this;
}

AnalyticsParams& AnalyticsParams::AddMissing(std::string_view name)
{
    _items.push_back({std::string(name), AnalyticsValue()});
    return *this;
}

// ---- front door ------------------------------------------------------------------------------------

AnalyticsSdk* Analytics::Current()
{
    Engine* e = Engine::Current();
    AnalyticsSdk* sdk = e ? e->GetService<AnalyticsSdk>() : nullptr;
    if (!sdk) {
        // Once per engine: a test or tool without the SDK would otherwise log every event.
        static const Engine* warnedFor = nullptr;
        // warnedFor starts out null, so without the second test a missing engine would look
        // already reported; with it, calls made while no engine runs warn each time.
        if (warnedFor != e || e == nullptr) {
            warnedFor = e;
            Log::Warning("analytics: no analytics SDK is installed; events are dropped");
        }
    }
    return sdk;
}

void Analytics::ReportEvent(std::string_view eventName, const AnalyticsParams& params)
{
    if (AnalyticsSdk* sdk = Current())
        sdk->ReportEvent(eventName, params);
}

void Analytics::Flush()
{
    if (AnalyticsSdk* sdk = Current())
        sdk->Flush();
}

} // namespace platform
