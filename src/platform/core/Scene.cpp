/*
 * Implements the life cycle of game objects and components: creation, activation, first start,
 * per-frame updates and deferred destruction. Creating or attaching registers a component with the
 * scene, activation wakes it, and RunStarts later moves it from the pending list into the update
 * lists, which the update passes walk in creation order. Destroy calls queue their target, and
 * FlushDestroys runs the callbacks and then lets CompactLists free the memory. Between those two
 * moments a destroyed component stays allocated with _destroyed set, so the passes test that flag
 * before calling into it. User callbacks can re-enter nearly all of this code, which is why state
 * flags are set before a callback runs and loops go by index.
 */
#include "platform/core/Scene.h"

#include "platform/core/Assert.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <algorithm>

namespace platform {

// ---- handles ---------------------------------------------------------------------------------------

ObjectHandle ObjectRegistry::Acquire()
{
    uint32_t slot;
    if (!_free.empty()) {
        slot = _free.back();
        _free.pop_back();
    } else {
        slot = static_cast<uint32_t>(_generations.size());
        _generations.push_back(0);
    }
    // Generation 0 marks a free slot, so the counter skips it when it wraps. A reused slot gets a
    // fresh number: if slot 3 was handed out with generation 7 and comes back with 12, an old {3,
    // 7} no longer matches.
    uint32_t gen = _next++;
    if (_next == 0)
        _next = 1;
    _generations[slot] = gen;
    ++_live;
    return {slot, gen};
}

void ObjectRegistry::Release(ObjectHandle h)
{
    // A stale handle is ignored; otherwise a second release would put the slot into _free twice
    // and two later objects would share it.
    if (!IsAlive(h))
        return;
    _generations[h.slot] = 0;
    _free.push_back(h.slot);
    --_live;
}

// With no engine running, any handle counts as dead.
bool IsAlive(ObjectHandle h)
{
    Engine* e = Engine::Current();
    return e && e->objects.IsAlive(h);
}

// ---- Component -------------------------------------------------------------------------------------

Component::~Component() = default;

Transform& Component::transform() const
{
    return _gameObject->transform();
}

// _awoken is part of the test, so an enabled component on an active object still reads as inactive
// until its Awake has been reached.
bool Component::isActiveAndEnabled() const
{
    return _enabled && _awoken && !_destroyed && _gameObject->activeInHierarchy();
}

void Component::SetEnabled(bool value)
{
    if (_enabled == value)
        return;
    _enabled = value;
    // Bumped even when the object is inactive, so that the next RunStarts looks through the
    // pending list again.
    if (value)
        ++_gameObject->_scene->_activationEpoch;
    // Before Awake, or under an inactive object, only the flag is stored; ApplyActivation reads it
    // later and calls OnEnable then.
    if (!_awoken || _destroyed || !_gameObject->activeInHierarchy())
        return;
    // _onEnableCalled keeps OnEnable and OnDisable strictly paired. It changes before the
    // callback, so a nested SetEnabled sees the new state and does not repeat the call.
    if (value && !_onEnableCalled) {
        _onEnableCalled = true;
        OnEnable();
    } else if (!value && _onEnableCalled) {
        _onEnableCalled = false;
        OnDisable();
    }
}

RoutineHandle Component::StartCoroutine(Routine routine)
{
    // _enabled is not tested: a disabled component may start routines, and disabling one does not
    // stop those it has. Deactivating the object or destroying the component does.
    if (!_gameObject->activeInHierarchy() || _destroyed) {
        Log::Warning("StartCoroutine on '{}', whose object is inactive: the routine does not run",
                     _gameObject->name());
        return {};
    }
    return Engine::Current()->routines.Start(std::move(routine), this);
}

void Component::StopCoroutine(RoutineHandle& handle)
{
    Engine::Current()->routines.Stop(handle);
    handle = {};
}

void Component::StopAllCoroutines()
{
    Engine::Current()->routines.StopAllOf(this);
}

// ---- GameObject ------------------------------------------------------------------------------------

GameObject::GameObject(Scene& scene, std::string_view name)
    : _scene(&scene), _name(name), _handle(scene._registry.Acquire()), _transform(*this)
{}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string_view name, Transform* parent)
{
    Engine* e = Engine::Current();
    FP_ASSERT(e != nullptr, "GameObject::Create with no engine running");
    return e->scene.CreateObject(name, parent);
}

void GameObject::Destroy(GameObject* obj)
{
    if (obj)
        obj->_scene->Destroy(obj);
}

