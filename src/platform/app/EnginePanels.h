#pragma once
// The inspector's panels for the engine layer's own services: the object pool, tweens, physics counts,
// navigation and the audio requests. Game folders add their own panels the same way.

#include "platform/core/Engine.h"

namespace platform {

class Inspector;

/// Adds the engine panels to `inspector`; they read the services of `engine` when drawn.
void AddEnginePanels(Engine& engine, Inspector& inspector);

} // namespace platform
