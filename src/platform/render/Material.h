#pragma once
// How a surface is drawn: its colour, whether the light touches it and how it blends. Materials are shared:
// many renderers point at one, and a change to it shows on all of them at the next frame.

#include "platform/math/Math.h"

#include <memory>

namespace platform {

enum class BlendMode {
    Opaque,      ///< writes depth; drawn first
    Transparent, ///< alpha blended, drawn back to front after the opaque world, no depth writes
    Additive     ///< adds its colour (times alpha) to what lies behind: flashes, sparks, glows
};

struct Material {
    Vector4 color{1.0f}; ///< RGBA in [0, 1]; multiplies the mesh's vertex colours
    bool lit = true;     ///< false: the colour as is (fog still applies)
    BlendMode blend = BlendMode::Opaque;
    bool doubleSided = false; ///< draws back faces too (thin planes, leaves, flags)
    bool fog = true;          ///< false: distance fog leaves it alone (markers, effects)

    /// A shared material of one colour.
    static std::shared_ptr<Material> Create(const Vector4& color, bool lit = true,
                                            BlendMode blend = BlendMode::Opaque);
};

using MaterialPtr = std::shared_ptr<Material>;

} // namespace platform
