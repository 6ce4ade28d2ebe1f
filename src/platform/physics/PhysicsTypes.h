#pragma once
// The small value types of the physics layer: query options, hit records, contact points and the
// collision record handed to OnCollisionEnter. No Bullet type appears here.

#include "platform/core/Layers.h"
#include "platform/math/Math.h"

#include <cstdint>
#include <span>

namespace platform {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

/// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction : uint8_t {
    UseGlobal, ///< as Physics::queriesHitTriggers() says (default: true)
    Ignore,    ///< triggers are never reported
    Collide,   ///< triggers are reported like solid colliders
};

/// Every layer but "Ignore Raycast" (layer 2): the mask queries use when none is given.
inline constexpr LayerMask kDefaultRaycastLayers = ~(1u << 2);

/// The longest distance a query looks when asked for "no limit". [Units: m]
inline constexpr float kMaxQueryDistance = 100000.0f;

/// What a ray or sphere cast struck.
struct RaycastHit {
    Vector3 point{0.0f};          ///< where the surface was struck, in world space
    Vector3 normal{0.0f};         ///< unit surface normal at `point`, out of the struck collider
    float distance = 0.0f;        ///< [Units: m] along the cast; for a sphere cast, of the sphere's centre
    Collider* collider = nullptr; ///< the struck collider; null when nothing was struck

    /// The rigid body the struck collider belongs to, or null.
    Rigidbody* rigidbody() const;
    /// The struck collider's transform; only valid when `collider` is set.
    Transform& transform() const;
};

/// One point of a contact between two colliders.
struct ContactPoint {
    Vector3 point{0.0f};     ///< world position, on the other collider's surface
    Vector3 normal{0.0f};    ///< unit normal out of the other collider, toward this one
    float separation = 0.0f; ///< [Units: m] distance between the surfaces; negative when they overlap
    Collider* thisCollider = nullptr; ///< the collider whose component receives the call
    Collider* otherCollider = nullptr;
};

/// The record OnCollisionEnter receives; valid only during that call.
struct Collision {
    Collider* collider = nullptr;   ///< the other collider
    Rigidbody* rigidbody = nullptr; ///< the other collider's rigid body, or null
    /// [Units: m/s] this side's velocity minus the other side's, as the step left them (projectiles: just
    /// before the impact).
    Vector3 relativeVelocity{0.0f};
    std::span<const ContactPoint> contacts; ///< at least one point; engine-owned, valid during the call

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts[static_cast<size_t>(index)]; }
    /// The other collider's object and transform.
    GameObject& gameObject() const;
    Transform& transform() const;
};

/// How AddForce changes a rigid body's motion.
enum class ForceMode : uint8_t {
    Force,          ///< [Units: N] spread over the next fixed step, scaled by 1 / mass
    Acceleration,   ///< [Units: m/s²] spread over the next fixed step, mass ignored
    Impulse,        ///< [Units: N·s] at once: velocity changes by v / mass
    VelocityChange, ///< [Units: m/s] at once, mass ignored
};

/// Axes along which (or about which) a rigid body may not move; combine with |.
enum class RigidbodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
inline RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b)
{
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
inline bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag)
{
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) == static_cast<uint32_t>(flag);
}

/// Whether the transform of a moving body shows its last step's pose or a blend of the last two.
enum class RigidbodyInterpolation : uint8_t {
    None, ///< the transform jumps to each fixed step's pose
    /// Between steps the transform shows the pose blended from the last two steps (one step behind)
    Interpolate,
};

/// How a moving body finds its contacts.
enum class CollisionDetectionMode : uint8_t {
    /// Bullet steps the body and tests its pose after each step: fine while speed × step stays below about
    /// half the body's size and the size of what it hits.
    Discrete,
    /// As Discrete, plus a motion clamp: a step that carries the body farther than half its size is swept
    /// with a sphere inside it, and the body stops where that sphere first meets a static or kinematic
    /// collider. For tumbling bodies (ragdoll bones) that must not sink through floors.
    ContinuousDynamic,
    /// For small fast bodies (projectiles): the engine moves the body itself (velocity, gravity, drag) and
    /// sweeps its collider along each step's motion, so it cannot pass through anything. The body is not
    /// pushed by others and does not spin from contacts; it pushes dynamic bodies it strikes.
    Swept,
};

/// Which sides a CharacterController's last Move touched; combine with &.
enum class CollisionFlags : uint8_t {
    None = 0,
    Sides = 1,
    Above = 2,
    Below = 4,
};
inline CollisionFlags operator|(CollisionFlags a, CollisionFlags b)
{
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
inline bool HasFlag(CollisionFlags set, CollisionFlags flag)
{
    return (static_cast<uint8_t>(set) & static_cast<uint8_t>(flag)) != 0;
}

} // namespace platform
