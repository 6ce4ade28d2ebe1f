#pragma once
// Arrows at the screen's edge pointing at the living enemies outside the view, so that one coming from
// behind or beside the camera is seen before it reaches the character.

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/render/Camera.h"

#include <optional>
#include <vector>

namespace platform {
class RectTransform;
}

namespace game {

class AICharacter;

/// Where an edge arrow goes: its centre and which way it points.
struct EdgeArrowPlacement {
    platform::Vector2 position{0.0f}; ///< [Units: px, origin bottom-left] the arrow's centre
    float angle = 0.0f;               ///< [Units: degrees] counter-clockwise from pointing right
};

/// The arrow for a point the camera projects to `screen` (x, y [Units: px, origin bottom-left], z the
/// depth along the view, negative behind the camera) on a `size` screen: none while the point is inside
/// the view; otherwise on the edge `margin` px in, on the line from the screen's middle toward the point
/// (behind the camera the projection is mirrored, and so is the line).
std::optional<EdgeArrowPlacement> PlaceEdgeArrow(platform::Vector3 screen, platform::Vector2 size,
                                                 float margin);

/// Keeps one arrow per living enemy outside the view, up to the arrows it was given; the rest rest hidden.
/// Reads the game controller's enemies each frame; changes nothing. Hidden outside a level and under the
/// lose panel.
class EdgeArrows final : public platform::Component {
public:
    std::vector<platform::RectTransform*> arrows; ///< made in advance, pointing right (the fixed budget)
    float margin = 60.0f;                         ///< [Units: canvas units] from the screen's edge

    /// Points the arrows at the living enemies of `enemies` outside the view `projection` gives, in order,
    /// while arrows last; hides the rest.
    void Refresh(const std::vector<AICharacter*>& enemies,
                 const platform::Camera::ScreenProjection& projection);
    /// Every arrow hidden.
    void HideAll();
    /// The enemies that got an arrow in the last refresh, in the game controller's order.
    const std::vector<const AICharacter*>& Pointed() const { return _pointed; }

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    void HideFrom(size_t first);
    std::vector<const AICharacter*> _pointed;
};

} // namespace game
