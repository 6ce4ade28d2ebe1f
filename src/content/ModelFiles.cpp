#include "content/ModelFiles.h"

#include "content/GameData.h"
#include "content/ModelKit.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/DataReader.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelFile.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace game {

using namespace platform;

namespace {

/// The looks of each street template: its side's buildings and the park's lawn props.
constexpr int kStreetLooks = 3;

/// `looks` of a model with one file per level part of levels.json, in its order: keys "<key> <index>".
constexpr int kOnePerPart = -1;

/// A model the game draws and the node names its code looks up in the built model (and so the file must
/// keep: renaming one in an artist's tool stops start-up with the file and the name).
struct ModelSpec {
    const char* key;
    int looks; ///< 1: one file under `key`; more: a list of files, keys "<key> 0" ..; or kOnePerPart
    std::vector<std::string> nodes;
    /// When given: an object of one file per name instead of a list, keys "<key> <name>".
    std::vector<std::string> lookNames = {};
};

std::vector<std::string> CoverKinds()
{
    std::vector<std::string> names;
    for (int k = 0; k < kCoverKindCount; ++k)
        names.emplace_back(CoverKindName(static_cast<CoverKind>(k)));
    return names;
}

std::vector<std::string> Themes()
{
    std::vector<std::string> names;
    for (int t = 0; t < kPartThemeCount; ++t)
        names.emplace_back(ThemeName(static_cast<PartTheme>(t)));
    return names;
}

const std::vector<ModelSpec>& Specs()
{
    static const std::vector<ModelSpec> specs = {
        {"Toilet",
         1,
         {"Body", "Head", "Head 0", "Head 1", "Head 2", "Head 3", "Hair", "DeadToilet", "AttackCaster",
          "HpBarTarget"}},
        {"Boss", 1, {"Body", "Head", "SpiderLegs", "LegsRig", "AttackCaster", "HpBarTarget"}},
        {"Player",
         1,
         {"Model", "WeaponHolder", "LeftIK", "RightIK", "AimTarget", "Gun 0", "Muzzle", "LeftHandIK",
          "RightHandIK"}},
        {"Bullet", 1, {"BulletObject", "Trail"}},
        {"MuzzleFlash", 1, {}},
        {"Impact", 1, {}},
        {"Explosion", 1, {}},
        {"Coin", 1, {"Token", "FakeShadow"}},
        {"Experience", 1, {"Token", "FakeShadow"}},
        {"TargetMark", 1, {"Ring", "Fade"}},
        {"BuildingLeft", kStreetLooks, {}},
        {"BuildingRight", kStreetLooks, {}},
        {"ParkLeft", kStreetLooks, {}},
        {"ParkRight", kStreetLooks, {}},
        // The level parts' looks: each part's ground, the start area's, each cover kind, each theme's door.
        {"LevelPart", kOnePerPart, {"Road", "WallLeft", "WallRight"}},
        {"StartArea", 1, {"Road", "WallLeft", "WallRight"}},
        {"Cover", kCoverKindCount, {}, CoverKinds()},
        {"Breakaway", 1, {}},
        {"Door", kPartThemeCount, {"LeftDoor", "RightDoor"}, Themes()},
    };
    return specs;
}

const std::vector<std::string>& NodesOf(std::string_view key)
{
    static const std::vector<std::string> none;
    for (const ModelSpec& s : Specs()) {
        const std::string_view k(s.key);
        if (key == k || (s.looks != 1 && key.starts_with(k) && key.size() > k.size() && key[k.size()] == ' '))
            return s.nodes;
    }
    return none;
}

// A model's file, `parent`'s member `key`: a path under the assets folder, in models/, a binary glTF.
void CheckFileName(const DataReader& reader, const DataNode& parent, std::string_view key, std::string file,
                   std::string& out)
{
    if (!reader.Ok())
        return;
    if (!file.starts_with("models/") || !file.ends_with(".glb") || file.size() <= 11 ||
        file.find("..") != std::string::npos || file.find('\\') != std::string::npos) {
        parent.Fail(key, "expected a file in models/ ending in .glb, got \"" + file + "\"");
        return;
    }
    out = std::move(file);
}

struct LoadedFile {
    std::string file; ///< under the assets folder
    std::string path; ///< as messages name it
    ModelFile model;
    std::filesystem::file_time_type stamp;
    /// Built mesh -> the file's mesh replacing it (null: the same geometry, the built one stays).
    std::map<const Mesh*, std::shared_ptr<Mesh>> meshSwaps;
    std::map<std::pair<const Material*, int>, MaterialPtr> materialSwaps;
    std::set<std::string> reported;
};

struct Library {
    bool loaded = false;
    std::map<std::string, LoadedFile, std::less<>> files;
    std::map<std::string, LoadedFile, std::less<>> reloaded; ///< waiting for UseReloadedModelFiles
};

Library& Lib()
{
    static Library lib;
    return lib;
}

// The length [m] of track a ground file's road and walls must span, with what sets it; false for a file
// that is not a ground.
bool GroundLength(std::string_view key, float& length, std::string& source)
{
    if (key == "StartArea") {
        length = kStartAreaLength;
        source = "the stretch before the first part";
        return true;
    }
    constexpr std::string_view part = "LevelPart ";
    if (!key.starts_with(part))
        return false;
    for (const LevelPartData& d : Data().levels)
        if (key.substr(part.size()) == std::to_string(d.index)) {
            length = d.length;
            source = fmt::format("part {}'s length in {}", d.index, DataFileName("levels.json"));
            return true;
        }
    return false;
}

// A ground's road and walls are as long as the part they are drawn on: the colliders come from the data.
bool CheckGroundLength(std::string_view key, const LoadedFile& f, std::string& error)
{
    float length = 0.0f;
    std::string source;
    if (!GroundLength(key, length, source))
        return true;
    for (const char* name : {"Road", "WallLeft", "WallRight"}) {
        const ModelNode& n = f.model.nodes[static_cast<size_t>(f.model.Find(name))];
        const float drawn =
            n.mesh < 0 ? 0.0f : f.model.meshes[static_cast<size_t>(n.mesh)]->bounds.size().z * n.scale.z;
        if (std::abs(drawn - length) > 0.01f) {
            error = fmt::format("{}: node \"{}\" is {:g} m long, expected {:g} m ({})", f.path, name, drawn,
                                length, source);
            return false;
        }
    }
    return true;
}

bool LoadOne(const std::string& key, const std::string& file, LoadedFile& out, std::string& error)
{
    const std::string path = AssetPath(file);
    LoadedFile f;
    f.file = file;
    f.path = "assets/" + file;
    if (!LoadModelFile(path, f.model, error)) {
        // Name the file as the assets folder knows it, as the data files' messages do.
        if (error.starts_with(path))
            error = f.path + error.substr(path.size());
        return false;
    }
    for (const std::string& node : NodesOf(key))
        if (f.model.Find(node) < 0) {
            error = fmt::format("{}: expected a node named \"{}\"", f.path, node);
            return false;
        }
    if (!CheckGroundLength(key, f, error))
        return false;
    std::error_code ec;
    f.stamp = std::filesystem::last_write_time(path, ec);
    out = std::move(f);
    return true;
}

bool SameGeometry(const Mesh& a, const Mesh& b)
{
    return a.positions == b.positions && a.normals == b.normals && a.colors == b.colors &&
           a.indices == b.indices;
}

bool SameLook(const Material& a, const Material& b)
{
    return a.color == b.color && a.lit == b.lit && a.blend == b.blend && a.doubleSided == b.doubleSided &&
           a.fog == b.fog;
}

void Apply(LoadedFile& f, Transform& built, int node, const std::string& path)
{
    const ModelNode& n = f.model.nodes[static_cast<size_t>(node)];
    built.SetLocalPosition(n.position);
    built.SetLocalRotation(n.rotation);
    built.SetLocalScale(n.scale);
    if (auto* r = built.gameObject().GetComponent<MeshRenderer>(); r && r->mesh && n.mesh >= 0) {
        const std::shared_ptr<Mesh>& fileMesh = f.model.meshes[static_cast<size_t>(n.mesh)];
        auto [it, fresh] = f.meshSwaps.try_emplace(r->mesh.get());
        if (fresh && !SameGeometry(*r->mesh, *fileMesh)) {
            it->second = fileMesh;
            Log::Debug("{}: \"{}\" takes the file's mesh", f.path, path);
        }
        if (it->second)
            r->mesh = it->second;
        if (n.material >= 0 && r->material) {
            const MaterialPtr& fileMaterial = f.model.materials[static_cast<size_t>(n.material)];
            auto [mt, freshMaterial] = f.materialSwaps.try_emplace({r->material.get(), n.material});
            if (freshMaterial && !SameLook(*r->material, *fileMaterial)) {
                mt->second = fileMaterial;
                Log::Debug("{}: \"{}\" takes the file's material", f.path, path);
            }
            if (mt->second)
                r->material = mt->second;
        }
        r->color = n.tint;
    }
    // Children match by name; the k-th child of a name takes the file's k-th child of that name.
    std::map<std::string, int, std::less<>> seen;
    for (Transform* child : built.children()) {
        const std::string name(child->gameObject().name());
        int skip = seen[name]++;
        int match = -1;
        for (size_t i = 0; i < f.model.nodes.size(); ++i)
            if (f.model.nodes[i].parent == node && f.model.nodes[i].name == name && skip-- == 0) {
                match = static_cast<int>(i);
                break;
            }
        const std::string childPath = path + "/" + name;
        if (match < 0) {
            if (f.reported.insert(childPath).second)
                Log::Warning("{}: no node \"{}\": it keeps its built looks", f.path, childPath);
            continue;
        }
        Apply(f, *child, match, childPath);
    }
}

// Grows the file's node `node` on `go`: its renderer, then its children.
void Grow(const ModelFile& m, GameObject& go, int node)
{
    const ModelNode& n = m.nodes[static_cast<size_t>(node)];
    if (n.mesh >= 0) {
        auto* r = go.GetComponent<MeshRenderer>();
        if (!r)
            r = go.AddComponent<MeshRenderer>();
        r->mesh = m.meshes[static_cast<size_t>(n.mesh)];
        r->material = n.material >= 0 ? m.materials[static_cast<size_t>(n.material)] : kit::LitMaterial();
        r->color = n.tint;
    }
    // A child the code made already (the k-th of a name for the file's k-th) keeps its pose and parts.
    std::map<std::string, int, std::less<>> seen;
    for (size_t i = static_cast<size_t>(node) + 1; i < m.nodes.size(); ++i) {
        const ModelNode& c = m.nodes[i];
        if (c.parent != node)
            continue;
        GameObject* child = nullptr;
        int skip = seen[c.name]++;
        for (Transform* t : go.transform().children())
            if (t->gameObject().name() == c.name && skip-- == 0) {
                child = &t->gameObject();
                break;
            }
        if (!child) {
            child = GameObject::Create(c.name, &go.transform());
            child->SetLayer(go.layer());
            child->transform().SetLocalPosition(c.position);
            child->transform().SetLocalRotation(c.rotation);
            child->transform().SetLocalScale(c.scale);
        }
        Grow(m, *child, static_cast<int>(i));
    }
}

} // namespace

