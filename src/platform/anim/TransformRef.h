#pragma once
// A transform reference that answers null once its object has been destroyed, for the bones, sources and
// targets that animators and constraints hold across frames.

#include "platform/core/GameObject.h"

namespace platform {

/// A Transform pointer checked against its object's handle; converts from a plain `Transform*`.
class TransformRef {
public:
    TransformRef() = default;
    TransformRef(Transform* t) : _t(t), _handle(t ? t->gameObject().handle() : ObjectHandle{}) {}
    TransformRef(Transform& t) : TransformRef(&t) {}

    /// The transform, or null when none was set or its object has been destroyed.
    Transform* Get() const { return _t && IsAlive(_handle) ? _t : nullptr; }
    Transform* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Transform* t) const { return Get() == t; }

private:
    Transform* _t = nullptr;
    ObjectHandle _handle;
};

} // namespace platform
