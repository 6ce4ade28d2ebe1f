#pragma once
// The base of every behaviour on a GameObject, with the engine's lifecycle: Awake and OnEnable when the
// object becomes active, Start once before the first Update, Update / LateUpdate / FixedUpdate each frame,
// OnDisable, OnDestroy at the end of the frame of Destroy. Routines belong to the component.

#include "platform/core/ObjectHandle.h"
#include "platform/core/Routine.h"

#include <cstdint>

namespace platform {

class GameObject;
class Transform;
class Collider;
struct Collision;

namespace componentdetail {
/// One address per component type: what AddComponent<T> made is told apart from the rest by a pointer
/// compare, without a dynamic_cast.
template <class T> inline constexpr char kTypeKey = 0;
} // namespace componentdetail

class Component {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *_gameObject; }
    Transform& transform() const;

    /// Whether this component takes part in updates; turning it off does not stop its routines.
    bool enabled() const { return _enabled; }
    void SetEnabled(bool value);
    /// Enabled, awake and on an object active in the hierarchy.
    bool isActiveAndEnabled() const;
    /// True until the component (or its object) has been destroyed at the end of a frame.
    bool IsAlive() const { return !_destroyed; }
    ObjectHandle handle() const { return _handle; }

    /// Runs `routine` at once to its first wait; it stops when this object is disabled or destroyed.
    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle& handle); ///< ends it and clears the handle
    void StopAllCoroutines();

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() { _flags |= kNoUpdate; }
    virtual void LateUpdate() { _flags |= kNoLateUpdate; }
    virtual void FixedUpdate() { _flags |= kNoFixedUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnTriggerExit(Collider& other) { (void)other; }
    virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
    virtual void OnApplicationFocus(bool hasFocus) { (void)hasFocus; }

private:
    friend class GameObject;
    friend class Scene;
    friend class RoutineScheduler;
    friend struct ComponentEvents;

    // Set by the base versions of the per-frame calls: a component that does not override a call is taken
    // off that list after its first frame.
    enum : uint8_t { kNoUpdate = 1, kNoLateUpdate = 2, kNoFixedUpdate = 4 };

    GameObject* _gameObject = nullptr;
    const void* _typeKey = nullptr; ///< the exact type AddComponent made (componentdetail::kTypeKey)
    ObjectHandle _handle;
    int _routineCount = 0;
    int32_t _sceneIndex = -1; ///< place in the scene's creation-ordered list
    uint8_t _flags = 0;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _onEnableCalled = false; ///< OnEnable ran and OnDisable has not
    bool _destroyPending = false;
    bool _destroyed = false;
};

/// Delivers the engine's calls to a component; the physics and app layers use it.
struct ComponentEvents {
    static void TriggerEnter(Component& c, Collider& other) { c.OnTriggerEnter(other); }
    static void TriggerExit(Component& c, Collider& other) { c.OnTriggerExit(other); }
    static void CollisionEnter(Component& c, const Collision& col) { c.OnCollisionEnter(col); }
    static void ApplicationFocus(Component& c, bool focus) { c.OnApplicationFocus(focus); }
};

} // namespace platform
