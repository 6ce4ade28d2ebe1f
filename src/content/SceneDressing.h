#pragma once
// Scene dressing built from the scene utilities: the burst of a cardboard stack giving way, slow movers
// in the sky, and the main camera's culling and field of view.

#include "platform/math/Math.h"

namespace platform {
class GameObject;
class Transform;
struct Template;
} // namespace platform

namespace game {

/// [Units: degrees] the horizontal field of view the main camera keeps on every screen shape: what 55
/// degrees of vertical view show on the 540 x 960 window, so the road fits any phone.
inline constexpr float kCameraHorizontalFoV = 32.6f;
/// [Units: m] building props farther than this are not drawn: the fog has swallowed them by then.
inline constexpr float kBuildingCullDistance = 90.0f;

/// The pooled burst of a cardboard stack giving way.
const platform::Template& CardboardBurstTemplate();
/// Clouds and a blimp drifting slowly in the sky behind the start, seen from the menu.
void BuildBackgroundMovers();
/// Per-layer culling (the building props) and the constant horizontal field of view on `camera`'s object.
void AddCameraUtilities(platform::GameObject& camera);

} // namespace game
