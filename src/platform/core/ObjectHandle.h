#pragma once
// Generation-checked handles that tell whether a GameObject or Component still exists, so that tweens,
// pools and game code can hold a reference across frames without dangling.

#include <cstdint>
#include <vector>

namespace platform {

struct ObjectHandle {
    uint32_t slot = 0;
    uint32_t generation = 0; ///< 0: no object
    explicit operator bool() const { return generation != 0; }
    bool operator==(const ObjectHandle&) const = default;
};

class ObjectRegistry {
public:
    ObjectHandle Acquire();
    void Release(ObjectHandle h);
    bool IsAlive(ObjectHandle h) const
    {
        return h.generation != 0 && h.slot < _generations.size() && _generations[h.slot] == h.generation;
    }
    int LiveCount() const { return _live; }

private:
    std::vector<uint32_t> _generations;
    std::vector<uint32_t> _free;
    uint32_t _next = 1;
    int _live = 0;
};

/// True while the engine running on this thread still holds the object behind `h`.
bool IsAlive(ObjectHandle h);

/// A pointer that answers null once its object has been destroyed.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(T* p) : _ptr(p), _handle(p ? p->handle() : ObjectHandle{}) {}
    T* Get() const { return _ptr && platform::IsAlive(_handle) ? _ptr : nullptr; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const T* p) const { return Get() == p; }

private:
    T* _ptr = nullptr;
    ObjectHandle _handle;
};

} // namespace platform
