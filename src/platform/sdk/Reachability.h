#pragma once
// Network reachability as a phone reports it. The stored setting "net_reachable" decides when present
// (1: reachable over the local network, 0: not reachable), so tests and offline play can pin it; otherwise
// the engine's NetworkMonitor answers (the device read once a frame, or what a replay plays back), and with
// no monitor installed, whether any network interface other than loopback is up and running.

#include <string_view>

namespace platform {

enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

struct Reachability {
    static constexpr std::string_view KEY_SETTING = "net_reachable";

    /// The setting when present, else the running engine's NetworkMonitor, else the interfaces (looked up on
    /// each call; cheap, a few syscalls).
    static NetworkReachability Current();
    /// Whether a non-loopback interface is up and running (in the browser: navigator.onLine). The device's
    /// answer, as NetworkMonitor's source.
    static bool AnyInterfaceUp();
};

} // namespace platform
