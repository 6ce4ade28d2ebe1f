/*
 * Enabled cameras join the render world's list, from which the main camera is picked. The pixel
 * size also lives in the render world, so all cameras share it. World points go to pixels through
 * the view and projection matrices, while screen points become rays straight from the field of
 * view and the pose. Nothing is cached here: matrices are rebuilt on each call, and Projection()
 * takes a snapshot for projecting many points.
 */
#include "platform/render/Camera.h"

#include "platform/core/GameObject.h"
#include "platform/math/PortableMath.h"
#include "platform/render/CullingFrustum.h"
#include "platform/render/RenderWorld.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr int kDefaultWidth = 540;
constexpr int kDefaultHeight = 960;
} // namespace

Camera* Camera::main()
{
    RenderWorld* w = RenderWorld::Current();
    if (!w || w->cameras().empty())
        return nullptr;
    for (Camera* c : w->cameras())
        if (c->gameObject().CompareTag("MainCamera"))
            return c;
    return w->cameras().front();
}

void Camera::SetScreenSize(int width, int height)
{
    // Sizes below 1 become 1, which keeps the divisions by width and height in the conversions
    // finite.
    RenderWorld& w = RenderWorld::Get();
    w.screenWidth = width > 0 ? width : 1;
    w.screenHeight = height > 0 ? height : 1;
}

int Camera::ScreenWidth()
{
    RenderWorld* w = RenderWorld::Current();
    return w ? w->screenWidth : kDefaultWidth;
}

int Camera::ScreenHeight()
{
    RenderWorld* w = RenderWorld::Current();
    return w ? w->screenHeight : kDefaultHeight;
}

float Camera::aspect() const
{
    return static_cast<float>(ScreenWidth()) / static_cast<float>(std::max(ScreenHeight(), 1));
}

Matrix4 Camera::ViewMatrix() const
{
    // The camera's own frame is already left-handed with z forward; the view is its inverse pose
    // (scale ignored, as a camera's scale changes nothing it sees).
    const Transform& t = transform();
    // Moves the world by the negated position first, then undoes the rotation; the conjugate is
    // the inverse only for a unit quaternion.
    return glm::mat4_cast(glm::conjugate(t.rotation())) * glm::translate(Matrix4(1.0f), -t.position());
}

Matrix4 Camera::ProjectionMatrix() const
{
    // The left-handed projection puts +z (forward) into the screen, which is where GL's clip space wants
    // it: near maps to -1, far to +1.
    // glm::perspectiveLH_NO's matrix, over the portable tangent.
    const float fov = Clamp(fieldOfView, 1.0f, 179.0f) * Deg2Rad;
    const float tanHalf = pmath::Tan(fov / 2.0f);
    const float zNear = nearClipPlane, zFar = farClipPlane;
    Matrix4 m(0.0f);
    m[0][0] = 1.0f / (aspect() * tanHalf);
    m[1][1] = 1.0f / tanHalf;
    m[2][2] = (zFar + zNear) / (zFar - zNear);
    // Copies view-space z into clip w, so the later divide by w gives perspective.
    m[2][3] = 1.0f;
    m[3][2] = -(2.0f * zFar * zNear) / (zFar - zNear);
    return m;
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const
{
    return Projection().WorldToScreenPoint(world);
}

Camera::ScreenProjection Camera::Projection() const
{
    ScreenProjection p;
    p.view = ViewMatrix();
    p.projection = ProjectionMatrix();
    p.width = static_cast<float>(ScreenWidth());
    p.height = static_cast<float>(ScreenHeight());
    return p;
}

Vector3 Camera::ScreenProjection::WorldToScreenPoint(const Vector3& world) const
{
    Vector4 v = view * Vector4(world, 1.0f);
    Vector4 clip = projection * v;
    // Keeps the divide finite at the camera's plane. Points behind keep their negative w and come
    // out mirrored, so callers must check that z is positive.
    float w = std::fabs(clip.w) > 1e-7f ? clip.w : 1e-7f;
    // Maps -1..1 to pixels: on a 540 wide screen, 0 gives 270.
    float x = (clip.x / w * 0.5f + 0.5f) * width;
    float y = (clip.y / w * 0.5f + 0.5f) * height;
    return {x, y, v.z};
}

Ray Camera::ScreenPointToRay(const Vector2& screen) const
{
    float ndcX = screen.x / static_cast<float>(ScreenWidth()) * 2.0f - 1.0f;
    float ndcY = screen.y / static_cast<float>(ScreenHeight()) * 2.0f - 1.0f;
    float tanHalf = pmath::Tan(Clamp(fieldOfView, 1.0f, 179.0f) * Deg2Rad * 0.5f);
    // Lies at depth 1, so scaling by nearClipPlane below lands on the near plane. The field of
    // view is clamped as in ProjectionMatrix, so both directions agree.
    Vector3 local(ndcX * tanHalf * aspect(), ndcY * tanHalf, 1.0f);
    const Transform& t = transform();
    Quaternion q = t.rotation();
    Ray r;
    r.origin = t.position() + q * (local * nearClipPlane);
    r.direction = Normalized(q * local);
    return r;
}

bool Camera::IsVisible(const Bounds& worldBounds, int layer) const
{
    return CullingFrustum::FromCamera(*this).IsVisible(worldBounds, layer);
}

void Camera::OnEnable()
{
    RenderWorld::Get().Add(this);
}

void Camera::OnDisable()
{
    // Without a current render world there is no list to leave.
    if (RenderWorld* w = RenderWorld::Current())
        w->Remove(this);
}

} // namespace platform
