#pragma once
// A named node of the scene: tag, layer, active flag, a Transform and owned components.
//
//   GameObject* go = GameObject::Create("Enemy", parent);
//   auto* ai = go->AddComponent<AICharacter>();      // Awake + OnEnable now if the object is active
//   GameObject::Destroy(go);                          // at the end of the frame, children first

#include "platform/core/Component.h"
#include "platform/core/ObjectHandle.h"
#include "platform/core/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform {

class Scene;

class GameObject {
public:
    /// Creates an active object in the running engine's scene, under `parent` (null: at the root).
    static GameObject* Create(std::string_view name = "GameObject", Transform* parent = nullptr);
    /// Destroys the object and its children at the end of the frame; until then it still answers.
    static void Destroy(GameObject* obj);
    /// Destroys one component at the end of the frame.
    static void Destroy(Component* component);

    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return _name; }
    void SetName(std::string_view name) { _name = name; }
    const std::string& tag() const { return _tag; }
    void SetTag(std::string_view tag) { _tag = tag; }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }
    int layer() const { return _layer; } ///< 0..31
    void SetLayer(int layer);
    /// Sets the layer of this object and every descendant.
    void SetLayerRecursively(int layer);

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    /// Activation runs Awake (first time) and OnEnable; deactivation runs OnDisable and stops every routine
    /// of the object's and its children's components for good.
    void SetActive(bool value);

    Transform& transform() { return _transform; }
    const Transform& transform() const { return _transform; }
    ObjectHandle handle() const { return _handle; }
    bool IsAlive() const { return !_destroyed; }
    bool IsDestroyPending() const { return _destroyPending; }
    /// Keeps this root object (and its children) across scene loads.
    void DontDestroyOnLoad();
    bool IsKeptAcrossLoads() const { return _keepAcrossLoads; }

    template <class T, class... A> T* AddComponent(A&&... args)
    {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        raw->_typeKey = &componentdetail::kTypeKey<T>;
        Attach(std::move(c));
        return raw;
    }
    template <class T> T* GetComponent() const
    {
        for (const auto& c : _components)
            if (!c->_destroyPending)
                if (T* t = Cast<T>(c.get()))
                    return t;
        return nullptr;
    }
    template <class T> void GetComponents(std::vector<T*>& out) const
    {
        for (const auto& c : _components)
            if (!c->_destroyPending)
                if (T* t = Cast<T>(c.get()))
                    out.push_back(t);
    }
    /// Counts the changes of the component list (a component added, or destroyed): whoever keeps a
    /// component found here can tell when to look again.
    uint32_t componentsVersion() const { return _componentsVersion; }
    /// Depth first, this object first; inactive objects only with includeInactive.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const
    {
        if (!includeInactive && !_activeInHierarchy && !_constructing)
            return nullptr;
        if (T* t = GetComponent<T>())
            return t;
        for (const Transform* child : _transform.children())
            if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const
    {
        if (!includeInactive && !_activeInHierarchy && !_constructing)
            return;
        GetComponents<T>(out);
        for (const Transform* child : _transform.children())
            child->gameObject().GetComponentsInChildren<T>(out, includeInactive);
    }
    /// This object first, then up the parents.
    template <class T> T* GetComponentInParent() const
    {
        for (const Transform* t = &_transform; t; t = t->parent())
            if (T* c = t->gameObject().GetComponent<T>())
                return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

private:
    friend class Scene;
    friend class Transform;
    friend class Component;
    GameObject(Scene& scene, std::string_view name);

    void Attach(std::unique_ptr<Component> c);
    void HierarchyActivationChanged(bool wasActive);
    void ApplyActivation(bool active);
    bool ComputeActiveInHierarchy() const;
    int RootIndex() const;
    void SetRootListed(bool listed);
    void FinishConstruction();
    /// dynamic_cast, but a pointer compare for a final component type (nothing derives from it, so only
    /// what AddComponent<T> made is one).
    template <class T> static T* Cast(Component* c)
    {
        if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, T>)
            return c->_typeKey == &componentdetail::kTypeKey<T> ? static_cast<T*>(c) : nullptr;
        else
            return dynamic_cast<T*>(c);
    }

    Scene* _scene;
    std::string _name;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _constructing = false;
    bool _keepAcrossLoads = false;
    bool _destroyPending = false;
    bool _destroyed = false;
    bool _rootListed = false;
    ObjectHandle _handle;
    size_t _sceneSlot = 0;
    uint32_t _componentsVersion = 0;
    Transform _transform;
    std::vector<std::unique_ptr<Component>> _components;
};

template <class T> T* Component::GetComponent() const
{
    return _gameObject->GetComponent<T>();
}
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const
{
    return _gameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const
{
    return _gameObject->GetComponentInParent<T>();
}

} // namespace platform