void GameObject::Destroy(Component* c)
{
    if (c)
        c->_gameObject->_scene->Destroy(c);
}

void GameObject::SetLayer(int layer)
{
    // Where the assert lets execution continue, the clamp still keeps the range: 40 is stored as
    // 31.
    FP_ASSERT(layer >= 0 && layer < 32, "a layer is 0..31");
    _layer = std::clamp(layer, 0, 31);
}

void GameObject::SetLayerRecursively(int layer)
{
    SetLayer(layer);
    for (Transform* c : _transform.children())
        c->gameObject().SetLayerRecursively(layer);
}

void GameObject::DontDestroyOnLoad()
{
    // DestroyForLoad looks at the flag on root objects alone, so a child passes the request up to
    // its root, which keeps the whole tree.
    if (_transform.parent()) {
        Log::Warning("DontDestroyOnLoad on '{}', which is not a root object: its root is kept", _name);
        _transform.root()->gameObject().DontDestroyOnLoad();
        return;
    }
    _keepAcrossLoads = true;
}

// Reads the parent's cached flag instead of walking up, so a parent must be updated before its
// children. ApplyActivation keeps that order.
bool GameObject::ComputeActiveInHierarchy() const
{
    if (!_activeSelf || _constructing || _destroyed)
        return false;
    const Transform* p = _transform.parent();
    return p == nullptr || p->gameObject()._activeInHierarchy;
}

void GameObject::SetActive(bool value)
{
    if (_activeSelf == value)
        return;
    bool was = _activeInHierarchy;
    _activeSelf = value;
    HierarchyActivationChanged(was);
}

// `wasActive` is the state before the caller's change. Under an inactive parent, SetActive(true)
// computes false both before and after, so no callback runs until the parent wakes.
void GameObject::HierarchyActivationChanged(bool wasActive)
{
    bool now = ComputeActiveInHierarchy();
    if (now == wasActive) {
        _activeInHierarchy = now;
        return;
    }
    ApplyActivation(now);
}

// Sets the object's own flag first, then handles its components, then its children. Callbacks and
// the children's ComputeActiveInHierarchy therefore already see the new state.
void GameObject::ApplyActivation(bool active)
{
    _activeInHierarchy = active;
    if (active)
        ++_scene->_activationEpoch;
    RoutineScheduler& routines = Engine::Current()->routines;
    // The size is read again each round because Awake or OnEnable may attach components. Attach
    // wakes those itself, and the _awoken and _onEnableCalled flags keep this loop from doing it
    // twice.
    for (size_t i = 0; i < _components.size(); ++i) {
        Component* c = _components[i].get();
        if (c->_destroyed)
            continue;
        if (active) {
            if (!c->_awoken) {
                c->_awoken = true;
                c->Awake();
            }
            // The nested call that switched the object off has already walked the components and
            // children, so continuing here would enable parts of an inactive object.
            if (!_activeInHierarchy)
                return; // Awake turned the object off again
            if (c->_enabled && !c->_onEnableCalled) {
                c->_onEnableCalled = true;
                c->OnEnable();
            }
            if (!_activeInHierarchy)
                return;
        } else {
            if (c->_onEnableCalled) {
                c->_onEnableCalled = false;
                c->OnDisable();
            }
            // Outside the _onEnableCalled test, because a disabled component can own running
            // routines too.
            routines.StopAllOf(c);
            if (_activeInHierarchy)
                return; // OnDisable turned it back on
        }
    }
    for (size_t i = 0; i < _transform.children().size(); ++i) {
        GameObject& child = _transform.children()[i]->gameObject();
        bool childNow = child.ComputeActiveInHierarchy();
        // A child switched off by its own _activeSelf computes false both ways and is skipped
        // together with its subtree.
        if (childNow != child._activeInHierarchy)
            child.ApplyActivation(childNow);
    }
}

// Owner, handle and scene registration are in place before Awake, so the callback can use them. On
// an inactive object, Awake waits for ApplyActivation.
void GameObject::Attach(std::unique_ptr<Component> c)
{
    Component* raw = c.get();
    raw->_gameObject = this;
    raw->_handle = _scene->_registry.Acquire();
    _components.push_back(std::move(c));
    ++_componentsVersion;
    _scene->Register(raw);
    if (_activeInHierarchy) {
        raw->_awoken = true;
        raw->Awake();
        if (_activeInHierarchy && raw->_enabled && !raw->_onEnableCalled && !raw->_destroyed) {
            raw->_onEnableCalled = true;
            raw->OnEnable();
        }
    }
}

