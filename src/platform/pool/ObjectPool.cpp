#include "platform/pool/ObjectPool.h"

#include "platform/core/Assert.h"

#include <algorithm>
#include <memory>

namespace platform {

namespace {
// Delayed despawns run after the frame's tweens and delayed calls (which use the default order 0).
constexpr int kTimerHookOrder = 100;
// Enough for every bullet, flash and effect of a busy fight; the list grows past it only in a rare frame.
constexpr size_t kReservedTimers = 256;
constexpr size_t kReservedNotifications = 64;
} // namespace

ObjectPool::ObjectPool(Engine& engine) : _engine(engine)
{
    _timers.reserve(kReservedTimers);
    _notifyStack.reserve(kReservedNotifications);
    _hook = _engine.AddHook(
        Phase::Tweens, [this] { RunTimers(); }, kTimerHookOrder);
}

ObjectPool::~ObjectPool()
{
    // The engine destroys its scene before its services, so no instance is touched here.
    _engine.RemoveHook(_hook);
}

ObjectPool& ObjectPool::Install(Engine& engine)
{
    FP_ASSERT(engine.GetService<ObjectPool>() == nullptr, "the object pool is installed once per engine");
    return engine.AddService(std::make_unique<ObjectPool>(engine));
}

ObjectPool* ObjectPool::Current()
{
    return CurrentService<ObjectPool>();
}

ObjectPool& ObjectPool::Get()
{
    return RequireService<ObjectPool>("the object pool is used before ObjectPool::Install on this engine");
}

GameObject& ObjectPool::Container()
{
    if (!_container || !_engine.objects.IsAlive(_containerHandle) || _container->IsDestroyPending()) {
        // Inactive, so that resting instances are inactive in the hierarchy and prewarmed ones do not wake.
        _container = _engine.scene.CreateObject("ObjectPool", nullptr);
        _container->SetActive(false);
        _container->DontDestroyOnLoad();
        _containerHandle = _container->handle();
        _container->transform().ReserveChildren(_instancesMade);
    }
    return *_container;
}

int ObjectPool::PoolIndex(const Template& tmpl)
{
    auto it = _poolIndex.find(&tmpl);
    if (it != _poolIndex.end())
        return it->second;
    int index = static_cast<int>(_pools.size());
    TemplatePool& p = _pools.emplace_back();
    p.tmpl = &tmpl;
    p.name = tmpl.name;
    _poolIndex.emplace(&tmpl, index);
    return index;
}

ObjectPool::Record* ObjectPool::Find(const GameObject* obj)
{
    const ObjectHandle h = obj->handle();
    if (h.slot >= _records.size())
        return nullptr;
    Record& r = _records[h.slot];
    return r.generation == h.generation && r.pool >= 0 ? &r : nullptr;
}

const ObjectPool::Record* ObjectPool::Find(const GameObject* obj) const
{
    return const_cast<ObjectPool*>(this)->Find(obj);
}

ObjectPool::Record& ObjectPool::Register(GameObject* obj, int pool)
{
    const ObjectHandle h = obj->handle();
    if (h.slot >= _records.size())
        _records.resize(h.slot + 1);
    Record& r = _records[h.slot];
    r = Record{};
    r.generation = h.generation;
    r.pool = pool;
    TemplatePool& p = _pools[static_cast<size_t>(pool)];
    p.created++;
    // Room for every instance made so far in both lists, taken now while making one allocates anyway: a
    // later frame where more of them than ever rest (or are out) at once then pushes without allocating.
    const size_t want = static_cast<size_t>(p.created);
    if (p.free.capacity() < want)
        p.free.reserve(std::max(want, 2 * p.free.capacity()));
    if (p.inUse.capacity() < want)
        p.inUse.reserve(std::max(want, 2 * p.inUse.capacity()));
    // Likewise the container's child list, which holds every resting instance of every template.
    ++_instancesMade;
    if (_container && _engine.objects.IsAlive(_containerHandle)) {
        Transform& home = _container->transform();
        if (home.children().capacity() < _instancesMade)
            home.ReserveChildren(std::max(_instancesMade, 2 * home.children().capacity()));
    }
    return r;
}

bool ObjectPool::IsUsable(const Instance& i) const
{
    return _engine.objects.IsAlive(i.handle) && !i.obj->IsDestroyPending();
}

void ObjectPool::AddInUse(int pool, GameObject* obj)
{
    auto& list = _pools[static_cast<size_t>(pool)].inUse;
    Record* r = Find(obj);
    r->inUseIndex = static_cast<int32_t>(list.size());
    r->resting = false;
    list.push_back({obj, obj->handle()});
}

void ObjectPool::RemoveInUse(int pool, int index)
{
    auto& list = _pools[static_cast<size_t>(pool)].inUse;
    const size_t i = static_cast<size_t>(index);
    FP_ASSERT(i < list.size(), "pool record points past its in-use list");
    if (i >= list.size())
        return;
    list[i] = list.back();
    list.pop_back();
    if (i < list.size() && _engine.objects.IsAlive(list[i].handle))
        if (Record* moved = Find(list[i].obj))
            moved->inUseIndex = static_cast<int32_t>(i);
}

void ObjectPool::PruneInUse(int pool)
{
    auto& list = _pools[static_cast<size_t>(pool)].inUse;
    for (size_t i = 0; i < list.size();) {
        if (_engine.objects.IsAlive(list[i].handle)) {
            ++i;
            continue;
        }
        list[i] = list.back();
        list.pop_back();
        if (i < list.size() && _engine.objects.IsAlive(list[i].handle))
            if (Record* moved = Find(list[i].obj))
                moved->inUseIndex = static_cast<int32_t>(i);
    }
}

void ObjectPool::PruneFree(int pool)
{
    auto& list = _pools[static_cast<size_t>(pool)].free;
    std::erase_if(list, [this](const Instance& i) { return !IsUsable(i); });
}

void ObjectPool::Notify(GameObject* obj, bool spawned)
{
    // A callback may spawn or despawn other instances: those append past our range and truncate back to
    // their own start, so iterate by index and never hold a reference into the list.
    const size_t start = _notifyStack.size();
    obj->GetComponentsInChildren<IPoolable>(_notifyStack, true);
    const size_t end = _notifyStack.size();
    for (size_t i = start; i < end; ++i) {
        IPoolable* p = _notifyStack[i];
        if (spawned)
            p->OnSpawn();
        else
            p->OnDespawn();
    }
    _notifyStack.resize(start);
}

GameObject* ObjectPool::Spawn(const Template& tmpl, const Vector3& position, const Quaternion& rotation,
                              Transform* parent)
{
    const int pool = PoolIndex(tmpl);
    GameObject* obj = nullptr;
    auto& free = _pools[static_cast<size_t>(pool)].free;
    while (!free.empty()) {
        Instance i = free.back();
        free.pop_back();
        if (IsUsable(i)) {
            obj = i.obj;
            break;
        }
    }
    if (obj) {
        // Placed while still inactive, so that OnEnable (and a first Awake) see the final pose and parent.
        AddInUse(pool, obj);
        Transform& t = obj->transform();
        t.SetParent(parent, false);
        t.SetPositionAndRotation(position, rotation);
        obj->SetActive(true);
    } else {
        obj = _engine.scene.Instantiate(tmpl, position, rotation, parent);
        Register(obj, pool);
        AddInUse(pool, obj);
    }
    Notify(obj, true);
    return obj;
}

void ObjectPool::Despawn(GameObject* obj)
{
    if (!obj)
        return;
    Record* r = Find(obj);
    if (!r) {
        if (obj->IsAlive() && !obj->IsDestroyPending()) {
            Log::Warning("pool: despawn of '{}', which the pool did not spawn: destroyed instead",
                         obj->name());
            GameObject::Destroy(obj);
        }
        return;
    }
    if (r->resting || !obj->IsAlive() || obj->IsDestroyPending())
        return;
    DespawnNow(obj);
}

void ObjectPool::DespawnNow(GameObject* obj)
{
    Record* r = Find(obj);
    const int pool = r->pool;
    r->despawnToken = 0;
    RemoveInUse(pool, r->inUseIndex);
    r->inUseIndex = -1;
    // Resting from here on, so that a callback below that despawns it again does nothing.
    r->resting = true;
    obj->SetActive(false);
    obj->transform().SetParent(&Container().transform(), false);
    Notify(obj, false);
    // Offered for reuse only now, so that a spawn made from OnDisable/OnDespawn never gets this instance.
    _pools[static_cast<size_t>(pool)].free.push_back({obj, obj->handle()});
}

void ObjectPool::Despawn(GameObject* obj, float delaySeconds)
{
    if (!obj)
        return;
    if (delaySeconds <= 0.0f) {
        Despawn(obj);
        return;
    }
    if (!obj->IsAlive() || obj->IsDestroyPending())
        return;
    Timer t;
    t.obj = obj;
    t.handle = obj->handle();
    t.frame = _engine.time.frameCount;
    t.due = _engine.time.time + static_cast<double>(delaySeconds);
    if (Record* r = Find(obj)) {
        if (r->resting)
            return;
        if (++_nextToken == 0)
            _nextToken = 1;
        r->despawnToken = _nextToken;
        t.token = _nextToken;
    } else {
        Log::Warning("pool: delayed despawn of '{}', which the pool did not spawn: it will be destroyed",
                     obj->name());
    }
    _timers.push_back(t);
}

void ObjectPool::RunTimers()
{
    const TimeState& time = _engine.time;
    const size_t n = _timers.size();
    size_t w = 0;
    for (size_t i = 0; i < n; ++i) {
        const Timer t = _timers[i];
        if (!_engine.objects.IsAlive(t.handle) || t.obj->IsDestroyPending())
            continue; // destroyed meanwhile
        Record* r = t.token ? Find(t.obj) : nullptr;
        if (t.token && (!r || r->resting || r->despawnToken != t.token))
            continue; // despawned meanwhile, or replaced by a later delayed despawn
        // Same rule as a routine's timed wait: a later frame whose time reached the due time.
        const bool due = time.frameCount > t.frame && time.time + 1e-7 >= t.due;
        if (!due) {
            _timers[w++] = t;
            continue;
        }
        if (t.token)
            DespawnNow(t.obj);
        else
            GameObject::Destroy(t.obj);
    }
    // Requests made by the callbacks above were appended past n: keep them, in order.
    for (size_t i = n; i < _timers.size(); ++i)
        _timers[w++] = _timers[i];
    _timers.resize(w);
}

void ObjectPool::Prewarm(const Template& tmpl, int count)
{
    const int pool = PoolIndex(tmpl);
    PruneFree(pool);
    while (static_cast<int>(_pools[static_cast<size_t>(pool)].free.size()) < count) {
        GameObject* obj = _engine.scene.Instantiate(tmpl, Vector3(0.0f), Quaternion(1.0f, 0.0f, 0.0f, 0.0f),
                                                    &Container().transform());
        obj->SetActive(false);
        Record& r = Register(obj, pool);
        r.resting = true;
        _pools[static_cast<size_t>(pool)].free.push_back({obj, obj->handle()});
    }
}

void ObjectPool::Clear()
{
    for (TemplatePool& p : _pools) {
        for (const Instance& i : p.free)
            if (IsUsable(i))
                GameObject::Destroy(i.obj);
        p.free.clear();
    }
}

void ObjectPool::Clear(const Template& tmpl)
{
    auto it = _poolIndex.find(&tmpl);
    if (it == _poolIndex.end())
        return;
    TemplatePool& p = _pools[static_cast<size_t>(it->second)];
    for (const Instance& i : p.free)
        if (IsUsable(i))
            GameObject::Destroy(i.obj);
    p.free.clear();
}

int ObjectPool::InUseCount(const Template& tmpl)
{
    auto it = _poolIndex.find(&tmpl);
    if (it == _poolIndex.end())
        return 0;
    PruneInUse(it->second);
    return static_cast<int>(_pools[static_cast<size_t>(it->second)].inUse.size());
}

int ObjectPool::FreeCount(const Template& tmpl)
{
    auto it = _poolIndex.find(&tmpl);
    if (it == _poolIndex.end())
        return 0;
    PruneFree(it->second);
    return static_cast<int>(_pools[static_cast<size_t>(it->second)].free.size());
}

bool ObjectPool::IsPooled(const GameObject* obj) const
{
    return obj && Find(obj) != nullptr;
}

bool ObjectPool::IsResting(const GameObject* obj) const
{
    const Record* r = obj ? Find(obj) : nullptr;
    return r && r->resting;
}

void ObjectPool::GetStats(std::vector<PoolStats>& out)
{
    for (size_t i = 0; i < _pools.size(); ++i) {
        PruneInUse(static_cast<int>(i));
        PruneFree(static_cast<int>(i));
        const TemplatePool& p = _pools[i];
        out.push_back(
            {p.tmpl, p.name, static_cast<int>(p.inUse.size()), static_cast<int>(p.free.size()), p.created});
    }
}

// ---- front door ------------------------------------------------------------------------------------

GameObject* Pool::Spawn(const Template& tmpl, const Vector3& position, const Quaternion& rotation,
                        Transform* parent)
{
    return ObjectPool::Get().Spawn(tmpl, position, rotation, parent);
}

void Pool::Despawn(GameObject* obj)
{
    ObjectPool::Get().Despawn(obj);
}
void Pool::Despawn(GameObject* obj, float delaySeconds)
{
    ObjectPool::Get().Despawn(obj, delaySeconds);
}
void Pool::Prewarm(const Template& tmpl, int count)
{
    ObjectPool::Get().Prewarm(tmpl, count);
}

} // namespace platform
