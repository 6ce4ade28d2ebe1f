#pragma once
// The models' files (assets/models/*.glb, written first by flushpoint-art from the builders and the
// art's source from then on), each named for its template in assets/data/models.json. Runs that draw load
// them at start-up. A model that is art only (the buildings, the lawns) is made from its file alone; the
// level parts' props (ground, covers, breakaways, doors) are nodes and colliders the code makes from
// levels.json, onto which their files' nodes grow; for the others the model's builder makes its nodes and
// components, and the file gives the looks: every node the builder made takes the file's pose (matched by
// its path of names), every mesh renderer the file's mesh, material and tint where they differ from the
// built ones. Headless runs draw nothing and load no file.

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace platform {
class DataReader;
class GameObject;
} // namespace platform

namespace game {

/// The models' files by template, as models.json names them: "Toilet" -> "models/toilet.glb" (under the
/// assets folder); a template of several looks has one key per look, "BuildingLeft 0" .. "BuildingLeft 2".
using ModelTable = std::map<std::string, std::string, std::less<>>;
/// Reads models.json: every model the game draws must name its file. False with the reader's error set.
bool LoadModelTable(const platform::DataReader& reader, ModelTable& out);

/// Loads every model file the game data's table names and checks the nodes the code relies on
/// (ModelFileNodes). False with `error` naming the file and the node; the files loaded before stay in use.
[[nodiscard]] bool LoadModelFiles(std::string& error);
/// Whether LoadModelFiles succeeded in this process.
bool ModelFilesLoaded();
/// Forgets every loaded file: models keep their built looks again (tests).
void UnloadModelFiles();
/// Gives the hierarchy under `root`, just built by its builder, the looks of the file `model` names in
/// the table ("Toilet", "BuildingLeft 0"). Does
/// nothing when the files are not loaded. A built node the file lacks keeps its built looks and is
/// reported once in the log.
void ApplyModelFile(platform::GameObject& root, std::string_view model);
/// Makes under `root` the node tree of the file `model` names: its children with their names and poses,
/// and on every node with a mesh a renderer with the file's mesh, material and tint (the root's own pose
/// stays its placer's). A child the code made already under `root` (the k-th of a name takes the file's
/// k-th of that name) is used as it is, its pose and components kept: the level parts' props. For those
/// and the models that are art only; false, making nothing, when the files are not loaded (a run that
/// draws nothing needs no meshes).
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