int GameObject::RootIndex() const
{
    const auto& roots = _scene->_roots;
    auto it = std::find(roots.begin(), roots.end(), this);
    // An object missing from the root list also yields 0, the same as the first root.
    return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
}

void GameObject::SetRootListed(bool listed)
{
    if (listed && !_rootListed)
        _scene->AddRoot(this);
    else if (!listed && _rootListed)
        _scene->RemoveRoot(this);
}

void GameObject::FinishConstruction()
{
    bool was = _activeInHierarchy;
    // Cleared before recomputing, since ComputeActiveInHierarchy returns false while it is set.
    _constructing = false;
    HierarchyActivationChanged(was);
}

// ---- Scene -----------------------------------------------------------------------------------------

Scene::Scene(ObjectRegistry& registry) : _registry(registry)
{
    _components.reserve(1024);
    _updates.reserve(1024);
    _lateUpdates.reserve(256);
    _fixedUpdates.reserve(256);
    _pendingStart.reserve(256);
}

Scene::~Scene()
{
    DestroyAll();
}

GameObject* Scene::CreateObject(std::string_view name, Transform* parent)
{
    std::unique_ptr<GameObject> obj(new GameObject(*this, name));
    GameObject* raw = obj.get();
    raw->_sceneSlot = _objects.size();
    _objects.push_back(std::move(obj));
    if (parent) {
        // Linked by hand instead of through SetParent: a new transform starts dirty with an
        // identity local pose, so there is no world pose to keep.
        raw->_transform._parent = parent;
        parent->_children.push_back(&raw->_transform);
    } else {
        AddRoot(raw);
    }
    // There are no components or children to notify yet, so the flag is written directly.
    raw->_activeInHierarchy = raw->ComputeActiveInHierarchy();
    return raw;
}

GameObject* Scene::Instantiate(const Template& tmpl, const Vector3& position, const Quaternion& rotation,
                               Transform* parent)
{
    GameObject* root = CreateObject(tmpl.name, parent);
    // Inactive while the builder runs, so that Awake sees the whole hierarchy.
    root->_constructing = true;
    // CreateObject may have just set this to true. While it is false, Attach skips Awake and
    // children made by the builder come out inactive.
    root->_activeInHierarchy = false;
    root->_transform.SetPosition(position);
    root->_transform.SetRotation(rotation);
    if (tmpl.build)
        tmpl.build(*root);
    // Wakes the tree from the root down in one pass. If the builder called SetActive(false) on the
    // root, everything stays asleep until a later SetActive(true).
    root->FinishConstruction();
    return root;
}

void Scene::Register(Component* c)
{
    c->_sceneIndex = static_cast<int32_t>(_components.size());
    _components.push_back(c);
    // The update lists take a component only once it starts (see Enlist); room for it is made now, while
    // making a component allocates anyway.
    for (std::vector<Component*>* list : {&_updates, &_lateUpdates, &_fixedUpdates})
        if (list->capacity() < static_cast<size_t>(_liveComponents) + 1)
            list->reserve(std::max(static_cast<size_t>(_liveComponents) + 1, 2 * list->capacity()));
    _pendingStart.push_back(c);
    ++_activationEpoch;
    ++_liveComponents;
}

void Scene::AddRoot(GameObject* obj)
{
    _roots.push_back(obj);
    obj->_rootListed = true;
}

void Scene::RemoveRoot(GameObject* obj)
{
    auto it = std::find(_roots.begin(), _roots.end(), obj);
    if (it != _roots.end())
        _roots.erase(it);
    obj->_rootListed = false;
}

