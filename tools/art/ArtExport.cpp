// flushpoint-art: writes the models built in code to binary glTF under <out>/models/ and the painted UI
// sprites to a PNG atlas with its JSON index under <out>/ui/. The files it writes are the game's art from
// then on; run it again only to regenerate a procedural piece from its builder.
//
//   flushpoint-art [--out DIR] [--only NAME]...
//
// Every model of the game's template table is exported (one file per model, named after it in lower case
// with underscores: "Cover crates" -> cover_crates.glb), plus the player with the guns of the item data and
// the target ring, which the game builds outside the table, and the level parts' art: each part's ground
// ("LevelPart 3" -> level_part_3.glb), the start area's, every cover kind, the breakaway and each theme's
// door.

#include "ModelBuilders.h"
#include "PropArt.h"
#include "SpritePainter.h"
#include "StreetModels.h"

#include "content/Effects.h"
#include "content/GameData.h"
#include "content/GameTemplates.h"
#include "content/HudModels.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/data/DataReader.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/pool/ObjectPool.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelFile.h"
#include "platform/render/RenderWorld.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiSystem.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace platform;

/// "LevelPart 3" -> "level_part_3".
std::string FileStem(std::string_view name)
{
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (std::isalnum(static_cast<unsigned char>(c))) {
            if (std::isupper(static_cast<unsigned char>(c)) && i > 0 &&
                std::islower(static_cast<unsigned char>(name[i - 1])))
                out += '_';
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!out.empty() && out.back() != '_') {
            out += '_';
        }
    }
    while (!out.empty() && out.back() == '_')
        out.pop_back();
    return out;
}

// A float as the shortest decimal that reads back as the same float: 0.07, not 0.07000000029802322.
double Num(float f)
{
    const double shortest = std::strtod(fmt::format("{}", f).c_str(), nullptr);
    return static_cast<float>(shortest) == f ? shortest : static_cast<double>(f);
}

// glTF's frame: x mirrored (ModelFile mirrors the poses the same way).
nlohmann::ordered_json Vec(const Vector3& v, bool mirror = true)
{
    return {Num(mirror ? -v.x : v.x), Num(v.y), Num(v.z)};
}

// The values the game reads from a node's extras: the shape of its collider, its burst's timing, and a
// particle's flight and colour (docs/data.md).
nlohmann::ordered_json ColliderExtras(const Collider& c)
{
    nlohmann::ordered_json j;
    if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        j["shape"] = "box";
        j["center"] = Vec(c.center());
        j["size"] = Vec(box->size(), false);
    } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
        j["shape"] = "sphere";
        j["center"] = Vec(c.center());
        j["radius"] = Num(sphere->radius());
    } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&c);
               capsule && capsule->direction() == 1) {
        j["shape"] = "capsule";
        j["center"] = Vec(c.center());
        j["radius"] = Num(capsule->radius());
        j["height"] = Num(capsule->height());
    }
    return j;
}

nlohmann::ordered_json BurstExtras(const game::BurstEffect& fx)
{
    return {{"lifetime", Num(fx.lifetime)},
            {"gravity", Num(fx.gravity)},
            {"drag", Num(fx.drag)},
            {"popTime", Num(fx.popTime)}};
}

nlohmann::ordered_json ParticleExtras(const game::BurstEffect::Particle& p)
{
    // Turning rates mirror as rotations do: about y and z the other way.
    return {{"start", Vec(p.start)},
            {"velocity", Vec(p.velocity)},
            {"spin", Vec({p.spin.x, -p.spin.y, -p.spin.z}, false)},
            {"startScale", Num(p.startScale)},
            {"endScale", Num(p.endScale)},
            {"delay", Num(p.delay)},
            {"fadeFrom", Num(p.fadeFrom)},
            {"color", {Num(p.color.x), Num(p.color.y), Num(p.color.z), Num(p.color.w)}}};
}

