/*
 * Keeps a tree of local poses and works out world poses on demand. Setters store local values,
 * converting world input through the parent, and call MarkDirty, which flags the subtree and bumps
 * versions; the next read of a world matrix or rotation runs UpdateWorld, which cleans the
 * ancestors first. The inverse matrix is cached by version. SetParent relinks the tree, then has
 * the GameObject update its active state.
 */
#include "platform/core/Transform.h"

#include "platform/core/GameObject.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace platform {

void Transform::MarkDirty()
{
    // Dirty implies every descendant is dirty too (only a descendant's matrix cleans it, and that cleans
    // its ancestors first), so an unseen dirty subtree already holds versions nobody has read: animation
    // setting a chain of bones top-down then costs one walk, not one per bone.
    if (_dirty && !_seen)
        return;
    _dirty = true;
    _seen = false;
    ++_version;
    for (Transform* c : _children)
        c->MarkDirty();
}

void Transform::NoteSeen() const
{
    for (const Transform* t = this; t && !t->_seen; t = t->_parent)
        t->_seen = true;
}

void Transform::UpdateWorld() const
{
    // translate * rotate * scale, written out: the rotation's columns scaled, the position last. The same
    // numbers as the three matrix products, which cost most of this on deep rigs.
    const glm::mat3 r = glm::mat3_cast(_localRotation);
    const Matrix4 local(Vector4(r[0] * _localScale.x, 0.0f), Vector4(r[1] * _localScale.y, 0.0f),
                        Vector4(r[2] * _localScale.z, 0.0f), Vector4(_localPosition, 1.0f));
    if (_parent) {
        _world = _parent->localToWorldMatrix() * local;
        _worldRotation = _parent->rotation() * _localRotation;
    } else {
        _world = local;
        _worldRotation = _localRotation;
    }
    _dirty = false;
}

const Matrix4& Transform::worldToLocalMatrix() const
{
    const Matrix4& world = localToWorldMatrix();
    if (!_hasInverse || _inverseVersion != _version) {
        _inverse = glm::inverse(world);
        _inverseVersion = _version;
        _hasInverse = true;
    }
    return _inverse;
}

Vector3 Transform::lossyScale() const
{
    // Scales are multiplied axis by axis with rotations ignored, so under a rotated, unevenly
    // scaled parent this is only an approximation.
    Vector3 s = _localScale;
    for (const Transform* p = _parent; p; p = p->_parent)
        s *= p->_localScale;
    return s;
}

void Transform::SetLocalPosition(const Vector3& p)
{
    _localPosition = p;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& q)
{
    _localRotation = glm::normalize(q);
    MarkDirty();
}

void Transform::SetLocalScale(const Vector3& s)
{
    _localScale = s;
    MarkDirty();
}

void Transform::SetPosition(const Vector3& p)
{
    _localPosition = _parent ? _parent->InverseTransformPoint(p) : p;
    MarkDirty();
}

void Transform::SetRotation(const Quaternion& q)
{
    _localRotation = glm::normalize(_parent ? glm::inverse(_parent->rotation()) * q : q);
    MarkDirty();
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q)
{
    // The order does not matter: each world value is converted with the parent's pose alone.
    SetPosition(p);
    SetRotation(q);
}

void Transform::SetForward(const Vector3& dir)
{
    // The limit is on the squared length, so directions shorter than 1e-6 are ignored.
    if (SqrMagnitude(dir) < 1e-12f)
        return;
    SetRotation(LookRotation(dir, Vec3Up()));
}

