#pragma once
// The probe of an enemy's strike: a sphere swept forward from where the strike starts.

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/physics/PhysicsTypes.h"

namespace platform {
class Collider;
}

namespace game {

/// A sphere cast from this object's position; enemies call Cast on their strike frame.
class AttackCaster final : public platform::Component {
public:
    enum class DebugType : int32_t { None = 0, Selected = 1, Always = 2 };

    DebugType debugType = DebugType::None;                ///< display of the probe in tools; unused in play
    platform::Vector4 debugColor{0.0f, 1.0f, 0.0f, 1.0f}; ///< display colour in tools; unused in play
    bool isWire = false;                                  ///< display style in tools; unused in play
    platform::LayerMask mask = platform::kDefaultRaycastLayers; ///< layers the probe can hit
    float radius = 0.3f;      ///< [Units: m] [Limit: > 0] radius of the swept sphere
    float maxDistance = 1.0f; ///< [Units: m] [Limit: >= 0] length of the sweep
    platform::QueryTriggerInteraction triggerInteraction = platform::QueryTriggerInteraction::Ignore;
    platform::RaycastHit raycastHit; ///< the last hit (collider null when the last cast missed)

    /// [Units: m] the probe's world position.
    platform::Vector3 origin() const;
    /// Sweeps the sphere from origin along `direction`; true with the struck collider in `hit`, else false
    /// with `hit` null.
    bool Cast(const platform::Vector3& direction, platform::Collider*& hit);
};

} // namespace game