GameObject* Scene::Find(std::string_view name) const
{
    struct Walk {
        static GameObject* Go(GameObject* g, std::string_view n)
        {
            // An inactive object hides its whole subtree from the search, and a parent is tested
            // before its children.
            if (!g->activeInHierarchy())
                return nullptr;
            if (g->name() == n)
                return g;
            for (Transform* c : g->transform().children())
                if (GameObject* r = Go(&c->gameObject(), n))
                    return r;
            return nullptr;
        }
    };
    for (GameObject* r : _roots)
        if (GameObject* g = Walk::Go(r, name))
            return g;
    return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const
{
    struct Walk {
        static GameObject* Go(GameObject* g, std::string_view t)
        {
            if (!g->activeInHierarchy())
                return nullptr;
            if (g->tag() == t)
                return g;
            for (Transform* c : g->transform().children())
                if (GameObject* r = Go(&c->gameObject(), t))
                    return r;
            return nullptr;
        }
    };
    for (GameObject* r : _roots)
        if (GameObject* g = Walk::Go(r, tag))
            return g;
    return nullptr;
}

void Scene::RunStarts()
{
    // Nothing was added, enabled or activated since the last pass began: whatever is still pending was
    // inactive then and is now (pooled instances resting in their container, say).
    if (_activationEpoch == _startPassEpoch)
        return;
    // Recorded before the loop, so an activation or a new component caused by a Start leaves the
    // two epochs different and the next call makes another pass.
    _startPassEpoch = _activationEpoch;
    // Components added by a Start land beyond n and wait for the next pass. Handled entries become
    // null instead of being erased, which keeps the indices steady until the loop ends.
    const size_t n = _pendingStart.size();
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        Component* c = _pendingStart[i];
        if (!c || c->_destroyed) {
            _pendingStart[i] = nullptr;
            any = true;
            continue;
        }
        if (!c->isActiveAndEnabled())
            continue;
        c->_started = true;
        _pendingStart[i] = nullptr;
        any = true;
        Enlist(c);
        c->Start();
    }
    if (any)
        std::erase(_pendingStart, nullptr);
}

void Scene::Enlist(Component* c)
{
    // Into creation order (scene indices only ever keep it): a component that never starts (a pooled
    // instance resting in its container, an object never activated) costs the update passes nothing.
    auto before = [](const Component* a, const Component* b) { return a->_sceneIndex < b->_sceneIndex; };
    // Goes into all three lists; the passes drop it later from those its flags rule out. With
    // scene indices 2, 5 and 9 listed, a component with index 7 is inserted before 9.
    for (std::vector<Component*>* list : {&_updates, &_lateUpdates, &_fixedUpdates})
        list->insert(std::upper_bound(list->begin(), list->end(), c, before), c);
}

void Scene::RunUpdates()
{
    // The count is fixed up front, and entries to be dropped just set _listsDirty. Erasing here
    // would shift the elements under the loop; CompactLists does it after the destroys.
    const size_t n = _updates.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = _updates[i];
        if (c->_destroyed || (c->_flags & Component::kNoUpdate)) {
            _listsDirty = true;
            continue;
        }
        if (!c->_started || !c->isActiveAndEnabled())
            continue;
        c->Update();
    }
}

void Scene::RunLateUpdates()
{
    const size_t n = _lateUpdates.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = _lateUpdates[i];
        // Each pass tests its own flag, so a component can leave this list and stay in the others.
        if (c->_destroyed || (c->_flags & Component::kNoLateUpdate)) {
            _listsDirty = true;
            continue;
        }
        if (!c->_started || !c->isActiveAndEnabled())
            continue;
        c->LateUpdate();
    }
}

void Scene::RunFixedUpdates()
{
    const size_t n = _fixedUpdates.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = _fixedUpdates[i];
        if (c->_destroyed || (c->_flags & Component::kNoFixedUpdate)) {
            _listsDirty = true;
            continue;
        }
        if (!c->_started || !c->isActiveAndEnabled())
            continue;
        c->FixedUpdate();
    }
}

void Scene::BroadcastFocus(bool hasFocus)
{
    // Walks all registered components, not an update list, so it also reaches those that are awake
    // but have not started.
    const size_t n = _components.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = _components[i];
        if (c && !c->_destroyed && c->isActiveAndEnabled())
            c->OnApplicationFocus(hasFocus);
    }
}

void Scene::Destroy(GameObject* obj)
{
    if (!obj || obj->_destroyPending || obj->_destroyed)
        return;
    // The object stays active and usable until FlushDestroys; the flag keeps a repeated request
    // from queueing it twice.
    obj->_destroyPending = true;
    _destroyQueue.push_back(obj);
}

void Scene::Destroy(Component* c)
{
    if (!c || c->_destroyPending || c->_destroyed)
        return;
    c->_destroyPending = true;
    ++c->_gameObject->_componentsVersion;
    _destroyComponentQueue.push_back(c);
}

// OnDisable runs before the component is marked destroyed, and OnDestroy after, so a nested call
// from OnDestroy returns at once. The handle is released last and is still alive during both
// callbacks. A component that never had Awake gets no OnDestroy.
void Scene::DestroyComponentNow(Component* c)
{
    if (c->_destroyed)
        return;
    if (c->_onEnableCalled) {
        c->_onEnableCalled = false;
        c->OnDisable();
    }
    Engine::Current()->routines.StopAllOf(c);
    c->_destroyed = true;
    if (c->_awoken)
        c->OnDestroy();
    _registry.Release(c->_handle);
    --_liveComponents;
    _listsDirty = true;
}

