#pragma once
// The objects of the running game: creation, templates, the creation-ordered component lists the frame
// walks, deferred destruction, and scene loads by build index (objects kept across loads survive).

#include "platform/core/GameObject.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

/// A named builder of a GameObject hierarchy (a "prefab"). The builder fills the given root; the root's
/// components and children get Awake/OnEnable after the builder returns, in hierarchy order.
struct Template {
    std::string name;
    std::function<void(GameObject& root)> build;
};

class Scene {
public:
    explicit Scene(ObjectRegistry& registry);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    GameObject* CreateObject(std::string_view name, Transform* parent);
    /// Builds `tmpl` at the world pose under `parent`, then activates it.
    GameObject* Instantiate(const Template& tmpl, const Vector3& position, const Quaternion& rotation,
                            Transform* parent = nullptr);
    void Destroy(GameObject* obj);
    void Destroy(Component* c);

    const std::vector<GameObject*>& roots() const { return _roots; }
    int ObjectCount() const { return static_cast<int>(_objects.size()); }
    int ComponentCount() const { return _liveComponents; }
    /// The first active object with this name, searched from the roots (depth first), or null.
    GameObject* Find(std::string_view name) const;
    /// The first active object with this tag, or null.
    GameObject* FindWithTag(std::string_view tag) const;
    template <class T> T* FindObjectOfType(bool includeInactive = false) const
    {
        for (GameObject* r : _roots)
            if (T* t = r->GetComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }

    // Frame phases, called by the Engine.
    void RunFixedUpdates();
    void RunStarts();
    void RunUpdates();
    void RunLateUpdates();
    void BroadcastFocus(bool hasFocus);
    /// Runs the deferred destroys (and any they cause).
    void FlushDestroys();
    /// Destroys every object not kept across loads, at once.
    void DestroyForLoad();
    /// Destroys everything, at once (engine shutdown).
    void DestroyAll();

private:
    friend class GameObject;
    friend class Component;
    void Register(Component* c);
    void Enlist(Component* c);
    void AddRoot(GameObject* obj);
    void RemoveRoot(GameObject* obj);
    void DestroyNow(GameObject* obj);
    void DestroyComponentNow(Component* c);
    void CompactLists();

    ObjectRegistry& _registry;
    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<GameObject*> _roots;
    std::vector<Component*> _components; ///< creation order; null where destroyed
    std::vector<Component*> _updates, _lateUpdates,
        _fixedUpdates; ///< started ones, creation order, pruned lazily
    std::vector<Component*> _pendingStart;
    std::vector<GameObject*> _destroyQueue;
    std::vector<Component*> _destroyComponentQueue;
    int _liveComponents = 0;
    bool _listsDirty = false;
    // Bumped whenever a component may have become able to start (added, enabled, its object activated):
    // while it stays where the last start pass began, every pending component is still inactive.
    uint64_t _activationEpoch = 0;
    uint64_t _startPassEpoch = ~uint64_t{0};
};

} // namespace platform
