/*
 * Builds the six clip planes of a camera and tests world-space boxes against them. FromCamera adds
 * the layer mask and squared layer distances to the planes that FromViewProjection extracts.
 * IsVisible runs the cheaper mask and distance tests before it loops over the planes.
 */
#include "platform/render/CullingFrustum.h"

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"

namespace platform {

CullingFrustum CullingFrustum::FromViewProjection(const Matrix4& m, const Vector3& cameraPosition)
{
    CullingFrustum f;
    auto row = [&](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    // GL clip space keeps -w <= x, y, z <= w; each inequality is one plane.
    const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    f.planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (Vector4& p : f.planes) {
        float len = glm::length(Vector3(p));
        if (len > 0.0f)
            p /= len;
    }
    f.cameraPosition = cameraPosition;
    return f;
}

CullingFrustum CullingFrustum::FromCamera(const Camera& camera)
{
    CullingFrustum f =
        FromViewProjection(camera.ProjectionMatrix() * camera.ViewMatrix(), camera.transform().position());
    for (size_t i = 0; i < f.layerDistanceSq.size(); ++i) {
        float d = camera.layerCullDistances[i];
        f.layerDistanceSq[i] = d > 0.0f ? d * d : 0.0f;
    }
    f.cullingMask = camera.cullingMask;
    return f;
}

bool CullingFrustum::IsVisible(const Bounds& box, int layer) const
{
    // The range check must come first, as it guards both the shift and the array index below.
    if (layer < 0 || layer >= 32 || ((cullingMask >> layer) & 1u) == 0)
        return false;
    float limitSq = layerDistanceSq[static_cast<size_t>(layer)];
    if (limitSq > 0.0f && SqrMagnitude(box.ClosestPoint(cameraPosition) - cameraPosition) > limitSq)
        return false;
    for (const Vector4& p : planes) {
        Vector3 n(p);
        // Half the box's size along the normal: extents (1, 2, 3) and normal (1, 0, 0) give 1, so
        // the box fails only when its centre is more than 1 outside. A box near a frustum corner
        // can pass without touching it.
        float reach = glm::dot(box.extents, glm::abs(n));
        if (glm::dot(n, box.center) + p.w + reach < 0.0f)
            return false;
    }
    return true;
}

} // namespace platform
