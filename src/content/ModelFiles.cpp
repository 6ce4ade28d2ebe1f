#include "content/ModelFiles.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/DataReader.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelFile.h"

#include <fmt/format.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace game {

using namespace platform;

namespace {

/// A model file the game loads and the node names its code looks up in the built model (and so the file
/// must keep: renaming one in an artist's tool stops start-up with the file and the name).
struct ModelFileSpec {
    const char* stem;
    std::vector<std::string> nodes;
};

std::vector<ModelFileSpec> Specs()
{
    std::vector<ModelFileSpec> specs = {
        {"toilet",
         {"Body", "Head", "Head 0", "Head 1", "Head 2", "Head 3", "Hair", "DeadToilet", "AttackCaster",
          "HpBarTarget"}},
        {"boss", {"Body", "Head", "SpiderLegs", "LegsRig", "AttackCaster", "HpBarTarget"}},
        {"player",
         {"Model", "WeaponHolder", "LeftIK", "RightIK", "AimTarget", "Gun 0", "Muzzle", "LeftHandIK",
          "RightHandIK"}},
        {"bullet", {"BulletObject", "Trail"}},
        {"muzzle_flash", {}},
        {"impact", {}},
        {"explosion", {}},
        {"coin", {"Token", "FakeShadow"}},
        {"experience", {"Token", "FakeShadow"}},
        {"target_mark", {"Ring", "Fade"}},
    };
    return specs;
}

struct LoadedFile {
    std::string path;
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

std::vector<std::string> Stems()
{
    std::vector<std::string> stems;
    for (const ModelFileSpec& s : Specs())
        if (s.stem)
            stems.push_back(s.stem);
    for (const char* kind : {"building", "park"})
        for (const char* side : {"left", "right"})
            for (int v = 0; v < 3; ++v)
                stems.push_back(fmt::format("{}_{}_{}", kind, side, v));
    return stems;
}

const std::vector<std::string>& NodesOf(std::string_view stem)
{
    static const std::vector<ModelFileSpec> specs = Specs();
    static const std::vector<std::string> none;
    for (const ModelFileSpec& s : specs)
        if (s.stem && stem == s.stem)
            return s.nodes;
    return none;
}

bool LoadOne(const std::string& stem, LoadedFile& out, std::string& error)
{
    const std::string path = AssetPath("models/" + stem + ".glb");
    LoadedFile f;
    f.path = "assets/models/" + stem + ".glb";
    if (!LoadModelFile(path, f.model, error)) {
        // Name the file as the assets folder knows it, as the data files' messages do.
        if (error.starts_with(path))
            error = f.path + error.substr(path.size());
        return false;
    }
    for (const std::string& node : NodesOf(stem))
        if (f.model.Find(node) < 0) {
            error = fmt::format("{}: expected a node named \"{}\"", f.path, node);
            return false;
        }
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

} // namespace

bool LoadModelFiles(std::string& error)
{
    Library& lib = Lib();
    for (const std::string& stem : Stems()) {
        LoadedFile f;
        if (!LoadOne(stem, f, error))
            return false;
        lib.files.insert_or_assign(stem, std::move(f));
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

void ApplyModelFile(GameObject& root, std::string_view stem)
{
    Library& lib = Lib();
    if (!lib.loaded)
        return;
    auto it = lib.files.find(stem);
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
    for (auto& [stem, file] : lib.files) {
        auto waiting = lib.reloaded.find(stem);
        const auto known = waiting != lib.reloaded.end() ? waiting->second.stamp : file.stamp;
        std::error_code ec;
        const auto stamp = std::filesystem::last_write_time(AssetPath("models/" + stem + ".glb"), ec);
        if (ec || stamp == known)
            continue;
        LoadedFile fresh;
        if (!LoadOne(stem, fresh, error)) {
            file.stamp = stamp; // reported once; the old version stays until the file changes again
            if (waiting != lib.reloaded.end())
                lib.reloaded.erase(waiting);
            return false;
        }
        lib.reloaded.insert_or_assign(stem, std::move(fresh));
        changed = true;
    }
    return true;
}

bool UseReloadedModelFiles()
{
    Library& lib = Lib();
    const bool any = !lib.reloaded.empty();
    for (auto& [stem, file] : lib.reloaded)
        lib.files.insert_or_assign(stem, std::move(file));
    lib.reloaded.clear();
    return any;
}

} // namespace game