/// The hierarchy under `root` (root included) as a model file: every transform a node, every mesh
/// renderer its node's mesh and material, and in the nodes' extras what the game's rigging reads.
ModelFile Capture(GameObject& root)
{
    ModelFile file;
    std::map<const Transform*, const game::BurstEffect::Particle*> particles;
    std::vector<game::BurstEffect*> bursts;
    root.GetComponentsInChildren<game::BurstEffect>(bursts, true);
    for (const game::BurstEffect* fx : bursts)
        for (const game::BurstEffect::Particle& p : fx->particles)
            particles[p.transform] = &p;
    std::map<const Mesh*, int> meshes;
    std::map<const Material*, int> materials;
    std::function<void(Transform&, int)> walk = [&](Transform& t, int parent) {
        ModelNode node;
        node.name = std::string(t.gameObject().name());
        node.parent = parent;
        node.position = t.localPosition();
        node.rotation = t.localRotation();
        node.scale = t.localScale();
        if (auto* r = t.gameObject().GetComponent<MeshRenderer>(); r && r->mesh) {
            auto [mi, newMesh] = meshes.emplace(r->mesh.get(), static_cast<int>(file.meshes.size()));
            if (newMesh)
                file.meshes.push_back(r->mesh);
            node.mesh = mi->second;
            MaterialPtr material = r->material ? r->material : Material::Create(Vector4(1.0f));
            auto [ma, newMaterial] =
                materials.emplace(material.get(), static_cast<int>(file.materials.size()));
            if (newMaterial)
                file.materials.push_back(material);
            node.material = ma->second;
            node.tint = r->color;
        }
        nlohmann::ordered_json extras = nlohmann::ordered_json::object();
        if (const auto* c = t.gameObject().GetComponent<Collider>()) {
            nlohmann::ordered_json shape = ColliderExtras(*c);
            if (!shape.empty())
                extras["collider"] = std::move(shape);
        }
        if (const auto* fx = t.gameObject().GetComponent<game::BurstEffect>())
            extras["burst"] = BurstExtras(*fx);
        if (auto p = particles.find(&t); p != particles.end())
            extras["particle"] = ParticleExtras(*p->second);
        if (!extras.empty())
            node.extras = extras.dump();
        file.nodes.push_back(std::move(node));
        const int self = static_cast<int>(file.nodes.size()) - 1;
        for (Transform* child : t.children())
            walk(*child, self);
    };
    walk(root.transform(), -1);
    return file;
}

struct Entry {
    std::string name;
    std::function<GameObject*()> make; ///< the built model's root, destroyed after the capture
};

// Built under an inactive root: components are added but never wake, so nothing runs.
Entry FromBuilder(std::string name, std::function<void(GameObject&)> build)
{
    return {name, [name, build] {
                GameObject* root = GameObject::Create(name);
                root->SetActive(false);
                build(*root);
                return root;
            }};
}

// The game's template table, then what the game builds outside it.
std::vector<Entry> Entries()
{
    std::vector<Entry> out;
    // The models the game makes from their files and rigs by node name, from their builders.
    // The strike starts where the enemy's brain puts it, as the game places it.
    out.push_back(FromBuilder("Toilet", [](GameObject& r) {
        art::BuildToiletModel(r).attackCaster->SetLocalPosition(
            game::Data().brains.FindBrain("Toilet")->strike.origin);
    }));
    out.push_back(FromBuilder("Boss", [](GameObject& r) {
        art::BuildBossModel(r).attackCaster->SetLocalPosition(
            game::Data().brains.FindBrain("Boss")->strike.origin);
    }));
    out.push_back(FromBuilder("MuzzleFlash", [](GameObject& r) { art::BuildMuzzleFlash(r); }));
    out.push_back(FromBuilder("Impact", [](GameObject& r) { art::BuildImpact(r); }));
    out.push_back(FromBuilder("Explosion", [](GameObject& r) { art::BuildExplosion(r); }));
    out.push_back(FromBuilder("Coin", [](GameObject& r) { art::BuildPickupModel(r, false); }));
    out.push_back(FromBuilder("Experience", [](GameObject& r) { art::BuildPickupModel(r, true); }));
    // Every weapon's bullet is the same model: one file.
    out.push_back(FromBuilder("Bullet", [](GameObject& r) { art::BuildBulletModel(r); }));
    // The street's art: the game only draws its files.
    for (int v = 0; v < 3; ++v) {
        const std::string n = std::to_string(v);
        out.push_back(FromBuilder("BuildingLeft " + n, [v](GameObject& r) { art::BuildBuilding(r, -1, v); }));
        out.push_back(FromBuilder("BuildingRight " + n, [v](GameObject& r) { art::BuildBuilding(r, 1, v); }));
        out.push_back(FromBuilder("ParkLeft " + n, [v](GameObject& r) { art::BuildLawnProp(r, -1, v); }));
        out.push_back(FromBuilder("ParkRight " + n, [v](GameObject& r) { art::BuildLawnProp(r, 1, v); }));
    }
    // The level parts' art: each part's ground, and the props the game places from levels.json.
    for (const game::LevelPartData& d : game::Data().levels)
        out.push_back(FromBuilder("LevelPart " + std::to_string(d.index),
                                  [d](GameObject& r) { art::BuildGround(r, 0.0f, d.length, d.theme); }));
    out.push_back(FromBuilder("StartArea", [](GameObject& r) {
        art::BuildGround(r, game::kStartAreaZ, game::kStartAreaLength, game::PartTheme::Street);
    }));
    for (int k = 0; k < game::kCoverKindCount; ++k) {
        const auto kind = static_cast<game::CoverKind>(k);
        out.push_back(FromBuilder(fmt::format("Cover {}", game::CoverKindName(kind)),
                                  [kind](GameObject& r) { art::BuildCoverArt(r, kind); }));
    }
    out.push_back(FromBuilder("Breakaway", art::BuildBreakawayArt));
    for (int th = 0; th < game::kPartThemeCount; ++th) {
        const auto theme = static_cast<game::PartTheme>(th);
        out.push_back(FromBuilder(fmt::format("Door {}", game::ThemeName(theme)),
                                  [theme](GameObject& r) { art::BuildDoorArt(r, theme); }));
    }
    out.push_back(FromBuilder("Player", [](GameObject& root) {
        // The guns in the order the game builds them: one per weapon of the item data.
        std::vector<game::GunLook> looks;
        for (const game::WeaponData& w : game::Data().weapons)
            looks.push_back(w.model);
        art::BuildPlayerModel(root, looks);
    }));
    out.push_back({"TargetMark", [] { return art::BuildTargetMarkModel(); }});
    return out;
}

