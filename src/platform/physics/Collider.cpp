/*
 * Connects collider components to the physics world through a state record made and registered at
 * Awake. Setters store their value and call ShapeChanged, which marks that record for the world to
 * rebuild. Before Awake there is no record, so values are simply stored until registration. Body
 * lookups, including those made from a raycast hit, flush the world before reading the link.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsInternal.h"

namespace platform {

using physicsdetail::ColliderState;

Collider::Collider(ColliderType type) : _type(type)
{}

Collider::~Collider()
{
    // The world must forget the record before the unique_ptr member frees it; a collider that
    // never woke has nothing to unregister.
    if (_state && _state->world)
        _state->world->Unregister(*_state);
}

void Collider::Awake()
{
    if (_state)
        return;
    _state = std::make_unique<ColliderState>();
    // The owner is set before Register, so the world can reach the component from the moment it
    // receives the record.
    _state->owner = this;
    Physics::Get().impl().Register(*_state);
}

void Collider::OnEnable()
{
    if (_state && _state->world)
        _state->world->MarkDirty(*_state);
}

// Sends the same mark as OnEnable and leaves shapeDirty alone, because the shape's parameters have
// not changed.
void Collider::OnDisable()
{
    if (_state && _state->world)
        _state->world->MarkDirty(*_state);
}

void Collider::ShapeChanged()
{
    if (_state && _state->world) {
        // shapeDirty separates a geometry or material change from a plain enable or disable, which
        // only calls MarkDirty.
        _state->shapeDirty = true;
        _state->world->MarkDirty(*_state);
    }
}

void Collider::SetTrigger(bool value)
{
    // Setting the current value again returns early and costs no rebuild.
    if (_isTrigger == value)
        return;
    _isTrigger = value;
    ShapeChanged(); // the proxy's flags and its pairs change: it goes through the same rebuild
}

void Collider::SetCenter(const Vector3& value)
{
    if (_center == value)
        return;
    _center = value;
    ShapeChanged();
}

void Collider::SetBounciness(float value)
{
    FP_ASSERT(value >= 0.0f && value <= 1.0f, "bounciness is 0..1");
    // Where the assert does not stop execution, the value is still brought into range: 1.4 is
    // stored as 1.
    _bounciness = Clamp01(value);
    ShapeChanged();
}

void Collider::SetFriction(float value)
{
    FP_ASSERT(value >= 0.0f, "friction is >= 0");
    _friction = std::max(0.0f, value);
    ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const
{
    if (!_state || !_state->world)
        return nullptr;
    // Flush comes before the read of body, so that changes still pending in the world are
    // reflected in the answer.
    _state->world->Flush();
    return _state->body ? _state->body->owner : nullptr;
}

int Collider::layer() const
{
    return gameObject().layer();
}

void BoxCollider::SetSize(const Vector3& value)
{
    FP_ASSERT(value.x > 0.0f && value.y > 0.0f && value.z > 0.0f, "a box's size is > 0 on every axis");
    _size = value;
    ShapeChanged();
}

void SphereCollider::SetRadius(float value)
{
    FP_ASSERT(value > 0.0f, "a sphere's radius is > 0");
    _radius = value;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float value)
{
    FP_ASSERT(value > 0.0f, "a capsule's radius is > 0");
    _radius = value;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float value)
{
    FP_ASSERT(value >= 0.0f, "a capsule's height is >= 0");
    _height = value;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis)
{
    FP_ASSERT(axis >= 0 && axis <= 2, "a capsule's direction is 0 (x), 1 (y) or 2 (z)");
    // An out-of-range axis goes to the nearest valid one, so 5 becomes 2 (z).
    _direction = std::clamp(axis, 0, 2);
    ShapeChanged();
}

void MeshCollider::SetMesh(std::span<const Vector3> vertices, std::span<const uint32_t> indices)
{
    FP_ASSERT(indices.size() % 3 == 0, "a mesh's index list holds three indices per triangle");
    _vertices.assign(vertices.begin(), vertices.end());
    _indices.clear();
    // Testing i + 2 against the size avoids unsigned wrap-around on an empty list and leaves out
    // an incomplete last triangle: with 7 indices, i takes 0 and 3, and the seventh index is
    // ignored.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        bool valid = indices[i] < vertices.size() && indices[i + 1] < vertices.size() &&
                     indices[i + 2] < vertices.size();
        FP_ASSERT(valid, "a mesh index is past the end of the vertex list");
        // A triangle with a bad index is dropped whole, so each stored index stays below the
        // vertex count and the list remains a multiple of three.
        if (valid)
            _indices.insert(_indices.end(), {indices[i], indices[i + 1], indices[i + 2]});
    }
    ShapeChanged();
}

// ---- hit records -------------------------------------------------------------------------------------

Rigidbody* RaycastHit::rigidbody() const
{
    // A hit on a static collider also gives null, so null does not mean that nothing was struck.
    return collider ? collider->attachedRigidbody() : nullptr;
}
Transform& RaycastHit::transform() const
{
    FP_ASSERT(collider != nullptr, "RaycastHit::transform() of a hit that struck nothing");
    return collider->transform();
}
GameObject& Collision::gameObject() const
{
    return collider->gameObject();
}
Transform& Collision::transform() const
{
    return collider->transform();
}

} // namespace platform
