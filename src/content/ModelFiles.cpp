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
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

namespace game {

using namespace platform;

namespace {

/// The looks of each street template: its side's buildings and the park's lawn props.
constexpr int kStreetLooks = 3;
/// The boss's spider legs, as its rig and its legs' animator drive them.
constexpr int kBossLegCount = 6;

/// `looks` of a model with one file per level part of levels.json, in its order: keys "<key> <index>".
constexpr int kOnePerPart = -1;

/// A model the game draws, the node names its rigging looks up (and so the file must keep: renaming one
/// in an artist's tool stops start-up with the file and the name) and the nodes whose extras must give a
/// collider's shape.
struct ModelEntry {
    const char* key;
    int looks; ///< 1: one file under `key`; more: a list of files, keys "<key> 0" ..; or kOnePerPart
    std::vector<std::string> nodes;
    std::vector<std::string> colliders;
    bool artOnly = false; ///< drawn and never rigged: a run that draws nothing skips it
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

std::vector<std::string> BossNodes()
{
    std::vector<std::string> n = {"Body", "Head", "SpiderLegs", "LegsRig", "AttackCaster", "HpBarTarget"};
    for (int i = 0; i < kBossLegCount; ++i) {
        const std::string leg = "Leg " + std::to_string(i);
        for (const char* part : {"", " Knee", " Foot", " Hint"})
            n.push_back(leg + part);
        n.push_back("Foot " + std::to_string(i) + " Target");
    }
    return n;
}

const std::vector<ModelEntry>& Entries()
{
    static const std::vector<ModelEntry> entries = {
        {"Toilet",
         1,
         {"Body", "Head", "Head 0", "Head 1", "Head 2", "Head 3", "Hair", "DeadToilet", "Splash",
          "AttackCaster", "HpBarTarget"},
         {"Toilet"}},
        {"Boss", 1, BossNodes(), {"Boss"}},
        {"Player",
         1,
         {"Model",         "LeftLeg",        "Hips",      "RightLeg",      "Spine",        "Head",
          "LeftUpperArm",  "LeftForearm",    "LeftHand",  "RightUpperArm", "RightForearm", "RightHand",
          "WeaponAnchor",  "WeaponHolder",   "RightIK",   "LeftIK",        "AimTarget",    "RecoilTarget",
          "LeftElbowHint", "RightElbowHint", "RecoilRig", "WeaponRig",     "AimRig",       "HandsRig"},
         {"LeftLeg", "RightLeg", "Hips", "Head"}},
        {"Bullet", 1, {"BulletObject", "Trail"}, {"Bullet"}},
        {"MuzzleFlash", 1, {}, {}},
        {"Impact", 1, {}, {}},
        {"Explosion", 1, {}, {}},
        {"CardboardBurst", 1, {}, {}},
        {"Coin", 1, {"Token", "FakeShadow"}, {"Coin"}},
        {"Experience", 1, {"Token", "FakeShadow"}, {"Experience"}},
        {"TargetMark", 1, {"Ring", "Fade"}, {}},
        {"BuildingLeft", kStreetLooks, {}, {}, true},
        {"BuildingRight", kStreetLooks, {}, {}, true},
        {"ParkLeft", kStreetLooks, {}, {}, true},
        {"ParkRight", kStreetLooks, {}, {}, true},
        // The level parts' looks: each part's ground, the start area's, each cover kind, each theme's door.
        {"LevelPart", kOnePerPart, {"Road", "WallLeft", "WallRight"}, {}, true},
        {"StartArea", 1, {"Road", "WallLeft", "WallRight"}, {}, true},
        {"Cover", kCoverKindCount, {}, {}, true, CoverKinds()},
        {"Breakaway", 1, {}, {}, true},
        {"Door", kPartThemeCount, {"LeftDoor", "RightDoor"}, {}, true, Themes()},
        // The sky's dressing drifting behind the start.
        {"Cloud", 1, {}, {}, true},
        {"Blimp", 1, {}, {}, true},
    };
    return entries;
}

const ModelEntry* EntryOf(std::string_view key)
{
    for (const ModelEntry& s : Entries()) {
        const std::string_view k(s.key);
        if (key == k || (s.looks != 1 && key.starts_with(k) && key.size() > k.size() && key[k.size()] == ' '))
            return &s;
    }
    return nullptr;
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
    std::filesystem::file_time_type stamp;
    std::shared_ptr<const LoadedModel> model;
};

struct Library {
    bool loaded = false;
    ModelParts parts = ModelParts::Nodes;
    std::map<std::string, LoadedFile, std::less<>> files;
    std::map<std::string, LoadedFile, std::less<>> reloaded; ///< waiting for UseReloadedModelFiles
    std::map<std::string, std::string> broken; ///< a reload's message by model, until the file loads
};

Library& Lib()
{
    static Library lib;
    return lib;
}

const std::vector<LevelPartData>* g_checkParts = nullptr; ///< null: the running data's

Vector3 ReadVector3(const DataNode& n, std::string_view key, const Vector3& fallback)
{
    if (!n.Has(key))
        return fallback;
    const DataNode a = n.Array(key, 3);
    Vector3 v = fallback;
    if (a.Size() != 3) {
        n.Fail(key, "expected a list of 3 numbers");
        return v;
    }
    for (int k = 0; k < 3; ++k)
        v[k] = a.At(static_cast<size_t>(k)).AsFloat();
    return v;
}

// The file's frame is glTF's: x mirrored, as in the node poses.
Vector3 MirrorX(const Vector3& v)
{
    return {-v.x, v.y, v.z};
}

// A node's extras: the collider's shape, an effect's timing, a particle.
void ReadArt(const DataReader& reader, const DataNode& root, NodeArt& art)
{
    if (root.Has("collider")) {
        const DataNode c = root.Object("collider");
        const std::string shape = c.String("shape");
        ColliderArt& out = art.collider;
        if (shape == "box")
            out.shape = ColliderArt::Shape::Box;
        else if (shape == "sphere")
            out.shape = ColliderArt::Shape::Sphere;
        else if (shape == "capsule")
            out.shape = ColliderArt::Shape::Capsule;
        else if (reader.Ok())
            c.Fail("shape", "expected \"box\", \"sphere\" or \"capsule\", got \"" + shape + "\"");
        out.center = MirrorX(ReadVector3(c, "center", Vector3(0.0f)));
        if (out.shape == ColliderArt::Shape::Box)
            out.size = ReadVector3(c, "size", Vector3(1.0f));
        if (out.shape != ColliderArt::Shape::Box)
            out.radius = c.Float("radius", 0.0f);
        if (out.shape == ColliderArt::Shape::Capsule)
            out.height = c.Float("height", 0.0f);
    }
    if (root.Has("burst")) {
        const DataNode b = root.Object("burst");
        BurstArt out;
        out.lifetime = b.Float("lifetime", 0.001f);
        out.gravity = b.FloatOr("gravity", 0.0f);
        out.drag = b.FloatOr("drag", 0.0f, 0.0f);
        out.popTime = b.FloatOr("popTime", 0.0f, 0.0f);
        art.burst = out;
    }
    if (root.Has("particle")) {
        const DataNode p = root.Object("particle");
        BurstEffect::Particle out;
        out.start = MirrorX(ReadVector3(p, "start", Vector3(0.0f)));
        out.velocity = MirrorX(ReadVector3(p, "velocity", Vector3(0.0f)));
        // Turning rates mirror as the rotations do: about y and z the other way.
        const Vector3 spin = ReadVector3(p, "spin", Vector3(0.0f));
        out.spin = {spin.x, -spin.y, -spin.z};
        out.startScale = p.FloatOr("startScale", 1.0f);
        out.endScale = p.FloatOr("endScale", 1.0f);
        out.delay = p.FloatOr("delay", 0.0f, 0.0f);
        out.fadeFrom = p.FloatOr("fadeFrom", 0.4f, 0.0f, 1.0f);
        if (p.Has("color")) {
            const DataNode c = p.Array("color", 4);
            if (c.Size() != 4)
                p.Fail("color", "expected a list of 4 numbers");
            for (int k = 0; k < 4 && k < static_cast<int>(c.Size()); ++k)
                out.color[k] = c.At(static_cast<size_t>(k)).AsFloat();
        }
        art.particle = out;
    }
}

} // namespace

struct LoadedModel {
    std::string path; ///< as messages name it
    ModelFile model;
    std::vector<NodeArt> art; ///< one per node
};

namespace {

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
    for (const LevelPartData& d : g_checkParts ? *g_checkParts : Data().levels)
        if (key.substr(part.size()) == std::to_string(d.index)) {
            length = d.length;
            source = fmt::format("part {}'s length in {}", d.index, DataFileName("levels.json"));
            return true;
        }
    return false;
}

// A ground's road and walls are as long as the part they are drawn on: the colliders come from the data.
bool CheckGroundLength(std::string_view key, const LoadedModel& f, std::string& error)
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

bool LoadOne(const std::string& key, const std::string& file, ModelParts parts, LoadedFile& out,
             std::string& error)
{
    const std::string path = AssetPath(file);
    auto model = std::make_shared<LoadedModel>();
    model->path = "assets/" + file;
    if (!LoadModelFile(path, model->model, error, parts)) {
        // Name the file as the assets folder knows it, as the data files' messages do.
        if (error.starts_with(path))
            error = model->path + error.substr(path.size());
        return false;
    }
    const ModelFile& m = model->model;
    auto missing = [&](std::string_view node) {
        error = fmt::format("{}: expected a node named \"{}\"", model->path, node);
        return false;
    };
    const ModelEntry* entry = EntryOf(key);
    if (entry)
        for (const std::string& node : entry->nodes)
            if (m.Find(node) < 0)
                return missing(node);
    if (key == "Player") {
        // One gun per weapon of the item data, each with its muzzle and grips.
        for (size_t i = 0; i < Data().weapons.size(); ++i) {
            const std::string gun = "Gun " + std::to_string(i);
            const int g = m.Find(gun);
            if (g < 0)
                return missing(gun);
            for (const char* part : {"Muzzle", "RightHandIK", "LeftHandIK"})
                if (m.FindChild(g, part) < 0)
                    return missing(gun + "/" + part);
        }
    }
    // Every node's extras in one document, read once: [[node, extras], ..].
    model->art.resize(m.nodes.size());
    std::string all = "[";
    std::vector<size_t> withExtras;
    for (size_t i = 0; i < m.nodes.size(); ++i)
        if (!m.nodes[i].extras.empty()) {
            all += withExtras.empty() ? "" : ",";
            all += m.nodes[i].extras;
            withExtras.push_back(i);
        }
    all += "]";
    if (!withExtras.empty()) {
        const DataReader reader = DataReader::FromText(all, model->path + ": extras");
        const DataNode list = reader.Root();
        for (size_t k = 0; k < withExtras.size() && reader.Ok(); ++k) {
            const size_t i = withExtras[k];
            ReadArt(reader, list.At(k), model->art[i]);
            if (!reader.Ok()) {
                // Name the node rather than its place in the document.
                const std::string& e = reader.Error();
                const std::string place = fmt::format("{}: extras: /{}", model->path, k);
                error = fmt::format("{}: node \"{}\" extras: {}", model->path, m.nodes[i].name,
                                    e.starts_with(place) ? e.substr(place.size()) : e);
                return false;
            }
        }
        if (!reader.Ok()) {
            error = reader.Error();
            return false;
        }
    }
    if (parts == ModelParts::All && !CheckGroundLength(key, *model, error))
        return false;
    if (entry)
        for (const std::string& node : entry->colliders) {
            const int at = node == key ? 0 : m.Find(node);
            if (at >= 0 && model->art[static_cast<size_t>(at)].collider.shape == ColliderArt::Shape::None) {
                error = fmt::format("{}: node \"{}\": expected extras \"collider\" (the shape fitted to its "
                                    "mesh)",
                                    model->path, m.nodes[static_cast<size_t>(at)].name);
                return false;
            }
        }
    std::error_code ec;
    LoadedFile f;
    f.file = file;
    f.stamp = std::filesystem::last_write_time(path, ec);
    f.model = std::move(model);
    out = std::move(f);
    return true;
}

// Grows the file's node `node` on `go`: its renderer, then its children.
void Grow(const ModelFile& m, GameObject& go, int node, std::vector<GameObject*>& made)
{
    made[static_cast<size_t>(node)] = &go;
    const ModelNode& n = m.nodes[static_cast<size_t>(node)];
    if (n.mesh >= 0) {
        auto* r = go.GetComponent<MeshRenderer>();
        if (!r)
            r = go.AddComponent<MeshRenderer>();
        r->mesh = m.meshes[static_cast<size_t>(n.mesh)];
        r->material = n.material >= 0 ? m.materials[static_cast<size_t>(n.material)] : kit::LitMaterial();
        r->color = n.tint;
    }
    // A child the code made already (the k-th of a name for the file's k-th) keeps its pose and parts; a
    // node with no children yet (every node this grows) makes them all.
    const bool reuse = !go.transform().children().empty();
    std::map<std::string, int, std::less<>> seen;
    for (size_t i = static_cast<size_t>(node) + 1; i < m.nodes.size(); ++i) {
        const ModelNode& c = m.nodes[i];
        if (c.parent != node)
            continue;
        GameObject* child = nullptr;
        if (reuse) {
            int skip = seen[c.name]++;
            for (Transform* t : go.transform().children())
                if (t->gameObject().name() == c.name && skip-- == 0) {
                    child = &t->gameObject();
                    break;
                }
        }
        if (!child) {
            child = GameObject::Create(c.name, &go.transform());
            child->SetLayer(go.layer());
            child->transform().SetLocalPosition(c.position);
            child->transform().SetLocalRotation(c.rotation);
            child->transform().SetLocalScale(c.scale);
        }
        Grow(m, *child, static_cast<int>(i), made);
    }
}

const LoadedFile* FileOf(std::string_view model)
{
    Library& lib = Lib();
    if (!lib.loaded) {
        std::string error;
        if (!LoadModelFiles(error, lib.parts))
            Log::Error("{}", error);
    }
    auto it = lib.files.find(model);
    if (it == lib.files.end() && lib.parts == ModelParts::Nodes) {
        // A run that draws nothing reads each file when its model is first made.
        auto file = Data().models.find(model);
        if (file == Data().models.end())
            return nullptr;
        LoadedFile f;
        std::string error;
        if (!LoadOne(file->first, file->second, lib.parts, f, error)) {
            // As start-up stops on a bad file in a run that draws.
            Log::Error("{}", error);
            std::fprintf(stderr, "flushpoint: %s\n", error.c_str());
            std::exit(2);
        }
        it = lib.files.insert_or_assign(file->first, std::move(f)).first;
    }
    return it == lib.files.end() || it->second.model->model.nodes.empty() ? nullptr : &it->second;
}

} // namespace

ModelInstance::ModelInstance(std::shared_ptr<const LoadedModel> file, std::vector<GameObject*> objects)
    : _file(std::move(file)), _objects(std::move(objects))
{}

GameObject& ModelInstance::Node(std::string_view name) const
{
    if (_file) {
        const int at = _file->model.Find(name);
        if (at >= 0 && _objects[static_cast<size_t>(at)])
            return *_objects[static_cast<size_t>(at)];
        Log::Error("{}: expected a node named \"{}\"", _file->path, name);
    }
    return root();
}

Transform& ModelInstance::Bone(std::string_view name) const
{
    return Node(name).transform();
}

int ModelInstance::IndexOf(const GameObject& node) const
{
    for (size_t i = 0; i < _objects.size(); ++i)
        if (_objects[i] == &node)
            return static_cast<int>(i);
    return -1;
}

GameObject* ModelInstance::Child(const GameObject& parent, std::string_view name) const
{
    const int p = IndexOf(parent);
    const int at = _file && p >= 0 ? _file->model.FindChild(p, name) : -1;
    return at >= 0 ? _objects[static_cast<size_t>(at)] : nullptr;
}

std::vector<GameObject*> ModelInstance::Children(const GameObject& parent) const
{
    std::vector<GameObject*> out;
    const int p = IndexOf(parent);
    if (!_file || p < 0)
        return out;
    for (size_t i = 0; i < _file->model.nodes.size(); ++i)
        if (_file->model.nodes[i].parent == p)
            out.push_back(_objects[i]);
    return out;
}

void ModelInstance::ForEachChild(const GameObject& parent,
                                 const std::function<void(GameObject&, const NodeArt&)>& visit) const
{
    const int p = IndexOf(parent);
    if (!_file || p < 0)
        return;
    for (size_t i = static_cast<size_t>(p) + 1; i < _file->model.nodes.size(); ++i)
        if (_file->model.nodes[i].parent == p && _objects[i])
            visit(*_objects[i], _file->art[i]);
}

const NodeArt& ModelInstance::Art(const GameObject& node) const
{
    static const NodeArt none;
    const int at = IndexOf(node);
    return _file && at >= 0 ? _file->art[static_cast<size_t>(at)] : none;
}

ModelInstance InstantiateModel(GameObject& root, std::string_view model)
{
    const LoadedFile* f = FileOf(model);
    if (!f) {
        Log::Error("no model file for \"{}\"", model);
        return ModelInstance({}, {&root});
    }
    std::vector<GameObject*> made(f->model->model.nodes.size(), nullptr);
    Grow(f->model->model, root, 0, made);
    return ModelInstance(f->model, std::move(made));
}

bool InstantiateModelFile(GameObject& root, std::string_view model)
{
    Library& lib = Lib();
    if (!lib.loaded || lib.parts != ModelParts::All)
        return false;
    const LoadedFile* f = FileOf(model);
    if (!f)
        return false;
    std::vector<GameObject*> made(f->model->model.nodes.size(), nullptr);
    Grow(f->model->model, root, 0, made);
    return true;
}

bool InstantiateModelFileAt(GameObject& root, const std::string& file, std::string& error)
{
    ModelFile m;
    if (!LoadModelFile(AssetPath(file), m, error))
        return false;
    std::vector<GameObject*> made(m.nodes.size(), nullptr);
    if (!m.nodes.empty())
        Grow(m, root, 0, made);
    return true;
}

bool LoadModelTable(const DataReader& reader, ModelTable& out)
{
    return LoadModelTable(reader, out, Data().levels);
}

bool LoadModelTable(const DataReader& reader, ModelTable& out, const std::vector<LevelPartData>& levelParts)
{
    ModelTable table;
    const DataNode root = reader.Root();
    for (const ModelEntry& s : Entries()) {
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
        const std::vector<LevelPartData>& parts = levelParts;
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
        for (const ModelEntry& s : Entries())
            known = known || key == s.key;
        if (!known)
            root.Fail(key, "expected the name of a model the game draws (\"Toilet\", \"BuildingLeft\" ..)");
    }
    if (!reader.Ok())
        return false;
    out = std::move(table);
    return true;
}

bool LoadModelFiles(std::string& error, ModelParts parts)
{
    Library& lib = Lib();
    lib.parts = parts;
    // The node trees alone are read when each model is first made (FileOf).
    if (parts == ModelParts::All)
        for (const auto& [key, file] : Data().models) {
            LoadedFile f;
            if (!LoadOne(key, file, parts, f, error))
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

bool ReloadChangedModelFiles(bool& changed, std::string& error)
{
    changed = false;
    Library& lib = Lib();
    if (!lib.loaded)
        return true;
    // Every changed file is tried (an export rewrites them all at once): one that fails does not hold
    // back the others, and its message stands until it loads.
    for (auto& [key, file] : lib.files) {
        auto waiting = lib.reloaded.find(key);
        const auto known = waiting != lib.reloaded.end() ? waiting->second.stamp : file.stamp;
        std::error_code ec;
        const auto stamp = std::filesystem::last_write_time(AssetPath(file.file), ec);
        if (ec || stamp == known)
            continue;
        LoadedFile fresh;
        std::string message;
        if (!LoadOne(key, file.file, lib.parts, fresh, message)) {
            file.stamp = stamp; // tried once; the old version stays until the file changes again
            if (waiting != lib.reloaded.end())
                lib.reloaded.erase(waiting);
            lib.broken.insert_or_assign(key, std::move(message));
            continue;
        }
        lib.broken.erase(key);
        lib.reloaded.insert_or_assign(key, std::move(fresh));
        changed = true;
    }
    error.clear();
    for (const auto& [key, message] : lib.broken)
        error += (error.empty() ? "" : "\n") + message;
    return lib.broken.empty();
}

void CheckGroundsAgainst(const std::vector<LevelPartData>* parts)
{
    g_checkParts = parts;
}

bool GroundsFit(const std::vector<LevelPartData>& parts, std::string& error)
{
    Library& lib = Lib();
    const std::vector<LevelPartData>* before = g_checkParts;
    g_checkParts = &parts;
    bool fit = true;
    for (const auto& [key, file] : lib.files) {
        auto waiting = lib.reloaded.find(key);
        const LoadedFile& f = waiting != lib.reloaded.end() ? waiting->second : file;
        // Only a drawing run reads the grounds' meshes, and so their lengths.
        if (f.model && lib.parts == ModelParts::All && !CheckGroundLength(key, *f.model, error)) {
            fit = false;
            break;
        }
    }
    g_checkParts = before;
    return fit;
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
