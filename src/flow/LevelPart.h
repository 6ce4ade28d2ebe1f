#pragma once
// One level part of the track: its spawn points, its two-winged door at the far end, and the navigation
// surface baked when its level starts.

#include "platform/core/Component.h"

#include <vector>

namespace platform {
class GameObject;
class NavMeshSurface;
} // namespace platform

namespace game {

class PartDoor;
class SpawnPoint;

/// Root component of a level part template: one part is one game level.
class LevelPart final : public platform::Component {
public:
    int index = 0; ///< identity of the part, unique among the templates
    int theme = 0; ///< which set of side props the track lines it with (0: the first, the street's)
    std::vector<SpawnPoint*> spawnPoints; ///< filled with enemies when the level starts, in order
    PartDoor* door = nullptr;             ///< at the far end; its local z is the part's length
    /// The trigger past the door that carries the character into the next part; switched off once the
    /// part is finished, so stepping back over it at the next level's start does not finish that one too.
    platform::GameObject* finish = nullptr;
    platform::NavMeshSurface* navMesh = nullptr; ///< baked when the level starts; may be null in tests

    int Index() const { return index; }
    /// [Units: m] the door's local z within the part (0 without a door).
    float Length() const;
    /// True when every spawn point has done its spawning (also for a part without spawn points).
    bool AllEnemiesIsSpawned() const;
    /// Bakes the navigation surface, then starts every spawn point in order.
    void Initialize();
    void OpenDoor();  ///< forwards to the door
    void CloseDoor(); ///< forwards to the door
};

} // namespace game
