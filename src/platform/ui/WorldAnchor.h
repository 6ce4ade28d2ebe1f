#pragma once
// Keeps a screen-space UI object (a health bar, a damage number) over a point of the world: each frame,
// after LateUpdate and before drawing, its world position becomes the main camera's screen point of the
// target, and it is hidden (not drawn, not hit, still running) while the point is behind the camera.

#include "platform/core/Component.h"
#include "platform/core/ObjectHandle.h"
#include "platform/math/Math.h"
#include "platform/render/Camera.h"

namespace platform {

class Canvas;
class GameObject;

class WorldAnchor final : public Component {
public:
    Ref<GameObject> target;     ///< the followed object; null: `worldPoint` is followed
    Vector3 worldPoint{0.0f};   ///< [Units: m] used without a target
    Vector3 offset{0.0f};       ///< [Units: m] added to the target's position
    Vector2 screenOffset{0.0f}; ///< [Units: px] added on the screen
    bool hideBehindCamera = true;

    /// Places the object now; false (and hidden) when there is no main camera or the point is behind it.
    bool Refresh();
    /// As Refresh, with the main camera's projection taken once for a whole pass (null: no main camera).
    bool Refresh(const Camera::ScreenProjection* projection);
    bool IsVisible() const { return _visible; }

    /// The main camera's screen point of `world` [Units: px, origin bottom-left]; false when there is no
    /// main camera or the point is not in front of it.
    static bool WorldToScreen(const Vector3& world, Vector2& screen);
    /// As WorldToScreen, in `canvas` units from the canvas's lower-left corner.
    static bool WorldToCanvasPoint(const Vector3& world, const Canvas& canvas, Vector2& canvasPoint);

private:
    void OnEnable() override;
    void OnDisable() override;

    bool _visible = false;
};

} // namespace platform
