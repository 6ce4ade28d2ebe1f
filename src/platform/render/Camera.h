#pragma once
// A perspective camera on a GameObject (contract; the render folder implements and may extend it).
// The field of view is vertical, in degrees. Screen points are pixels with the origin at the bottom-left.

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/render/Bounds.h"

#include <array>

namespace platform {

struct Ray {
    Vector3 origin{0.0f};
    Vector3 direction{0.0f, 0.0f, 1.0f}; ///< unit length
};

class Camera final : public Component {
public:
    float fieldOfView = 60.0f;  ///< [Units: degrees] vertical; [Limit: 1..179]
    float nearClipPlane = 0.3f; ///< [Units: m]
    float farClipPlane = 1000.0f;
    Vector4 backgroundColor{0.75f, 0.89f, 1.0f, 1.0f};
    /// Per-layer culling distances [Units: m]; 0 means the far plane.
    std::array<float, 32> layerCullDistances{};
    uint32_t cullingMask = 0xFFFFFFFFu; ///< layers drawn

    /// The first enabled camera tagged "MainCamera", else the first enabled camera, else null.
    static Camera* main();
    /// The pixel size of the screen the camera draws to (the app layer keeps it current).
    static void SetScreenSize(int width, int height);
    static int ScreenWidth();
    static int ScreenHeight();

    float aspect() const; ///< width / height of the screen
    /// (x, y) in pixels from the bottom-left, z the distance along the camera's forward.
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    /// The camera's view, projection and screen size at one moment, for projecting many points in a row
    /// (each the same numbers as WorldToScreenPoint while the camera and the screen stay put).
    struct ScreenProjection {
        Matrix4 view{1.0f};
        Matrix4 projection{1.0f};
        float width = 1.0f, height = 1.0f;
        Vector3 WorldToScreenPoint(const Vector3& world) const;
    };
    ScreenProjection Projection() const;
    /// The ray from the camera through a screen point (pixels, bottom-left origin); it starts on the near
    /// plane.
    Ray ScreenPointToRay(const Vector2& screen) const;
    Matrix4 ViewMatrix() const;       ///< world to camera, left-handed (z forward)
    Matrix4 ProjectionMatrix() const; ///< camera to GL clip space (flips z at the end)
    /// Whether a world-space box on `layer` passes this camera's mask, layer distance and frustum.
    bool IsVisible(const Bounds& worldBounds, int layer) const;

private:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace platform
