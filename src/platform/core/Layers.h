#pragma once
// The 32 physics/render layers by name, and layer masks (one bit per layer).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

using LayerMask = uint32_t;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;

/// The names of the 32 layers. Layer 0 is "Default"; unnamed layers have an empty name.
class Layers {
public:
    /// Names layer `index` (0..31); false when the index is out of range or the name is taken.
    static bool SetName(int index, std::string_view name);
    /// The layer with this name, or -1.
    static int NameToLayer(std::string_view name);
    static const std::string& LayerToName(int index);
    /// The mask of the named layers; unknown names are skipped with a warning.
    template <class... Names> static LayerMask GetMask(Names... names)
    {
        LayerMask m = 0;
        (AddToMask(m, std::string_view(names)), ...);
        return m;
    }
    /// Back to the defaults ("Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI").
    static void Reset();

private:
    static void AddToMask(LayerMask& m, std::string_view name);
};

inline bool MaskContains(LayerMask mask, int layer)
{
    return layer >= 0 && layer < 32 && (mask >> layer) & 1u;
}

} // namespace platform
