/*
 * Gives out materials that are built on the first call and shared from then on, and creates and
 * finds named nodes in the object tree. Changing a returned material changes it for every holder
 * of the pointer.
 */
#include "content/ModelKit.h"

#include "platform/math/Rotation.h"

namespace game::kit {

using namespace platform;

MaterialPtr LitMaterial()
{
    static const MaterialPtr material = Material::Create(Vector4(1.0f));
    return material;
}

MaterialPtr AdditiveMaterial()
{
    static const MaterialPtr material = [] {
        MaterialPtr m = Material::Create(Vector4(1.0f), false, BlendMode::Additive);
        m->fog = false;
        m->doubleSided = true;
        return m;
    }();
    return material;
}

MaterialPtr FadeMaterial()
{
    static const MaterialPtr material = [] {
        MaterialPtr m = Material::Create(Vector4(1.0f), false, BlendMode::Transparent);
        m->fog = false;
        return m;
    }();
    return material;
}

GameObject* Node(Transform& parent, std::string_view name, const Vector3& localPosition,
                 const Vector3& localEuler)
{
    GameObject* go = GameObject::Create(name, &parent);
    go->transform().SetLocalPosition(localPosition);
    go->transform().SetLocalRotation(Euler(localEuler));
    go->SetLayer(parent.gameObject().layer());
    return go;
}

// Searches depth first and tests a node before its children, so among duplicate names a match deep
// under an earlier child wins over a later child itself.
Transform* FindDeep(Transform& root, std::string_view name)
{
    if (root.gameObject().name() == name)
        return &root;
    for (Transform* child : root.children())
        if (Transform* t = FindDeep(*child, name))
            return t;
    return nullptr;
}

} // namespace game::kit