bool InstantiateModelFile(GameObject& root, std::string_view model)
{
    Library& lib = Lib();
    if (!lib.loaded)
        return false;
    auto it = lib.files.find(model);
    if (it == lib.files.end() || it->second.model.nodes.empty())
        return false;
    Grow(it->second.model, root, 0);
    return true;
}

bool InstantiateModelFileAt(GameObject& root, const std::string& file, std::string& error)
{
    ModelFile m;
    if (!LoadModelFile(AssetPath(file), m, error))
        return false;
    if (!m.nodes.empty())
        Grow(m, root, 0);
    return true;
}

bool LoadModelTable(const DataReader& reader, ModelTable& out)
{
    ModelTable table;
    const DataNode root = reader.Root();
    for (const ModelSpec& s : Specs()) {
        if (s.looks == 1) {
            CheckFileName(reader, root, s.key, root.String(s.key), table[s.key]);
            continue;
        }
        if (!s.lookNames.empty()) {
            const DataNode looks = root.Object(s.key);
            for (const std::string& name : s.lookNames)
                CheckFileName(reader, looks, name, looks.String(name),
                              table[fmt::format("{} {}", s.key, name)]);
            for (const std::string& name : looks.Keys())
                if (std::find(s.lookNames.begin(), s.lookNames.end(), name) == s.lookNames.end())
                    looks.Fail(name, fmt::format("expected one of \"{}\"", fmt::join(s.lookNames, "\", \"")));
            continue;
        }
        // One file per level part: levels.json, read before, says how many.
        const std::vector<LevelPartData>& parts = Data().levels;
        const size_t count = s.looks == kOnePerPart ? parts.size() : static_cast<size_t>(s.looks);
        const DataNode list = s.looks == kOnePerPart ? root.Array(s.key) : root.Array(s.key, count);
        if (!reader.Ok())
            return false;
        if (list.Size() != count) {
            root.Fail(s.key, s.looks == kOnePerPart
                                 ? fmt::format("expected a list of {} files, one per part of {}, got {}",
                                               count, DataFileName("levels.json"), list.Size())
                                 : fmt::format("expected a list of {} files, got {}", count, list.Size()));
            return false;
        }
        for (size_t v = 0; v < count; ++v)
            CheckFileName(reader, list, std::to_string(v), list.At(v).AsString(),
                          table[fmt::format("{} {}", s.key,
                                            s.looks == kOnePerPart ? parts[v].index : static_cast<int>(v))]);
    }
    for (const std::string& key : root.Keys()) {
        bool known = false;
        for (const ModelSpec& s : Specs())
            known = known || key == s.key;
        if (!known)
            root.Fail(key, "expected the name of a model the game draws (\"Toilet\", \"BuildingLeft\" ..)");
    }
    if (!reader.Ok())
        return false;
    out = std::move(table);
    return true;
}

