#pragma once
// A place in a level part where one enemy appears when the level starts.

#include "platform/core/Component.h"

namespace game {

/// Spawns the level's enemy model under itself once; boss points are the only ones used on boss levels.
class SpawnPoint final : public platform::Component {
public:
    bool isBoss = false; ///< this point spawns on boss levels (it spawns an ordinary enemy on the others)

    /// True once the point has done its spawning (whether or not it spawned anything).
    bool IsEmpty() const { return _isEmpty; }
    /// Instantiates the enemy model the enemy manager picks (unless this is a boss level and not a boss
    /// point) as a child, keeping the template's local placement; then marks the point empty.
    void StartSpawn();

private:
    bool _isEmpty = false;
};

} // namespace game
