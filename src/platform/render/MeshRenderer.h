#pragma once
// Draws a mesh with a material at its object's transform. Static renderers (things that never move: the
// road, walls, building props) are merged into a few big vertex buffers, rebuilt when the static set
// changes; dynamic renderers that share a mesh are drawn instanced. Both are culled one by one against the
// camera's frustum, culling mask and per-layer distances.

#include "platform/core/Component.h"
#include "platform/render/Bounds.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

#include <memory>

namespace platform {

class MeshRenderer final : public Component {
public:
    std::shared_ptr<Mesh> mesh;         ///< null: draws nothing
    std::shared_ptr<Material> material; ///< null: an opaque, lit white
    Vector4 color{1.0f};                ///< per-renderer tint times the material colour (fades, varied skins)
    /// Never moves: merged into the static batches. Moving one anyway works but rebuilds the batches.
    bool isStatic = false;
    /// A soft dark disc on the ground (y = 0) under the object; a BlobShadow component places one on other
    /// Ground heights
    bool castsBlobShadow = false;
    float blobShadowRadius = 0.0f; ///< [Units: m] 0: from the width of the world bounds

    /// The mesh's bounds in world space (zero box at the object without a mesh).
    Bounds worldBounds() const;

    // The renderer's bookkeeping; game code leaves these alone.
    int registryIndex = -1; ///< place in the render world's list, -1 when not listed
    int batchSlot = -1;     ///< entry in the static batches, -1 when drawn on its own
    uint64_t sequence = 0;  ///< order of first enabling, for a stable batch order

private:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace platform
