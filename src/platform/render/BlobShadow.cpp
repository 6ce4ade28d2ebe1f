/*
 * Keeps a blob shadow in the render world's list exactly while the component is enabled.
 */
#include "platform/render/BlobShadow.h"

#include "platform/render/RenderWorld.h"

namespace platform {

void BlobShadow::OnEnable()
{
    RenderWorld::Get().Add(this);
}

void BlobShadow::OnDisable()
{
    if (RenderWorld* w = RenderWorld::Current())
        w->Remove(this);
}

} // namespace platform
