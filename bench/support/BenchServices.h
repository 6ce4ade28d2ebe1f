#pragma once
// The services scene objects register with (render world, animation, UI), installed on a benchmark's own
// engine as the app installs them.

#include "platform/anim/AnimationSystem.h"
#include "platform/core/Engine.h"
#include "platform/render/RenderWorld.h"
#include "platform/ui/UiSystem.h"

namespace benchsupport {

inline void InstallSceneServices(platform::Engine& engine)
{
    if (!engine.GetService<platform::RenderWorld>())
        platform::RenderWorld::Install(engine);
    if (!engine.GetService<platform::AnimationSystem>())
        platform::AnimationSystem::Install(engine);
    if (!engine.GetService<platform::UiSystem>())
        platform::UiSystem::Install(engine);
}

} // namespace benchsupport
