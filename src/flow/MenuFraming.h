#pragma once
// Where the menu shows the character: the camera pose that fits the character's box into the part of the
// screen the menu's title and buttons leave free, on any screen shape. Pure geometry: no scene access.

#include "platform/math/Math.h"
#include "platform/render/Bounds.h"

namespace game {

/// The free part of the menu's canvas, as insets from the canvas's edges.
struct MenuStage {
    float top = 0.0f;         ///< [Units: canvas units] from the top edge (the title's lower edge)
    float bottom = 0.0f;      ///< [Units: canvas units] from the bottom edge (the start button's upper edge)
    float left = 0.0f;        ///< [Units: canvas units] from the left edge (the left column's right edge)
    float right = 0.0f;       ///< [Units: canvas units] from the right edge (the right column's left edge)
    float fill = 0.72f;       ///< [Limit: 0..1] the share of the free height the character takes at most
    float maxHeight = 680.0f; ///< [Units: canvas units] the character's height at most (tall phones)
    float topShare = 0.33f;   ///< [Limit: 0..1] the share of the height left over that goes above it
};

/// A camera pose and field of view that frame a box.
struct MenuShot {
    platform::Vector3 position{0.0f};
    platform::Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float verticalFov = 60.0f;    ///< [Units: degrees]
    platform::Vector3 look{0.0f}; ///< [Units: m] the point on the view's axis nearest the box's middle
};

/// The framing rule, as pure functions.
struct MenuFraming {
    /// Frames `box` (world space) for a camera `distance` metres from the box's middle along `view` (unit,
    /// world space) on a screen `aspect` (width / height) wide: the box's projected bounds come out
    /// `ndcHeight` high (normalised device units, the screen is 2 high) with their middle at `ndcCentre`. The
    /// camera keeps its view direction and its distance, moves across the view and sets its field of view
    /// (kept within 20..100 degrees). A camera that keeps its distance stays clear of the track's cover on
    /// every screen shape, where one that moved back to fit would stand in it on a wide screen.
    static MenuShot FrameBox(const platform::Bounds& box, platform::Vector3 view, float distance,
                             float aspect, platform::Vector2 ndcCentre, float ndcHeight);

    /// The middle (`ndcCentre`) and height (`ndcHeight`) in normalised device units that the character's box
    /// is fitted to on a screen of `screen` pixels whose canvas spans `canvasMinPx`..`canvasMaxPx` at `scale`
    /// pixels per canvas unit: inside the stage's free rect, `fill` of its height (`maxHeight` at most)
    /// with `topShare` of the height left over above it, in the middle across.
    static void Target(const MenuStage& stage, platform::Vector2 screen, platform::Vector2 canvasMinPx,
                       platform::Vector2 canvasMaxPx, float scale, platform::Vector2& ndcCentre,
                       float& ndcHeight);

    /// The normalised device coordinates of `point` seen by a camera at `position` turned by `rotation`;
    /// false when the point lies behind the camera.
    static bool ProjectToNdc(platform::Vector3 point, platform::Vector3 position,
                             platform::Quaternion rotation, float verticalFov, float aspect,
                             platform::Vector2& ndc);
};

} // namespace game