bool LoadModelFiles(std::string& error)
{
    Library& lib = Lib();
    for (const auto& [key, file] : Data().models) {
        LoadedFile f;
        if (!LoadOne(key, file, f, error))
            return false;
        lib.files.insert_or_assign(key, std::move(f));
    }
    lib.loaded = true;
    return true;
}

bool ModelFilesLoaded()
{
    return Lib().loaded;
}

void UnloadModelFiles()
{
    Lib() = Library{};
}

void ApplyModelFile(GameObject& root, std::string_view model)
{
    Library& lib = Lib();
    if (!lib.loaded)
        return;
    auto it = lib.files.find(model);
    if (it == lib.files.end() || it->second.model.nodes.empty())
        return;
    // The file's top node is the model's root: its pose belongs to whoever places the model.
    LoadedFile& f = it->second;
    const Vector3 p = root.transform().localPosition();
    const Quaternion q = root.transform().localRotation();
    const Vector3 s = root.transform().localScale();
    Apply(f, root.transform(), 0, std::string(root.name()));
    root.transform().SetLocalPosition(p);
    root.transform().SetLocalRotation(q);
    root.transform().SetLocalScale(s);
}

bool ReloadChangedModelFiles(bool& changed, std::string& error)
{
    changed = false;
    Library& lib = Lib();
    if (!lib.loaded)
        return true;
    for (auto& [key, file] : lib.files) {
        auto waiting = lib.reloaded.find(key);
        const auto known = waiting != lib.reloaded.end() ? waiting->second.stamp : file.stamp;
        std::error_code ec;
        const auto stamp = std::filesystem::last_write_time(AssetPath(file.file), ec);
        if (ec || stamp == known)
            continue;
        LoadedFile fresh;
        if (!LoadOne(key, file.file, fresh, error)) {
            file.stamp = stamp; // reported once; the old version stays until the file changes again
            if (waiting != lib.reloaded.end())
                lib.reloaded.erase(waiting);
            return false;
        }
        lib.reloaded.insert_or_assign(key, std::move(fresh));
        changed = true;
    }
    return true;
}

bool UseReloadedModelFiles()
{
    Library& lib = Lib();
    const bool any = !lib.reloaded.empty();
    for (auto& [key, file] : lib.reloaded)
        lib.files.insert_or_assign(key, std::move(file));
    lib.reloaded.clear();
    return any;
}

} // namespace game
