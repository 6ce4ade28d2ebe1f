#pragma once
// The break-away props' burst of cardboard flaps and dust, built in code with the level parts.

#include "platform/core/GameObject.h"

namespace game {

class BurstEffect;

/// Fills `root` with flying cardboard flaps and dust: a break-away prop giving way (0.9 s).
BurstEffect* BuildCardboardBurst(platform::GameObject& root);

} // namespace game
