/*
 * Reduces several possible answers about the network to two enum values, local area or not
 * reachable; the carrier value is never returned here. The interface scan keeps no state, so each
 * call that falls through to it asks the system again.
 */
#include "platform/sdk/Reachability.h"

#include "platform/core/Engine.h"
#include "platform/save/Settings.h"
#include "platform/sdk/NetworkMonitor.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#elif defined(__unix__) || defined(__APPLE__)
#include <ifaddrs.h>
#include <net/if.h>
#define FP_HAVE_IFADDRS 1
#endif

namespace platform {

bool Reachability::AnyInterfaceUp()
{
#if defined(__EMSCRIPTEN__)
    // The browser knows whether the device has a network; it keeps the interfaces to itself.
    return EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) != 0;
#elif defined(FP_HAVE_IFADDRS)
    ifaddrs* list = nullptr;
    // A failed call counts as no network; there is no list to free then.
    if (getifaddrs(&list) != 0)
        return false;
    bool up = false;
    for (ifaddrs* it = list; it && !up; it = it->ifa_next) {
        const unsigned flags = it->ifa_flags;
        // Loopback is up even on a device with no network, so counting it would hide being
        // offline.
        up = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return up;
#else
    return false;
#endif
}

NetworkReachability Reachability::Current()
{
    Engine* engine = Engine::Current();
    // Without a running engine both service lookups give null and the interfaces decide.
    if (Settings* settings = engine ? engine->GetService<Settings>() : nullptr) {
        if (settings->HasKey(KEY_SETTING))
            return settings->GetInt(KEY_SETTING, 0) != 0 ? NetworkReachability::ReachableViaLocalAreaNetwork
                                                         : NetworkReachability::NotReachable;
    }
    NetworkMonitor* monitor = engine ? engine->GetService<NetworkMonitor>() : nullptr;
    const bool up = monitor ? monitor->IsUp() : AnyInterfaceUp();
    return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

} // namespace platform
