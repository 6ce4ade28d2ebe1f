#pragma once
// A box of navigation geometry in its object's space: the road to walk on, or an obstacle to carve out of
// it. A NavMeshSurface above it in the hierarchy reads it when it bakes; moving it later changes nothing
// until the next bake.

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace platform {

class NavMeshSourceBox final : public Component {
public:
    Vector3 center{0.0f}; ///< [Units: m] box centre in the object's space
    Vector3 size{1.0f};   ///< [Units: m] full lengths in the object's space (scaled by the transform)
    /// True: its upward faces are walked on (a road). False: its footprint, from one agent height below
    /// it to its top, is taken out of the walkable area (a wall, a crate, a shut door).
    bool walkable = true;
};

} // namespace platform
