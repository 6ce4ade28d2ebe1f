#pragma once
// How the brain's states see the player: where it stands and whether it lives. In play this is the session's
// player (IGameSession); tests put a stand-in behind it so states can be driven without a whole character.

#include "platform/math/Math.h"

namespace game {

/// What a state needs to know about the player.
struct PlayerView {
    platform::Vector3 position{0.0f}; ///< [Units: m] world position
    bool isDead = false;
};

/// The player as the states see it; false when there is none (no controller or no player yet).
bool FindPlayer(PlayerView& out);

/// Replaces the source of FindPlayer (null: the session's player again). For tests.
void SetPlayerSource(bool (*source)(PlayerView& out));

} // namespace game
