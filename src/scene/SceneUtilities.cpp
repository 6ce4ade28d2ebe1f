/*
 * Small independent scene components: per-layer camera cull distances, a field of view fitted to
 * the screen's shape, a trigger that switches its object off when the player enters,
 * constant-velocity movement and a search for children without a collider.
 */
#include "scene/SceneUtilities.h"

#include "flow/GameController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/math/PortableMath.h"
#include "platform/physics/Collider.h"
#include "platform/pool/ObjectPool.h"
#include "platform/render/Camera.h"

#include <cmath>

namespace game {

// Bit j of the mask selects layer j: a mask of 5 with distance 50 sets entries 0 and 2. A later
// entry overrides an earlier one, and unlisted layers stay 0.
std::array<float, 32> CameraDistanceCulling::Distances(const std::vector<LayerProperty>& entries)
{
    std::array<float, 32> distances{};
    for (const LayerProperty& entry : entries)
        for (int j = 0; j < 32; ++j)
            if (entry.layers & (1u << j))
                distances[static_cast<size_t>(j)] = entry.cullDistance;
    return distances;
}

void CameraDistanceCulling::Awake()
{
    Apply();
}

void CameraDistanceCulling::Apply()
{
    if (!_camera)
        _camera = GetComponent<platform::Camera>();
    if (_camera)
        _camera->layerCullDistances = Distances(layerProperties);
}

float CameraScreenMatch::VerticalFoV(float horizontalFoV, float width, float height)
{
    if (width <= 0.0f || height <= 0.0f)
        return horizontalFoV;
    // Half-angle tangents scale with the side lengths: 90 degrees across 1920 x 1080 gives tan 45
    // = 1, times 0.5625, atan about 29.4, doubled to about 58.7.
    const float halfH = glm::radians(horizontalFoV) * 0.5f;
    return glm::degrees(2.0f * platform::pmath::Atan(platform::pmath::Tan(halfH) * height / width));
}

void CameraScreenMatch::Start()
{
    _camera = GetComponent<platform::Camera>();
}

void CameraScreenMatch::Update()
{
    if (!_camera)
        return;
    _camera->fieldOfView = VerticalFoV(horizontalFoV, static_cast<float>(platform::Camera::ScreenWidth()),
                                       static_cast<float>(platform::Camera::ScreenHeight()));
}

void CollisionDeactivation::OnTriggerEnter(platform::Collider& other)
{
    if (!other.gameObject().CompareTag("Player"))
        return;
    if (FX) {
        platform::Transform* parent =
            GameController::instance ? GameController::instance->garbageContainer : nullptr;
        // The effect is not parented to this object, which is switched off just below and would
        // take it along.
        platform::GameObject* fx = platform::Pool::Spawn(
            *FX, transform().position() + offset, platform::Quaternion(1.0f, 0.0f, 0.0f, 0.0f), parent);
        if (fx)
            platform::Pool::Despawn(fx, kEffectSeconds);
    }
    gameObject().SetActive(false);
}

void Movement::Update()
{
    // Scaling by the frame time makes movementVector a velocity per second, whatever the frame
    // rate.
    transform().SetPosition(transform().position() + movementVector * platform::Time::deltaTime());
}

std::vector<platform::GameObject*> ColliderSelector::SelectBoxes() const
{
    std::vector<platform::GameObject*> out;
    for (platform::Transform* child : transform().children())
        if (!child->gameObject().GetComponent<platform::Collider>())
            out.push_back(&child->gameObject());
    return out;
}

} // namespace game
