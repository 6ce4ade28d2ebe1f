/*
 * Lists the renderer in the render world while it is enabled, and derives its world box from the
 * mesh's box and the object's matrix.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/GameObject.h"
#include "platform/render/RenderWorld.h"

namespace platform {

Bounds MeshRenderer::worldBounds() const
{
    const Matrix4& m = transform().localToWorldMatrix();
    // Column 3 of the matrix holds the object's world position.
    if (!mesh)
        return {Vector3(m[3]), Vector3(0.0f)};
    return mesh->bounds.Transformed(m);
}

void MeshRenderer::OnEnable()
{
    RenderWorld::Get().Add(this);
}

void MeshRenderer::OnDisable()
{
    if (RenderWorld* w = RenderWorld::Current())
        w->Remove(this);
}

} // namespace platform
