#pragma once
// Small helpers shared by the model builders: named bones, visual parts made of combined primitives, and
// the few shared materials. Meshes and materials built here are shared by every instance (so renderers
// batch and instance) and are never changed after they are built.

#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshBuilder.h"

#include <initializer_list>
#include <memory>
#include <string_view>

namespace platform {
class MeshRenderer;
}

namespace game::kit {

/// One primitive of a combined part: the mesh under a transform, with a colour.
struct Piece {
    platform::Mesh mesh;
    platform::Matrix4 transform{1.0f};
    platform::Vector4 color{1.0f};
};

/// A piece placed at `position`, turned by Euler degrees `euler`, scaled by `scale`.
Piece Place(platform::Mesh mesh, const platform::Vector4& color, const platform::Vector3& position,
            const platform::Vector3& euler = platform::Vector3(0.0f),
            const platform::Vector3& scale = platform::Vector3(1.0f));
/// A piece stretched from `from` to `to` (mesh built along +y with height 1, centred): limbs and rods.
Piece Span(platform::Mesh unitMesh, const platform::Vector4& color, const platform::Vector3& from,
           const platform::Vector3& to, float thickness);
/// The pieces merged into one shared mesh with vertex colours.
std::shared_ptr<platform::Mesh> Combine(std::initializer_list<Piece> pieces);

/// Opaque, lit, white: the colours come from the vertices.
platform::MaterialPtr LitMaterial();
/// Unlit, additive, fog-free: flashes, sparks, trails and glows.
platform::MaterialPtr AdditiveMaterial();
/// Unlit, alpha-blended, fog-free: puffs and splashes that fade.
platform::MaterialPtr FadeMaterial();

/// A child object `name` under `parent` at the local pose (Euler degrees).
platform::GameObject* Node(platform::Transform& parent, std::string_view name,
                           const platform::Vector3& localPosition = platform::Vector3(0.0f),
                           const platform::Vector3& localEuler = platform::Vector3(0.0f));
/// A MeshRenderer with `mesh` on `go` (the lit material unless another is given).
platform::MeshRenderer* AddVisual(platform::GameObject& go, std::shared_ptr<platform::Mesh> mesh,
                                  platform::MaterialPtr material = nullptr);
/// A child object carrying only a visual.
platform::GameObject* VisualNode(platform::Transform& parent, std::string_view name,
                                 std::shared_ptr<platform::Mesh> mesh,
                                 const platform::Vector3& localPosition = platform::Vector3(0.0f),
                                 platform::MaterialPtr material = nullptr);
/// The first descendant of `root` (or root itself) named `name`, inactive ones included; null when none.
platform::Transform* FindDeep(platform::Transform& root, std::string_view name);

} // namespace game::kit
