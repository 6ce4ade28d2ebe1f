#pragma once
// Colliders: the shapes physics sees, as components. A collider on an object without a rigid body above
// it is static (it still follows its transform when game code moves it, checked once per fixed step); a
// collider under a Rigidbody moves with that body. Triggers report overlaps and never block anything;
// a trigger pair needs one side that moves with a rigid body or is a character controller (two static
// colliders never report each other), and collision enters need one side to be a dynamic body.
//
//   auto* box = wall->AddComponent<platform::BoxCollider>();
//   box->SetSize({4.0f, 3.0f, 0.3f});
//   finish->AddComponent<platform::BoxCollider>()->SetTrigger(true);

#include "platform/core/Component.h"
#include "platform/physics/PhysicsTypes.h"

#include <memory>
#include <span>
#include <vector>

namespace platform {

class Rigidbody;
namespace physicsdetail {
struct ColliderState;
class WorldImpl;
} // namespace physicsdetail

enum class ColliderType : uint8_t { Box, Sphere, Capsule, Mesh, Controller };

/// The base of every collider. Disabling a collider (or its object) takes it out of the world at once: it
/// is no longer queried, and the triggers it overlapped get OnTriggerExit after the next fixed step.
class Collider : public Component {
public:
    ~Collider() override;

    ColliderType type() const { return _type; }
    /// A trigger reports OnTriggerEnter/Exit to both objects and blocks nothing. Default false.
    bool isTrigger() const { return _isTrigger; }
    void SetTrigger(bool value);
    /// [Units: local] offset of the shape's centre from the object's origin, in the object's space.
    Vector3 center() const { return _center; }
    void SetCenter(const Vector3& value);
    /// [Limit: 0..1] how much of the speed into a contact comes back out; multiplied with the other side's.
    /// Default 0.
    float bounciness() const { return _bounciness; }
    void SetBounciness(float value);
    /// [Limit: >= 0] Coulomb friction, multiplied with the other side's. Default 0.6.
    float friction() const { return _friction; }
    void SetFriction(float value);

    /// The rigid body this collider moves with: the nearest enabled Rigidbody on this object or a parent, or
    /// null for a static collider.
    Rigidbody* attachedRigidbody() const;
    /// The object's physics layer (0..31).
    int layer() const;

protected:
    explicit Collider(ColliderType type);
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    /// The shape's parameters changed: rebuild it (at once for queries, in the world at the next use).
    void ShapeChanged();

private:
    friend class physicsdetail::WorldImpl;
    friend struct physicsdetail::ColliderState;
    friend class CharacterController;

    ColliderType _type;
    bool _isTrigger = false;
    Vector3 _center{0.0f};
    float _bounciness = 0.0f;
    float _friction = 0.6f;
    std::unique_ptr<physicsdetail::ColliderState> _state; ///< created at Awake, owned here
};

/// An oriented box.
class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(ColliderType::Box) {}
    /// [Units: local] full edge lengths before the object's scale; default (1, 1, 1). [Limit: > 0]
    Vector3 size() const { return _size; }
    void SetSize(const Vector3& value);

private:
    Vector3 _size{1.0f};
};

/// A sphere; under non-uniform scale its radius follows the largest axis.
class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(ColliderType::Sphere) {}
    /// [Units: local] default 0.5. [Limit: > 0]
    float radius() const { return _radius; }
    void SetRadius(float value);

private:
    float _radius = 0.5f;
};

/// A capsule along one local axis: a cylinder with hemispherical caps.
class CapsuleCollider final : public Collider {
public:
    CapsuleCollider() : Collider(ColliderType::Capsule) {}
    /// [Units: local] default 0.5. [Limit: > 0]
    float radius() const { return _radius; }
    void SetRadius(float value);
    /// [Units: local] end to end, caps included; default 2. Below 2 × radius it is a sphere.
    float height() const { return _height; }
    void SetHeight(float value);
    /// The axis the capsule lies along: 0 = x, 1 = y (default), 2 = z.
    int direction() const { return _direction; }
    void SetDirection(int axis);

private:
    float _radius = 0.5f;
    float _height = 2.0f;
    int _direction = 1;
};

/// A static triangle mesh (road pieces, buildings). On a moving rigid body it moves only as a kinematic
/// body's part; a dynamic body ignores it with a warning. Triangles are hit from both sides.
class MeshCollider final : public Collider {
public:
    MeshCollider() : Collider(ColliderType::Mesh) {}
    /// Copies the mesh: vertices in the object's space, three indices per triangle. [Limit: indices < count]
    void SetMesh(std::span<const Vector3> vertices, std::span<const uint32_t> indices);
    const std::vector<Vector3>& vertices() const { return _vertices; }
    const std::vector<uint32_t>& indices() const { return _indices; }

private:
    std::vector<Vector3> _vertices;
    std::vector<uint32_t> _indices;
};

} // namespace platform
