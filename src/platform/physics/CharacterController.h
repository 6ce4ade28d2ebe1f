#pragma once
// A walking character's collider: an upright capsule moved only by Move, which sweeps it through the world
// and slides it along what it strikes. It is never pushed by forces or bodies; dynamic bodies it walks into
// are pushed aside by the solver. Triggers do not stop it but see it enter and leave (after the next fixed
// step, like any kinematic collider).
//
//   CollisionFlags flags = controller->Move(direction * speed * Time::deltaTime());
//   if (controller->isGrounded()) ...

#include "platform/physics/Collider.h"

namespace platform {

class CharacterController final : public Collider {
public:
    CharacterController() : Collider(ColliderType::Controller) {}

    float slopeLimit = 45.0f; ///< [Units: degrees] steeper surfaces are walls the character cannot climb
    float stepOffset = 0.3f;  ///< [Units: m] [Limit: >= 0] ledges up to this height are stepped onto
    float skinWidth = 0.08f;  ///< [Units: m] [Limit: > 0] gap kept between the capsule and what it touches
    float minMoveDistance = 0.0f; ///< [Units: m] moves shorter than this are skipped

    /// [Units: m] default 0.5. [Limit: > 0]
    float radius() const { return _radius; }
    void SetRadius(float value);
    /// [Units: m] end to end, caps included; default 2.
    float height() const { return _height; }
    void SetHeight(float value);

    /// Moves by `motion` (world units, not scaled by time) with collision: slides along walls, steps onto
    /// ledges up to stepOffset, stops at walls it meets head-on. Static, kinematic and other controllers'
    /// colliders block it; triggers and dynamic bodies do not. Returns the sides it touched.
    CollisionFlags Move(const Vector3& motion);
    /// True when the last Move touched something below the capsule.
    bool isGrounded() const { return HasFlag(_flags, CollisionFlags::Below); }
    CollisionFlags collisionFlags() const { return _flags; }
    /// [Units: m/s] how far the last Move really went, divided by that frame's delta time.
    Vector3 velocity() const { return _velocity; }

private:
    friend class physicsdetail::WorldImpl;
    float _radius = 0.5f;
    float _height = 2.0f;
    CollisionFlags _flags = CollisionFlags::None;
    Vector3 _velocity{0.0f};
};

} // namespace platform
