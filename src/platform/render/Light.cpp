/*
 * Keeps an enabled light listed in the render world, where the main light is looked up as the
 * front of that list.
 */
#include "platform/render/Light.h"

#include "platform/core/GameObject.h"
#include "platform/render/RenderWorld.h"

namespace platform {

Light* Light::main()
{
    RenderWorld* w = RenderWorld::Current();
    return w && !w->lights().empty() ? w->lights().front() : nullptr;
}

Vector3 Light::direction() const
{
    return Normalized(transform().forward());
}

void Light::OnEnable()
{
    RenderWorld::Get().Add(this);
}

void Light::OnDisable()
{
    // Without a current world there is no list to leave, so nothing is created here.
    if (RenderWorld* w = RenderWorld::Current())
        w->Remove(this);
}

} // namespace platform