Vector3 Transform::TransformPoint(const Vector3& p) const
{
    return Vector3(localToWorldMatrix() * Vector4(p, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const
{
    return Vector3(worldToLocalMatrix() * Vector4(p, 1.0f));
}

Vector3 Transform::TransformVector(const Vector3& v) const
{
    return Vector3(localToWorldMatrix() * Vector4(v, 0.0f));
}

void Transform::Translate(const Vector3& delta, Space space)
{
    // TransformDirection turns the offset but does not scale it, so the distance is in world units
    // even under a scaled parent.
    if (space == Space::Self)
        SetPosition(position() + TransformDirection(delta));
    else
        SetPosition(position() + delta);
}

void Transform::Rotate(const Vector3& eulerDegrees, Space space)
{
    Quaternion r = Euler(eulerDegrees);
    // A self turn multiplies on the right of the current rotation, a world turn on the left.
    if (space == Space::Self)
        SetLocalRotation(_localRotation * r);
    else
        SetRotation(r * rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp)
{
    Vector3 d = target - position();
    if (SqrMagnitude(d) < 1e-12f)
        return;
    SetRotation(LookRotation(d, worldUp));
}

int Transform::GetSiblingIndex() const
{
    if (!_parent)
        return _gameObject->RootIndex();
    auto it = std::find(_parent->_children.begin(), _parent->_children.end(), this);
    return static_cast<int>(it - _parent->_children.begin());
}

void Transform::SetSiblingIndex(int index)
{
    // Roots are not reordered by this call.
    if (!_parent)
        return;
    auto& sib = _parent->_children;
    auto it = std::find(sib.begin(), sib.end(), this);
    sib.erase(it);
    // Clamped after the removal, when the size is one smaller: with 4 siblings, SetAsLastSibling's
    // 1 << 30 becomes 3, the end of the remaining three.
    index = std::clamp(index, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + index, this);
}

void Transform::SetAsLastSibling()
{
    SetSiblingIndex(1 << 30);
}
void Transform::SetAsFirstSibling()
{
    SetSiblingIndex(0);
}

Transform* Transform::root()
{
    Transform* t = this;
    while (t->_parent)
        t = t->_parent;
    return t;
}

bool Transform::IsChildOf(const Transform& other) const
{
    for (const Transform* t = this; t; t = t->_parent)
        if (t == &other)
            return true;
    return false;
}

Transform* Transform::Find(std::string_view path) const
{
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (Transform* c : _children) {
        if (c->_gameObject->name() == head) {
            if (slash == std::string_view::npos)
                return c;
            // If this child has no match further down, later siblings of the same name are tried.
            if (Transform* t = c->Find(path.substr(slash + 1)))
                return t;
        }
    }
    return nullptr;
}

void Transform::DetachFromParent()
{
    if (!_parent)
        return;
    // Leaves the root list and the dirty flag alone; SetParent updates both after the call.
    auto& sib = _parent->_children;
    sib.erase(std::find(sib.begin(), sib.end(), this));
    _parent = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    if (parent == _parent)
        return;
    // IsChildOf is true for the transform itself, so parenting to itself is refused too.
    if (parent && parent->IsChildOf(*this))
        return; // would make a cycle
    // Taken before unlinking, while the old parent still contributes to the world pose.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    bool wasActive = _gameObject->activeInHierarchy();
    DetachFromParent();
    _gameObject->SetRootListed(parent == nullptr);
    _parent = parent;
    if (parent)
        parent->_children.push_back(this);
    if (worldPositionStays) {
        _localPosition = parent ? parent->InverseTransformPoint(wp) : wp;
        _localRotation = glm::normalize(parent ? glm::inverse(parent->rotation()) * wr : wr);
        // A world scale of 6 under a parent scale of 3 gives 2; an axis where the parent is 0
        // keeps the world value, avoiding a division by zero.
        Vector3 ps = parent ? parent->lossyScale() : Vector3(1.0f);
        _localScale = Vector3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                              ps.z != 0 ? ws.z / ps.z : ws.z);
    }
    MarkDirty();
    // Comes last because it may run OnEnable or OnDisable, which then see the new parent and pose.
    _gameObject->HierarchyActivationChanged(wasActive);
}

} // namespace platform
