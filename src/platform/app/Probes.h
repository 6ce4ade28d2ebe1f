#pragma once
// Probes: named read-outs of the running game as JSON text, for tools and tests that look at a build from
// outside (the browser tests ask through the page: Module.ccall('fp_probe', ...)). The game registers its
// own ("player", "state"); the browser build answers "buttons" itself.
//
//   platform::SetProbe("state", [] { return fmt::format("{{\"level\":{}}}", level); });

#include <functional>
#include <string>
#include <string_view>

namespace platform {

/// Registers (or replaces) the probe `name`; an empty `read` removes it.
void SetProbe(std::string name, std::function<std::string()> read);
/// The probe's JSON text, or "null" when there is no probe of that name.
std::string ReadProbe(std::string_view name);

} // namespace platform
