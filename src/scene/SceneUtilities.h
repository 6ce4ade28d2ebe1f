#pragma once
// Small components designers place in the scene. Nothing else in the game calls them:
//   CameraDistanceCulling  per-layer drawing distances of the camera on the same object
//   CameraScreenMatch      keeps a horizontal field of view on every screen shape
//   CollisionDeactivation  a prop that breaks away (with an effect) when the player walks into it
//   Movement               a constant velocity, for slow background movers
//   ColliderSelector, LODTool: editing aids with no run-time behaviour

#include "platform/core/Component.h"
#include "platform/core/Layers.h"
#include "platform/math/Math.h"

#include <array>
#include <vector>

namespace platform {
class Camera;
struct Template;
} // namespace platform

namespace game {

/// One culling entry: the layers it applies to and their distance.
struct LayerProperty {
    platform::LayerMask layers = 0; ///< the layers this entry applies to
    /// [Units: m] objects on those layers farther away are not drawn; 0: far plane
    float cullDistance = 0.0f;
};

/// Gives the camera on its object per-layer culling distances when it comes alive.
class CameraDistanceCulling final : public platform::Component {
public:
    std::vector<LayerProperty> layerProperties; ///< applied in order: a later entry overrides an earlier one

    /// The 32 distances the entries give: 0 for a layer listed in no entry.
    static std::array<float, 32> Distances(const std::vector<LayerProperty>& entries);
    /// Gives the camera the entries' distances (done at creation; again after the entries change).
    void Apply();

protected:
    void Awake() override;

private:
    platform::Camera* _camera = nullptr;
};

/// Sets the camera's vertical field of view each frame so that its horizontal one stays `horizontalFoV`.
class CameraScreenMatch final : public platform::Component {
public:
    float horizontalFoV = 90.0f; ///< [Units: degrees] [Limit: 1..179]

    /// [Units: degrees] the vertical field of view that shows `horizontalFoV` on a width x height screen.
    static float VerticalFoV(float horizontalFoV, float width, float height);

protected:
    void Start() override;
    void Update() override;

private:
    platform::Camera* _camera = nullptr;
};

/// A trigger that breaks away when the player touches it: spawns its effect, then deactivates its object.
class CollisionDeactivation final : public platform::Component {
public:
    const platform::Template* FX = nullptr; ///< pooled effect (may be null); lasts 3 s
    platform::Vector3 offset{0.0f};         ///< [Units: m] where the effect is placed, from the object
    static constexpr float kEffectSeconds = 3.0f;

protected:
    void OnTriggerEnter(platform::Collider& other) override;
};

/// Moves its object at a constant world velocity.
class Movement final : public platform::Component {
public:
    platform::Vector3 movementVector{0.0f}; ///< [Units: m/s]

protected:
    void Update() override;
};

/// Editing aid: collects the direct children that carry no collider (nothing uses the result at run time).
class ColliderSelector final : public platform::Component {
public:
    std::vector<platform::GameObject*> SelectBoxes() const;
};

/// Editing aid for levels of detail; no run-time behaviour.
class LODTool final : public platform::Component {};

} // namespace game
