#pragma once
// The art tool's helpers for building models from primitives: visual parts made of combined, placed
// meshes, and the renderers that draw them. The game makes its meshes from the model files, so only the
// builders here need these; the nodes and shared materials the game makes too come from game::kit.

#include "content/ModelKit.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshBuilder.h"

#include <initializer_list>
#include <memory>
#include <string_view>

namespace platform {
class MeshRenderer;
}

namespace art::kit {

using game::kit::AdditiveMaterial;
using game::kit::FadeMaterial;
using game::kit::FindDeep;
using game::kit::LitMaterial;
using game::kit::Node;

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

/// A MeshRenderer with `mesh` on `go` (the lit material unless another is given).
platform::MeshRenderer* AddVisual(platform::GameObject& go, std::shared_ptr<platform::Mesh> mesh,
                                  platform::MaterialPtr material = nullptr);
/// A child object carrying only a visual.
platform::GameObject* VisualNode(platform::Transform& parent, std::string_view name,
                                 std::shared_ptr<platform::Mesh> mesh,
                                 const platform::Vector3& localPosition = platform::Vector3(0.0f),
                                 platform::MaterialPtr material = nullptr);

} // namespace art::kit
