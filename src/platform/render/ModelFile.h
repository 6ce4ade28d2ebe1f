#pragma once
// Models as files: a node hierarchy with meshes and materials, read from and written to binary glTF 2.0
// (.glb) through tinygltf. The file is right-handed (glTF's +x is the engine's -x), the engine left-handed:
// positions, normals and rotations are mirrored on the way in and out, which also turns the engine's
// clockwise front faces into glTF's counter-clockwise ones.
//
//   Materials map onto the renderer's: lit (a plain glTF material), unlit (KHR_materials_unlit), and the
//   blend modes as alphaMode BLEND, additive marked in the material's extras ("blend": "additive");
//   extras "fog": false keeps fog off. A node's extras "tint" is the renderer's per-object colour; the
//   rest of a node's extras is kept as JSON text for the game to read (the values an artist sets on a part:
//   a collider's shape, an effect's particles).
//
//   A run that draws nothing reads only the file's JSON chunk (ModelParts::Nodes): the node tree with its
//   names, poses and extras, and no buffer, mesh or material.

#include "platform/math/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// One node of a model: a named transform, with a mesh drawn in one material when `mesh` >= 0.
struct ModelNode {
    std::string name;
    int parent = -1; ///< index into ModelFile::nodes, -1 for a top-level node
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 scale{1.0f};
    int mesh = -1;     ///< index into ModelFile::meshes
    int material = -1; ///< index into ModelFile::materials; -1 with a mesh: opaque lit white
    Vector4 tint{1.0f};
    std::string extras{}; ///< the node's other glTF extras as a JSON object's text, empty when none
};

/// A model read from, or to be written to, one .glb file. Nodes come parents first.
struct ModelFile {
    std::vector<ModelNode> nodes;
    std::vector<std::shared_ptr<Mesh>> meshes;
    std::vector<MaterialPtr> materials;

    /// The first node named `name` whose parent is `parent` (-1: top level); -1 when none.
    int FindChild(int parent, std::string_view name) const;
    /// The first node named `name` anywhere; -1 when none.
    int Find(std::string_view name) const;
};

/// What LoadModelFile reads: everything, or only the node tree (no meshes or materials).
enum class ModelParts { All, Nodes };

/// Reads a .glb file into `out`. On failure returns false and sets `error` to one line naming the file.
[[nodiscard]] bool LoadModelFile(const std::string& path, ModelFile& out, std::string& error,
                                 ModelParts parts = ModelParts::All);
/// Writes `model` as a .glb file (one buffer, no images); a node's `extras` must be a JSON object or
/// empty. False and `error` when it cannot be written.
[[nodiscard]] bool SaveModelFile(const std::string& path, const ModelFile& model, std::string& error);

} // namespace platform
