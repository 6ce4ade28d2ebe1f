#pragma once
// Network reachability as a phone reports it. The stored setting "net_reachable" decides when present
// (1: reachable over the local network, 0: not reachable), so tests and offline play can pin it; otherwise
// the answer is whether any network interface other than loopback is up and running.

#include <string_view>

namespace platform {

enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

struct Reachability {
    static constexpr std::string_view KEY_SETTING = "net_reachable";

    /// The setting when present, else the interfaces (looked up on each call; cheap, a few syscalls).
    static NetworkReachability Current();
    /// Whether a non-loopback interface is up and running.
    static bool AnyInterfaceUp();
};

} // namespace platform
