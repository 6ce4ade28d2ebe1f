#pragma once
// Position, rotation and scale of a GameObject, in a parent-child hierarchy with ordered siblings.
// Local values are stored; world values are computed (and cached until something above changes).

#include "platform/math/Rotation.h"

#include <string_view>
#include <vector>

namespace platform {

class GameObject;

enum class Space { World, Self };

class Transform {
public:
    explicit Transform(GameObject& owner) : _gameObject(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *_gameObject; }

    // Hierarchy
    Transform* parent() const { return _parent; }
    /// Moves under `parent` (null: to the root). With worldPositionStays the world pose is kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(_children.size()); }
    Transform* GetChild(int index) const { return _children.at(static_cast<size_t>(index)); }
    const std::vector<Transform*>& children() const { return _children; }
    /// Room for `count` children, so that parenting that many here later allocates nothing.
    void ReserveChildren(size_t count) { _children.reserve(count); }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index); ///< clamped to the sibling range
    void SetAsLastSibling();         ///< draws on top of its siblings
    void SetAsFirstSibling();
    Transform* root();
    bool IsChildOf(const Transform& other) const; ///< true for itself too
    /// The first direct child with this name, or null; "a/b" walks down.
    Transform* Find(std::string_view path) const;

    // Local pose
    Vector3 localPosition() const { return _localPosition; }
    void SetLocalPosition(const Vector3& p);
    Quaternion localRotation() const { return _localRotation; }
    void SetLocalRotation(const Quaternion& q);
    Vector3 localScale() const { return _localScale; }
    void SetLocalScale(const Vector3& s);
    Vector3 localEulerAngles() const { return EulerAngles(_localRotation); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Euler(e)); }

    // World pose
    Vector3 position() const { return Vector3(localToWorldMatrix()[3]); }
    void SetPosition(const Vector3& p);
    Quaternion rotation() const
    {
        localToWorldMatrix();
        return _worldRotation;
    }
    void SetRotation(const Quaternion& q);
    Vector3 eulerAngles() const { return EulerAngles(rotation()); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Euler(e)); }
    Vector3 lossyScale() const;
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 forward() const { return rotation() * Vec3Forward(); }
    Vector3 right() const { return rotation() * Vec3Right(); }
    Vector3 up() const { return rotation() * Vec3Up(); }
    /// Turns the object so that its forward is `dir` (zero: no change).
    void SetForward(const Vector3& dir);

    const Matrix4& localToWorldMatrix() const
    {
        if (_dirty)
            UpdateWorld();
        return _world;
    }
    /// The inverse of localToWorldMatrix, kept until the world pose changes.
    const Matrix4& worldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }
    Vector3 TransformVector(const Vector3& v) const;

    void Translate(const Vector3& delta, Space space = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);
    /// Points forward at `target`, up as close to `worldUp` as possible.
    void LookAt(const Vector3& target, const Vector3& worldUp = Vec3Up());

    /// Changes every time this transform's world pose may have changed since the value was last read; lets
    /// caches skip work. Compare for equality only.
    uint32_t version() const
    {
        if (!_seen)
            NoteSeen();
        return _version;
    }

private:
    friend class GameObject;
    friend class Scene;
    void MarkDirty();
    void NoteSeen() const;
    void UpdateWorld() const;
    void DetachFromParent();

    GameObject* _gameObject;
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    Vector3 _localPosition{0.0f};
    Quaternion _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 _localScale{1.0f};
    mutable Matrix4 _world{1.0f};
    mutable Quaternion _worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    mutable bool _dirty = true;
    // Set once this version (or one below it) has been read since its last bump; always set on every
    // ancestor of a set one. A dirty subtree whose root is unseen needs no new bumps: nobody saw the old.
    mutable bool _seen = false;
    uint32_t _version = 0;
    // The world matrix's inverse as of _inverseVersion (computed from a clean matrix: any change after
    // that bumps _version).
    mutable bool _hasInverse = false;
    mutable uint32_t _inverseVersion = 0;
    mutable Matrix4 _inverse{1.0f};
};

} // namespace platform
