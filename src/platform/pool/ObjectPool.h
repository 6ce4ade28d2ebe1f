#pragma once
// The object pool: template instances handed out by Spawn and taken back by Despawn (at once or after some
// scaled time), so that bullets, effects, pickups and messages are reused instead of made per use. It owns
// the instances while they rest in it; it never destroys an object in use, and never hands out a dead one.
//
//   GameObject* bullet = Pool::Spawn(bulletTemplate, muzzle.position(), muzzle.rotation(), garbage);
//   Pool::Despawn(bullet, 3.0f);   // back into the pool after 3 s of game time
//
// Resting instances live, inactive, under one container object ("ObjectPool") that is kept across scene
// loads, so a reload does not throw away what was warmed up. Instances in use sit under scene objects and
// die with their scene; the pool notices (generation-checked handles) and forgets them. A component of a
// pooled instance must therefore hold scene objects as Ref<T> (or look them up again in OnSpawn): a raw
// pointer to an object of the previous scene dangles after a reload.

#include "platform/core/Engine.h"
#include "platform/pool/IPoolable.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

/// Figures of one template's pool, for the inspector.
struct PoolStats {
    const Template* tmpl = nullptr;
    std::string name; ///< the template's name when the pool first saw it
    int inUse = 0;    ///< spawned, alive and not despawned yet
    int free = 0;     ///< resting in the pool, ready to be reused
    int created = 0;  ///< instances made for this template since the pool started
};

/// The engine service behind Pool. Pools are keyed by the Template object's address: keep a template alive
/// (and at one address) for as long as its instances are in use.
class ObjectPool final : public EngineService {
public:
    explicit ObjectPool(Engine& engine);
    ~ObjectPool() override;
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    /// Adds the pool to `engine` and hooks its delayed despawns; once per engine.
    static ObjectPool& Install(Engine& engine);
    /// The running engine's pool, or null.
    static ObjectPool* Current();
    /// The running engine's pool; asserts that it is installed.
    static ObjectPool& Get();

    /// An active instance of `tmpl` at the world pose under `parent` (null: at the root): a resting one if
    /// there is one, else a new one (Instantiate). Its IPoolable components get OnSpawn once it is placed and
    /// active. A reused instance keeps its local scale.
    GameObject* Spawn(const Template& tmpl, const Vector3& position, const Quaternion& rotation,
                      Transform* parent = nullptr);
    /// Deactivates `obj`, parents it under the pool's container and calls OnDespawn. Nothing happens when it
    /// is already resting or is being destroyed; an object the pool did not spawn is destroyed, with a
    /// warning. A pending delayed despawn of `obj` is dropped.
    void Despawn(GameObject* obj);
    /// Despawns `obj` once `delaySeconds` of scaled game time have passed (never while the time scale is 0),
    /// in the first frame at or after that time, after the frame's tweens. [Units: s] <= 0: at once.
    /// A later delayed despawn of the same object replaces this one; a despawn or destroy meanwhile drops it.
    void Despawn(GameObject* obj, float delaySeconds);
    /// Makes resting instances of `tmpl` until at least `count` rest in the pool. They are built under the
    /// inactive container, so their components get Awake/OnEnable only at their first Spawn.
    void Prewarm(const Template& tmpl, int count);
    /// Destroys every resting instance (at the end of the frame); instances in use are left alone.
    void Clear();
    /// Destroys the resting instances of `tmpl` only (at the end of the frame).
    void Clear(const Template& tmpl);

    int InUseCount(const Template& tmpl); ///< alive instances of `tmpl` spawned and not despawned
    int FreeCount(const Template& tmpl);  ///< alive instances of `tmpl` resting in the pool
    /// True when `obj` is an instance this pool made (in use or resting).
    bool IsPooled(const GameObject* obj) const;
    /// True when `obj` is an instance this pool made that rests in it.
    bool IsResting(const GameObject* obj) const;
    /// Delayed despawns waiting for their time (including ones already dropped but not yet swept).
    int PendingDespawnCount() const { return static_cast<int>(_timers.size()); }
    /// Appends one entry per template the pool has seen, in first-use order (allocates: inspector only).
    void GetStats(std::vector<PoolStats>& out);
    /// The inactive object resting instances live under; made on first use, kept across scene loads.
    GameObject& Container();

private:
    struct Instance {
        GameObject* obj = nullptr;
        ObjectHandle handle;
    };
    struct TemplatePool {
        const Template* tmpl = nullptr;
        std::string name;
        std::vector<Instance> free;  ///< resting; may hold dead entries, skipped and swept lazily
        std::vector<Instance> inUse; ///< spawned; may hold dead entries (scene unloaded, destroyed)
        int created = 0;
    };
    /// What the pool knows about one of its instances, indexed by the instance's handle slot.
    struct Record {
        uint32_t generation = 0;   ///< the instance's handle generation; 0: no instance here
        int32_t pool = -1;         ///< index into _pools
        int32_t inUseIndex = -1;   ///< index into its pool's inUse list while in use
        uint32_t despawnToken = 0; ///< the pending delayed despawn's token; 0: none
        bool resting = false;
    };
    struct Timer {
        GameObject* obj = nullptr;
        ObjectHandle handle;
        uint32_t token = 0; ///< 0: an object the pool did not spawn, destroyed when due
        int64_t frame = 0;  ///< frame of the request: never fires in that frame
        double due = 0.0;   ///< [Units: s] scaled time at which it fires
    };

    int PoolIndex(const Template& tmpl);
    Record* Find(const GameObject* obj);
    const Record* Find(const GameObject* obj) const;
    Record& Register(GameObject* obj, int pool);
    bool IsUsable(const Instance& i) const;
    void AddInUse(int pool, GameObject* obj);
    void RemoveInUse(int pool, int index);
    void DespawnNow(GameObject* obj);
    void Notify(GameObject* obj, bool spawned);
    void PruneInUse(int pool);
    void PruneFree(int pool);
    void RunTimers();

    Engine& _engine;
    int _hook = 0;
    GameObject* _container = nullptr;
    ObjectHandle _containerHandle;
    std::vector<TemplatePool> _pools;
    std::unordered_map<const Template*, int> _poolIndex;
    std::vector<Record> _records;
    std::vector<Timer> _timers;
    std::vector<IPoolable*> _notifyStack; ///< nested notifications append and truncate back
    uint32_t _nextToken = 1;
    size_t _instancesMade = 0; ///< by every template together, for the container's child list
};

/// Static front door to the running engine's object pool.
struct Pool {
    static GameObject* Spawn(const Template& tmpl, const Vector3& position = Vector3(0.0f),
                             const Quaternion& rotation = Quaternion(1.0f, 0.0f, 0.0f, 0.0f),
                             Transform* parent = nullptr);
    /// Spawns and returns the instance's component T (null, with a warning, when it has none).
    template <class T>
    static T* Spawn(const Template& tmpl, const Vector3& position = Vector3(0.0f),
                    const Quaternion& rotation = Quaternion(1.0f, 0.0f, 0.0f, 0.0f),
                    Transform* parent = nullptr)
    {
        GameObject* obj = Spawn(tmpl, position, rotation, parent);
        T* c = obj->GetComponent<T>();
        if (!c)
            Log::Warning("pool: template '{}' has no component of the asked type on its root", tmpl.name);
        return c;
    }
    static void Despawn(GameObject* obj);
    static void Despawn(GameObject* obj, float delaySeconds);
    static void Prewarm(const Template& tmpl, int count);
};

} // namespace platform
