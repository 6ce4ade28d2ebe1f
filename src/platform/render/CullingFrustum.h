#pragma once
// What a camera can see, as tests on world-space boxes: the six frustum planes, the culling mask and the
// per-layer culling distances. The renderer builds one per frame; Camera::IsVisible builds one per call.

#include "platform/render/Bounds.h"

#include <array>
#include <cstdint>

namespace platform {

class Camera;

struct CullingFrustum {
    std::array<Vector4, 6> planes{}; ///< (normal, d), inside where dot(normal, p) + d >= 0
    Vector3 cameraPosition{0.0f};
    std::array<float, 32> layerDistanceSq{}; ///< squared per-layer distance; 0: the far plane only
    uint32_t cullingMask = 0xFFFFFFFFu;

    /// The frustum of `camera` at its current pose and screen aspect.
    static CullingFrustum FromCamera(const Camera& camera);
    /// The frustum of a world-to-GL-clip matrix (no mask, no layer distances).
    static CullingFrustum FromViewProjection(const Matrix4& viewProjection, const Vector3& cameraPosition);
    /// True when the box on `layer` (0..31) is drawn: its layer is in the mask, it is no farther than its
    /// layer's distance (nearest point of the box to the camera) and it touches the frustum.
    bool IsVisible(const Bounds& box, int layer) const;
};

} // namespace platform
