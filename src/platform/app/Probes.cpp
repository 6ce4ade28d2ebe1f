/*
 * Keeps named callbacks in one process-wide list; each read runs the matching one afresh.
 */
#include "platform/app/Probes.h"

#include <utility>
#include <vector>

namespace platform {

namespace {
struct Probe {
    std::string name;
    std::function<std::string()> read;
};
std::vector<Probe>& Registry()
{
    static std::vector<Probe> probes;
    return probes;
}
} // namespace

void SetProbe(std::string name, std::function<std::string()> read)
{
    std::vector<Probe>& probes = Registry();
    // Erasing first keeps names unique, even when replacing.
    std::erase_if(probes, [&](const Probe& p) { return p.name == name; });
    if (read)
        probes.push_back({std::move(name), std::move(read)});
}

std::string ReadProbe(std::string_view name)
{
    // A probe runs inside this loop, so it must not call SetProbe, which changes the list.
    for (const Probe& p : Registry())
        if (p.name == name)
            return p.read();
    return "null";
}

} // namespace platform
