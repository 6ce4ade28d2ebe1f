#include "platform/ui/WorldAnchor.h"

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace platform {

bool WorldAnchor::WorldToScreen(const Vector3& world, Vector2& screen)
{
    Camera* cam = Camera::main();
    if (!cam)
        return false;
    Vector3 p = cam->WorldToScreenPoint(world);
    screen = {p.x, p.y};
    // z is the distance along the camera's forward: only points in front of the lens have a screen point.
    return p.z > 0.0f;
}

bool WorldAnchor::WorldToCanvasPoint(const Vector3& world, const Canvas& canvas, Vector2& canvasPoint)
{
    Vector2 screen;
    if (!WorldToScreen(world, screen))
        return false;
    float s = canvas.scaleFactor();
    if (s <= 0.0f)
        return false;
    // A root canvas's rect covers the window from its lower-left corner.
    canvasPoint = screen / s;
    return true;
}

bool WorldAnchor::Refresh()
{
    Camera* cam = Camera::main();
    if (!cam)
        return Refresh(nullptr);
    const Camera::ScreenProjection projection = cam->Projection();
    return Refresh(&projection);
}

bool WorldAnchor::Refresh(const Camera::ScreenProjection* projection)
{
    GameObject* t = target.Get();
    Vector3 world = (t ? t->transform().position() : worldPoint) + offset;
    Vector2 screen{0.0f};
    bool inFront = false;
    if (projection) {
        const Vector3 p = projection->WorldToScreenPoint(world);
        screen = {p.x, p.y};
        inFront = p.z > 0.0f; // only points in front of the lens have a screen point
    }
    if (inFront) {
        Vector3 p = transform().position();
        Vector3 want{screen.x + screenOffset.x, screen.y + screenOffset.y, p.z};
        if (want != p)
            transform().SetPosition(want);
    }
    _visible = inFront || !hideBehindCamera;
    if (RectTransform* rt = GetComponent<RectTransform>())
        rt->SetHidden(!_visible);
    return inFront;
}

void WorldAnchor::OnEnable()
{
    UiSystem::Get().RegisterAnchor(this);
    Refresh();
}

void WorldAnchor::OnDisable()
{
    if (UiSystem* ui = UiSystem::Current())
        ui->UnregisterAnchor(this);
}

} // namespace platform
