#pragma once
// The object pool's notifications to the components of a pooled instance.

namespace platform {

class ObjectPool;

/// Implemented (beside Component) by a component that wants to hear when its object leaves or re-enters
/// the object pool. Every such component of the instance hears it, on inactive children too.
class IPoolable {
public:
    virtual ~IPoolable() = default;

protected:
    /// After Spawn has placed the instance, parented it and activated it (so after Awake/OnEnable).
    virtual void OnSpawn() {}
    /// After Despawn has deactivated the instance (OnDisable ran) and put it back under the pool.
    virtual void OnDespawn() {}

private:
    friend class ObjectPool;
};

} // namespace platform
