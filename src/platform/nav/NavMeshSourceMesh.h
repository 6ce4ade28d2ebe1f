#pragma once
// Triangles of navigation geometry in their object's space (ramps, uneven ground). A NavMeshSurface above
// it in the hierarchy reads it when it bakes.

#include "platform/core/Component.h"
#include "platform/math/Math.h"

#include <cstdint>
#include <vector>

namespace platform {

class NavMeshSourceMesh final : public Component {
public:
    std::vector<Vector3> vertices; ///< [Units: m] object space
    /// Three per triangle, clockwise seen from the front as in render meshes: the front normal is
    /// cross(b - a, c - a). A triangle whose front faces up within the surface's slope is floor.
    std::vector<uint32_t> indices;
    /// True: floor-like triangles are walked on. False: the triangles are solid and block what they cover.
    bool walkable = true;
};

} // namespace platform