void Scene::DestroyNow(GameObject* obj)
{
    if (obj->_destroyed)
        return;
    // Also set when a parent's destruction leads here, so a Destroy call on this object from the
    // callbacks below is not queued.
    obj->_destroyPending = true;
    // Children first; a child's OnDestroy may reparent or destroy others, so re-read the list each time.
    while (!obj->_transform._children.empty()) {
        Transform* child = obj->_transform._children.back();
        DestroyNow(&child->gameObject());
    }
    for (size_t i = 0; i < obj->_components.size(); ++i)
        DestroyComponentNow(obj->_components[i].get());
    obj->_destroyed = true;
    // Written directly, without ApplyActivation, because the components have already had their
    // OnDisable.
    obj->_activeInHierarchy = false;
    obj->_transform.DetachFromParent();
    if (obj->_rootListed)
        RemoveRoot(obj);
    _registry.Release(obj->_handle);
    _listsDirty = true;
}

void Scene::CompactLists()
{
    auto gone = [](Component* c) { return c == nullptr || c->_destroyed; };
    std::erase_if(_updates, [&](Component* c) { return gone(c) || (c->_flags & Component::kNoUpdate); });
    std::erase_if(_lateUpdates,
                  [&](Component* c) { return gone(c) || (c->_flags & Component::kNoLateUpdate); });
    std::erase_if(_fixedUpdates,
                  [&](Component* c) { return gone(c) || (c->_flags & Component::kNoFixedUpdate); });
    std::erase_if(_pendingStart, gone);
    std::erase_if(_components, gone);
    // Renumbering preserves relative order, so the update lists remain sorted for Enlist's binary
    // search.
    for (size_t i = 0; i < _components.size(); ++i)
        _components[i]->_sceneIndex = static_cast<int32_t>(i);

    // Free the memory of destroyed components and objects now that no list points at them.
    for (auto& obj : _objects) {
        if (!obj->_destroyed)
            std::erase_if(obj->_components,
                          [](const std::unique_ptr<Component>& c) { return c->_destroyed; });
    }
    // Fills each gap with the last object: from A, B, C, D with B destroyed, D moves to slot 1 and
    // i stays, so D is tested next. If the gap is the last slot, the self-move keeps the pointer
    // and pop_back frees it.
    for (size_t i = 0; i < _objects.size();) {
        if (_objects[i]->_destroyed) {
            _objects[i] = std::move(_objects.back());
            _objects[i]->_sceneSlot = i;
            _objects.pop_back();
        } else {
            ++i;
        }
    }
    _listsDirty = false;
}

void Scene::FlushDestroys()
{
    // Destroys may queue more destroys: loop until both queues are empty.
    while (!_destroyQueue.empty() || !_destroyComponentQueue.empty()) {
        if (!_destroyComponentQueue.empty()) {
            // Taken off the queue before its callbacks run, since they may append to the same
            // vector.
            Component* c = _destroyComponentQueue.front();
            _destroyComponentQueue.erase(_destroyComponentQueue.begin());
            DestroyComponentNow(c);
            continue;
        }
        GameObject* obj = _destroyQueue.front();
        _destroyQueue.erase(_destroyQueue.begin());
        DestroyNow(obj);
    }
    // Memory is freed only once both queues are empty. If a parent and its child were both queued,
    // destroying the parent also destroys the child, and the child's own entry must still point at
    // a live allocation to read _destroyed.
    if (_listsDirty)
        CompactLists();
}

void Scene::DestroyForLoad()
{
    FlushDestroys();
    // Collected first because DestroyNow erases from _roots. The pointers stay valid, as
    // DestroyNow frees no memory, and a root already destroyed by another's callback is skipped.
    std::vector<GameObject*> doomed;
    for (GameObject* r : _roots)
        if (!r->_keepAcrossLoads)
            doomed.push_back(r);
    for (GameObject* r : doomed)
        DestroyNow(r);
    FlushDestroys();
    if (_listsDirty)
        CompactLists();
}

void Scene::DestroyAll()
{
    // Destruction stops routines through the current engine. Without one, the objects are simply
    // freed with _objects, and no OnDisable or OnDestroy runs.
    if (!Engine::Current())
        return;
    _destroyQueue.clear();
    _destroyComponentQueue.clear();
    // Ignores _keepAcrossLoads, and re-reads the list so that roots created by an OnDestroy are
    // destroyed as well.
    while (!_roots.empty())
        DestroyNow(_roots.back());
    FlushDestroys();
    CompactLists();
}

} // namespace platform
