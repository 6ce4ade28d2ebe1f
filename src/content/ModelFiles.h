#pragma once
// The models' files (assets/models/*.glb, written first by flushpoint-art and the art's source from then
// on), each named for its template in assets/data/models.json. Every model the game makes comes from its
// file: InstantiateModel grows the file's node tree (names, poses, and where the run draws, a renderer
// with the file's mesh, material and tint), then the model's rigging (EnemyRig, PlayerRig, EffectRig, the
// target mark) adds the components by node name. A run that draws reads only the files' node trees (their
// JSON chunks), which is all the rigging needs. The level parts' props (ground, covers, breakaways,
// doors) are nodes and colliders the code makes from levels.json, onto which their files' nodes grow
// (InstantiateModelFile) where the run draws.
//
// A node's extras carry the values an artist sets on a part (docs/data.md lists them), read once when the
// file loads: "collider" the shape fitted to the mesh, "burst" an effect's timing and "particle" each of
// its particles. What the game decides (layers, masses, speeds, the brains) stays in the rigging.

#include "content/Effects.h"
#include "platform/math/Math.h"
#include "platform/render/ModelFile.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class DataReader;
class GameObject;
class Transform;
} // namespace platform

namespace game {

struct LevelPartData;

/// The models' files by template, as models.json names them: "Toilet" -> "models/toilet.glb" (under the
/// assets folder); a template of several looks has one key per look, "BuildingLeft 0" .. "BuildingLeft 2".
using ModelTable = std::map<std::string, std::string, std::less<>>;
/// Reads models.json: every model the game draws must name its file. False with the reader's error set.
bool LoadModelTable(const platform::DataReader& reader, ModelTable& out);
/// The same with the level parts whose files it lists given (a second read of the data checks its own).
bool LoadModelTable(const platform::DataReader& reader, ModelTable& out,
                    const std::vector<LevelPartData>& parts);
/// The level parts the ground files are checked against from now on (null: the running data's): the file
/// watch names a reloaded levels.json's while it waits for the next level start.
void CheckGroundsAgainst(const std::vector<LevelPartData>* parts);
/// Whether every loaded ground file (the reloaded one where one waits) spans the length `parts` gives its
/// part; false with start-up's message. True when no files are loaded.
bool GroundsFit(const std::vector<LevelPartData>& parts, std::string& error);

/// The shape of a collider fitted to a part's mesh: a node's extras "collider".
struct ColliderArt {
    enum class Shape { None, Box, Sphere, Capsule };
    Shape shape = Shape::None;
    platform::Vector3 center{0.0f}; ///< [Units: m] in the node's frame
    platform::Vector3 size{1.0f};   ///< [Units: m] a box's
    float radius = 0.5f;            ///< [Units: m] a sphere's or capsule's
    float height = 2.0f;            ///< [Units: m] a capsule's, along y
};
/// An effect's timing: a node's extras "burst" (BurstEffect's fields).
struct BurstArt {
    float lifetime = 0.5f, gravity = 0.0f, drag = 0.0f, popTime = 0.08f;
};
/// What a node's extras give, read when its file loads.
struct NodeArt {
    ColliderArt collider;
    std::optional<BurstArt> burst;
    /// One particle of its parent's burst (its transform and renderer are set when rigged).
    std::optional<BurstEffect::Particle> particle;
};

struct LoadedModel;

/// A model just made from its file: its nodes by name and what their extras give.
class ModelInstance {
public:
    ModelInstance() = default;
    ModelInstance(std::shared_ptr<const LoadedModel> file, std::vector<platform::GameObject*> objects);
    platform::GameObject& root() const { return *_objects.front(); }
    /// The first node named `name`: the names the rigging uses are checked when the file loads (a name it
    /// does not know logs an error and gives the root, so a bad file never crashes the game).
    platform::GameObject& Node(std::string_view name) const;
    platform::Transform& Bone(std::string_view name) const;
    /// `parent`'s first child named `name` in the file, or null.
    platform::GameObject* Child(const platform::GameObject& parent, std::string_view name) const;
    /// The nodes under `parent` in the file's order.
    std::vector<platform::GameObject*> Children(const platform::GameObject& parent) const;
    /// Calls `visit` with each node under `parent` in the file's order and what its extras give.
    void ForEachChild(const platform::GameObject& parent,
                      const std::function<void(platform::GameObject&, const NodeArt&)>& visit) const;
    /// What `node`'s extras give (nothing for an object not made from the file).
    const NodeArt& Art(const platform::GameObject& node) const;

private:
    int IndexOf(const platform::GameObject& node) const;
    std::shared_ptr<const LoadedModel> _file;
    std::vector<platform::GameObject*> _objects; ///< one per file node, the root first
};

/// Loads every model file the game data's table names, `parts` of each (a run that draws nothing reads
/// the node trees only, and skips the models that are art only), checks the nodes the code relies on and
/// reads the nodes' extras. False with `error` naming the file and the node (or the extras' field); the
/// files loaded before stay in use.
[[nodiscard]] bool LoadModelFiles(std::string& error, platform::ModelParts parts = platform::ModelParts::All);
/// Whether LoadModelFiles succeeded in this process.
bool ModelFilesLoaded();
/// Forgets every loaded file (tests); the next model made loads the node trees again.
void UnloadModelFiles();
/// Makes under `root` the node tree of the file `model` names in the table ("Toilet"): the file's top
/// node is `root` itself (its pose stays its placer's, its layer every node's), its children keep their
/// names and poses, and where meshes were loaded every node with one gets a renderer with the file's mesh,
/// material and tint. Loads the files' node trees first when nothing is loaded yet (tests).
ModelInstance InstantiateModel(platform::GameObject& root, std::string_view model);
/// The same for the models that are art only (the buildings, the lawns, the level parts' looks), except
/// that a child the code made already under `root` (the k-th of a name takes the file's k-th of that
/// name) is used as it is, its pose and components kept: the level parts' props. False, making nothing,
/// when the files' meshes are not loaded (a run that draws nothing needs none).
bool InstantiateModelFile(platform::GameObject& root, std::string_view model);
/// The same from the file at `file` under the assets folder, read now and not kept; false with `error`.
[[nodiscard]] bool InstantiateModelFileAt(platform::GameObject& root, const std::string& file,
                                          std::string& error);
/// Loads again the files changed on disk since they were read (polled by the window's file watch); they
/// wait for UseReloadedModelFiles. False with `error` when one fails: the old version stays in use.
/// `changed` tells whether any file was loaded again.
[[nodiscard]] bool ReloadChangedModelFiles(bool& changed, std::string& error);
/// Puts the files loaded again into use for the models built from now on; true when there were any.
bool UseReloadedModelFiles();

} // namespace game
