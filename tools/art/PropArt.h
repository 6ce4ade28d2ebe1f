#pragma once
// The level parts' art, written to their model files by flushpoint-art: each part's ground (the road and
// both side walls, as long as the part), each cover kind, the cardboard breakaway, each theme's door and the
// clouds and blimp drifting in the sky. The game makes the props' nodes and colliders from levels.json and
// draws these files on them.

#include "content/PropModels.h"
#include "platform/core/GameObject.h"

namespace art {

/// The road and side walls from local z = `z0` to `z0 + length` under `root`, as the game places them
/// ("Road", "WallLeft", "WallRight"), with the theme's meshes.
void BuildGround(platform::GameObject& root, float z0, float length, game::PartTheme theme);
/// A cover of `kind` on `root`, standing on its origin, its blocker as game::CoverBlocker gives it.
void BuildCoverArt(platform::GameObject& root, game::CoverKind kind);
/// A stack of cardboard boxes on `root`.
void BuildBreakawayArt(platform::GameObject& root);
/// The sky's drifting dressing on `root`: a cloud of three puffs, or the blimp when `blimp`.
void BuildSkyMoverArt(platform::GameObject& root, bool blimp);
/// The door's frame on `root` and its wings "LeftDoor" and "RightDoor" at their hinges, in the theme's
/// colours.
void BuildDoorArt(platform::GameObject& root, game::PartTheme theme);

} // namespace art
