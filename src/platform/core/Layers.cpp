/*
 * Keeps one shared table of 32 names and answers lookups by name with a linear scan, by index
 * directly. Masks are built through the name lookup, so a layer must be named before a mask can
 * include it. An empty string marks an unnamed layer.
 */
#include "platform/core/Layers.h"

#include "platform/core/Log.h"

namespace platform {

namespace {
std::array<std::string, 32>& Names()
{
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n{};
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
} // namespace

bool Layers::SetName(int index, std::string_view name)
{
    if (index < 0 || index >= 32)
        return false;
    // A name may sit on one layer only, though giving a layer its own name again succeeds. An
    // empty name is not found here, so it clears the layer.
    int existing = NameToLayer(name);
    if (existing >= 0 && existing != index)
        return false;
    Names()[static_cast<size_t>(index)] = name;
    return true;
}

int Layers::NameToLayer(std::string_view name)
{
    if (name.empty())
        return -1;
    const auto& n = Names();
    for (size_t i = 0; i < n.size(); ++i)
        if (n[i] == name)
            return static_cast<int>(i);
    return -1;
}

const std::string& Layers::LayerToName(int index)
{
    static const std::string empty;
    if (index < 0 || index >= 32)
        return empty;
    return Names()[static_cast<size_t>(index)];
}

void Layers::AddToMask(LayerMask& m, std::string_view name)
{
    int l = NameToLayer(name);
    if (l < 0) {
        Log::Warning("layer mask: no layer named '{}'", name);
        return;
    }
    // Layer 5 sets bit 5, so a mask of 0 becomes 32.
    m |= 1u << l;
}

void Layers::Reset()
{
    auto& n = Names();
    n.fill(std::string());
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
}

} // namespace platform
