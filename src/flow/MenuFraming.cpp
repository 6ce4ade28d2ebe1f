/*
 * Fits a world-space box into a chosen part of the screen by solving for a camera pose and field
 * of view. Target turns canvas insets into a wanted centre and height in normalised device units.
 * FrameBox accepts such a pair, projects the box's corners through ProjectToNdc in each round, and
 * corrects the sideways offset and the field of view by the error it measures. Nothing is kept
 * between calls.
 */
#include "flow/MenuFraming.h"

#include "platform/math/Rotation.h"

#include <algorithm>
#include <cmath>

namespace game {

bool MenuFraming::ProjectToNdc(platform::Vector3 point, platform::Vector3 position,
                               platform::Quaternion rotation, float verticalFov, float aspect,
                               platform::Vector2& ndc)
{
    // The conjugate undoes the rotation only while the quaternion has unit length. In the
    // resulting camera space z is the depth in front of the camera.
    const platform::Vector3 q = glm::conjugate(rotation) * (point - position);
    // The small positive limit also keeps the divisions below finite; on false, ndc keeps the
    // caller's value.
    if (q.z <= 1e-3f)
        return false;
    const float tanV = std::tan(verticalFov * platform::Deg2Rad * 0.5f);
    ndc = platform::Vector2(q.x / (q.z * tanV * aspect), q.y / (q.z * tanV));
    return true;
}

MenuShot MenuFraming::FrameBox(const platform::Bounds& box, platform::Vector3 view, float distance,
                               float aspect, platform::Vector2 ndcCentre, float ndcHeight)
{
    MenuShot shot;
    shot.rotation = platform::LookRotation(view, platform::Vector3(0.0f, 1.0f, 0.0f));
    const platform::Vector3 right = shot.rotation * platform::Vector3(1.0f, 0.0f, 0.0f);
    const platform::Vector3 up = shot.rotation * platform::Vector3(0.0f, 1.0f, 0.0f);
    const platform::Vector3 lo = box.min(), hi = box.max();
    constexpr float kMinTan = 0.17633f, kMaxTan = 1.19175f; // tan(10 degrees), tan(50 degrees)
    // The projected size goes with 1 / tan(fov / 2) at a fixed pose, and a move across the view shifts it
    // about linearly: a few rounds of both settle to well under a pixel.
    float tanV = 0.5f;
    platform::Vector2 across(0.0f);
    for (int round = 0; round < 30; ++round) {
        shot.position = box.center - view * distance + right * across.x + up * across.y;
        shot.verticalFov = 2.0f * std::atan(tanV) * platform::Rad2Deg;
        platform::Vector2 mn(1e9f), mx(-1e9f);
        for (int i = 0; i < 8; ++i) {
            const platform::Vector3 corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y,
                                           (i & 4) ? hi.z : lo.z);
            platform::Vector2 p;
            if (ProjectToNdc(corner, shot.position, shot.rotation, shot.verticalFov, aspect, p)) {
                mn = glm::min(mn, p);
                mx = glm::max(mx, p);
            }
        }
        // When no corner projects, mn and mx still hold 1e9 and -1e9, so this stops the loop
        // before those values reach the error.
        if (mx.y <= mn.y)
            break; // the box is behind the camera: too close to frame, keep what there is
        const float depth = glm::dot(box.center - shot.position, view);
        const platform::Vector2 error = (mn + mx) * 0.5f - ndcCentre;
        // Inverts the projection: an offset in device units times depth and half-angle tangent
        // gives metres. A box too far right moves the camera right, which shifts the box left on
        // screen. This must come before tanV changes, as the bounds were measured with the old
        // value.
        across += platform::Vector2(error.x * depth * tanV * aspect, error.y * depth * tanV);
        // A box measured twice as high as wanted doubles tanV, say from 0.5 to 1.0, which halves
        // its projected height. The floor under ndcHeight avoids dividing by zero.
        tanV = std::clamp(tanV * (mx.y - mn.y) / std::max(ndcHeight, 1e-3f), kMinTan, kMaxTan);
    }
    // The last round corrected across and tanV after placing the camera, so the pose is built once
    // more from the final values.
    shot.position = box.center - view * distance + right * across.x + up * across.y;
    shot.verticalFov = 2.0f * std::atan(tanV) * platform::Rad2Deg;
    shot.look = shot.position + view * glm::dot(box.center - shot.position, view);
    return shot;
}

void MenuFraming::Target(const MenuStage& stage, platform::Vector2 screen, platform::Vector2 canvasMinPx,
                         platform::Vector2 canvasMaxPx, float scale, platform::Vector2& ndcCentre,
                         float& ndcHeight)
{
    const float left = canvasMinPx.x + stage.left * scale;
    const float right = canvasMaxPx.x - stage.right * scale;
    const float bottom = canvasMinPx.y + stage.bottom * scale;
    const float top = canvasMaxPx.y - stage.top * scale;
    const float free = std::max(top - bottom, 1.0f);
    // For a 2000 px high screen filled by the canvas, scale 2, top inset 100 and bottom inset 200,
    // the free span is 400..1800, or 1400 px. The default fill gives 1008 px, under the 1360 px
    // cap; about 129 px go above, so the middle lies near y = 1167 and ndcHeight is 1.008.
    const float height = std::min(free * stage.fill, stage.maxHeight * scale);
    const float above = (free - height) * std::clamp(stage.topShare, 0.0f, 1.0f);
    const float middleY = top - above - height * 0.5f;
    const float middleX = 0.5f * (left + right);
    ndcCentre = platform::Vector2(2.0f * middleX / std::max(screen.x, 1.0f) - 1.0f,
                                  2.0f * middleY / std::max(screen.y, 1.0f) - 1.0f);
    ndcHeight = 2.0f * height / std::max(screen.y, 1.0f);
}

} // namespace game