bool WriteSprites(const std::filesystem::path& dir, std::string& error)
{
    SpriteAtlas atlas;
    PaintDefaultSprites(atlas);
    const CpuTexture& tex = atlas.texture;
    const std::string png = (dir / "sprites.png").string();
    if (!stbi_write_png(png.c_str(), tex.width, tex.height, 4, tex.rgba.data(), tex.width * 4)) {
        error = png + ": cannot be written";
        return false;
    }
    nlohmann::ordered_json index;
    index["image"] = "sprites.png";
    index["width"] = tex.width;
    index["height"] = tex.height;
    index["linearFilter"] = tex.linearFilter;
    nlohmann::ordered_json sprites = nlohmann::ordered_json::array();
    for (int i = 0; i < atlas.Count(); ++i) {
        const Sprite& s = atlas.At(i);
        nlohmann::ordered_json e;
        e["name"] = s.name;
        e["x"] = s.x;
        e["y"] = s.y;
        e["width"] = s.width;
        e["height"] = s.height;
        if (s.HasBorder())
            e["border"] = {s.border.x, s.border.y, s.border.z, s.border.w};
        if (s.pixelsPerUnit != 1.0f)
            e["pixelsPerUnit"] = s.pixelsPerUnit;
        sprites.push_back(std::move(e));
    }
    index["sprites"] = std::move(sprites);
    const std::filesystem::path json = dir / "sprites.json";
    std::ofstream f(json);
    f << index.dump(2) << '\n';
    if (!f) {
        error = json.string() + ": cannot be written";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Writes the game's code-built models and painted sprites as asset files."};
    std::string out = "assets";
    std::vector<std::string> only;
    app.add_option("--out", out, "the assets folder to write models/ and ui/ into");
    app.add_option("--only", only, "export only these files (stems, e.g. toilet, level_part_0, sprites)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    auto wanted = [&only](const std::string& stem) {
        return only.empty() || std::find(only.begin(), only.end(), stem) != only.end();
    };

    namespace fs = std::filesystem;
    const fs::path models = fs::path(out) / "models", ui = fs::path(out) / "ui";
    std::error_code ec;
    fs::create_directories(models, ec);
    fs::create_directories(ui, ec);

    EngineConfig config;
    config.seed = 1;
    Engine engine(config);
    // The builders make the objects the game makes: renderers, rigs, colliders, UI. No service installs
    // itself, so the tool installs what they stand on, as the application does.
    RenderWorld::Install(engine);
    AnimationSystem::Install(engine);
    UiSystem::Install(engine);
    Tweens::Install(engine);
    ObjectPool::Install(engine);
    Physics::Install(engine);
    std::string error;
    if (!game::LoadGameData(error)) {
        std::fprintf(stderr, "flushpoint-art: %s\n", error.c_str());
        return 2;
    }
    int written = 0;
    std::set<std::string> stems;
    for (const Entry& e : Entries()) {
        const std::string stem = FileStem(e.name);
        if (!stems.insert(stem).second) {
            std::fprintf(stderr, "flushpoint-art: two models would be written to %s.glb\n", stem.c_str());
            return 1;
        }
        if (!wanted(stem))
            continue;
        GameObject* root = e.make();
        const ModelFile file = Capture(*root);
        GameObject::Destroy(root);
        const std::string path = (models / (stem + ".glb")).string();
        if (!SaveModelFile(path, file, error)) {
            std::fprintf(stderr, "flushpoint-art: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s: %zu nodes, %zu meshes, %zu materials\n", path.c_str(), file.nodes.size(),
                    file.meshes.size(), file.materials.size());
        ++written;
    }
    if (wanted("sprites")) {
        if (!WriteSprites(ui, error)) {
            std::fprintf(stderr, "flushpoint-art: %s\n", error.c_str());
            return 1;
        }
        std::printf("%s: sprite atlas and index\n", (ui / "sprites.png").string().c_str());
    }
    engine.Frame(0.0f); // the deferred destroys
    std::printf("flushpoint-art: %d model files\n", written);
    return 0;
}
