#pragma once
// The track's props as the game plays them: the road piece of a level part (8 m wide, layer "Road",
// walkable), the waist-high side walls, cover obstacles that block sight and carve the navigation mesh, the
// two-winged door with its lock, the cardboard breakaways and the finish trigger. The code makes their
// nodes, colliders and navigation boxes from the data, the same in every theme; their looks are the model
// files models.json names (a part's ground, each cover kind, the breakaway, each theme's door), grown onto
// those nodes. A run that draws nothing loads no file and keeps the bare nodes.

#include "platform/core/GameObject.h"

#include <string_view>

namespace game {

inline constexpr float kRoadWidth = 8.0f;  ///< [Units: m]
inline constexpr float kWallHeight = 1.0f; ///< [Units: m] waist-high
inline constexpr float kWallX = 4.2f;      ///< [Units: m] centre of each side wall from the track's axis
inline constexpr float kSideWallThickness = 0.4f; ///< [Units: m] of each side wall's collider
inline constexpr float kCoverPassage = 1.1f;  ///< [Units: m] clear gap kept between a cover and a side wall
inline constexpr float kBuildingStep = 10.0f; ///< [Units: m] one building pair per this much track
inline constexpr float kStartAreaZ = -20.0f;  ///< [Units: m] where the stretch before the first part begins
inline constexpr float kStartAreaLength = 25.1f; ///< [Units: m] it ends where the first part begins

/// The look of a level part: a city street between walls and buildings, or a park path between hedges
/// and lawns.
enum class PartTheme { Street, Park };
inline constexpr int kPartThemeCount = 2;
/// Parses "street" or "park"; false for anything else.
bool ParseTheme(std::string_view text, PartTheme& out);
/// "street" or "park": the name ParseTheme takes, and the theme's key in models.json.
std::string_view ThemeName(PartTheme theme);

/// Adds the road from local z = `z0` to `z0 + length` under `parent` (node "Road", layer "Road", centred on
/// the stretch, with its collider and walkable box) and both side walls ("WallLeft", "WallRight", centred on
/// it at x = -+kWallX, blocking movement, sight and the navigation mesh), then the ground's looks from the
/// file `model` names ("LevelPart 3", "StartArea").
void PlaceGround(platform::Transform& parent, float z0, float length, std::string_view model);

enum class CoverKind { Crates, Barrier, Pipes, Hedge, Bench, Fountain, Planter };
/// Parses "crates", "barrier", "pipes", "hedge", "bench", "fountain" or "planter"; false for anything else.
bool ParseCoverKind(std::string_view text, CoverKind& out);
/// The names ParseCoverKind takes, quoted and listed for an error message.
const char* CoverKindNames();
/// The name ParseCoverKind takes for `kind`, and the kind's key in models.json.
std::string_view CoverKindName(CoverKind kind);
inline constexpr int kCoverKindCount = 7;
/// The blocking box of a cover in its own frame (before its yaw) [Units: m].
void CoverBlocker(CoverKind kind, platform::Vector3& center, platform::Vector3& size);
/// Adds one cover obstacle standing at local (x, 0, z), turned by `yaw` degrees: layer "Obstacle",
/// a blocking box collider and a non-walkable navigation box; its looks are the file of "Cover <kind>".
platform::GameObject* PlaceCover(platform::Transform& parent, CoverKind kind, float x, float z, float yaw);
/// The x [m] a cover of the given blocker (centre and size in its own frame, turned by yaw degrees) is
/// placed at when asked for x: moved toward the middle just enough to keep kCoverPassage to each wall.
float CoverX(const platform::Vector3& center, const platform::Vector3& size, float x, float yaw);

/// The named parts of a door.
struct DoorModel {
    platform::GameObject* root = nullptr;         ///< the frame, at the door's z
    platform::Transform* leftDoor = nullptr;      ///< "LeftDoor": hinge at x = -3.98, reaching to the middle
    platform::Transform* rightDoor = nullptr;     ///< "RightDoor": hinge at x = +3.98
    platform::GameObject* lockCollider = nullptr; ///< blocks the opening while the door is shut
};
/// [Units: m] the wings' hinges from the track's axis
inline constexpr float kDoorHingeX = 3.98f;
/// Adds a door across the road at local z = `z`, its looks the file of "Door <theme>" (painted concrete on
/// the street, an iron gate between stone posts in the park), whose "LeftDoor" and "RightDoor" nodes are
/// the wings the door swings.
DoorModel PlaceDoor(platform::Transform& parent, float z, PartTheme theme = PartTheme::Street);
/// A cardboard stack at (x, 0, z) under `parent`: a trigger the player walks through (CollisionDeactivation);
/// its looks are the file of "Breakaway".
platform::GameObject* PlaceBreakaway(platform::Transform& parent, float x, float z);
/// Adds the finish trigger (tag "Finish") at local z = `z`, across the road.
platform::GameObject* BuildFinishTrigger(platform::Transform& parent, float z);

} // namespace game
