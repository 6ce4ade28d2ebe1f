#pragma once
// The track's props: the road piece of a level part (8 m wide, layer "Road", walkable), the waist-high
// side walls, cover obstacles that block sight and carve the navigation mesh, the two-winged door with its
// lock, the finish trigger, and the pastel building blocks with window bands that line the track. A part's
// theme picks how the road, walls and door look; their colliders and navigation are the same in every one.

#include "platform/core/GameObject.h"

#include <string_view>

namespace game {

inline constexpr float kRoadWidth = 8.0f;  ///< [Units: m]
inline constexpr float kWallHeight = 1.0f; ///< [Units: m] waist-high
inline constexpr float kWallX = 4.2f;      ///< [Units: m] centre of each side wall from the track's axis
inline constexpr float kSideWallThickness = 0.4f; ///< [Units: m] of each side wall's collider
inline constexpr float kCoverPassage = 1.1f;  ///< [Units: m] clear gap kept between a cover and a side wall
inline constexpr float kBuildingStep = 10.0f; ///< [Units: m] one building pair per this much track

/// The look of a level part: a city street between walls and buildings, or a park path between hedges
/// and lawns.
enum class PartTheme { Street, Park };
inline constexpr int kPartThemeCount = 2;
/// Parses "street" or "park"; false for anything else.
bool ParseTheme(std::string_view text, PartTheme& out);

/// Adds the road from local z = `z0` to `z0 + length` under `parent`, with its collider and walkable box.
platform::GameObject* BuildRoad(platform::Transform& parent, float z0, float length,
                                PartTheme theme = PartTheme::Street);
/// Adds both side walls over the same stretch; they block movement, sight and the navigation mesh.
void BuildSideWalls(platform::Transform& parent, float z0, float length, PartTheme theme = PartTheme::Street);

enum class CoverKind { Crates, Barrier, Pipes, Hedge, Bench, Fountain, Planter };
/// Parses "crates", "barrier", "pipes", "hedge", "bench", "fountain" or "planter"; false for anything else.
bool ParseCoverKind(std::string_view text, CoverKind& out);
/// The names ParseCoverKind takes, quoted and listed for an error message.
const char* CoverKindNames();
/// The blocking box of a cover in its own frame (before its yaw) [Units: m].
void CoverBlocker(CoverKind kind, platform::Vector3& center, platform::Vector3& size);
/// Adds one cover obstacle standing at local (x, 0, z), turned by `yaw` degrees: layer "Obstacle",
/// a blocking box collider and a non-walkable navigation box.
platform::GameObject* BuildCover(platform::Transform& parent, CoverKind kind, float x, float z, float yaw);
/// The x [m] a cover of the given blocker (centre and size in its own frame, turned by yaw degrees) is
/// placed at when asked for x: moved toward the middle just enough to keep kCoverPassage to each wall.
float CoverX(const platform::Vector3& center, const platform::Vector3& size, float x, float yaw);

/// The named parts of a door.
struct DoorModel {
    platform::GameObject* root = nullptr;         ///< the frame, at the door's z
    platform::Transform* leftDoor = nullptr;      ///< hinge at x = -4, the wing reaching to the middle
    platform::Transform* rightDoor = nullptr;     ///< hinge at x = +4
    platform::GameObject* lockCollider = nullptr; ///< blocks the opening while the door is shut
};
/// Adds a door across the road at local z = `z`: painted concrete on the street, an iron gate between
/// stone posts in the park.
DoorModel BuildDoor(platform::Transform& parent, float z, PartTheme theme = PartTheme::Street);
/// Adds the finish trigger (tag "Finish") at local z = `z`, across the road.
platform::GameObject* BuildFinishTrigger(platform::Transform& parent, float z);

} // namespace game
