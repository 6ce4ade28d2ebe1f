// The models are made from their files: an artist's edit shows and is shared by every instance, the
// extras' values reach the components the rigging adds, and a file without a node the code relies on (or
// with a bad extras value) stops the load naming the file and the node.

#include "content/ModelFiles.h"

#include "content/Effects.h"
#include "content/EnemyRig.h"
#include "content/GameData.h"
#include "content/GameTemplates.h"
#include "content/ModelKit.h"
#include "platform/app/EngineServices.h"
#include "platform/data/DataReader.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelFile.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using namespace platform;
namespace fs = std::filesystem;

// Runs the model loading against a private copy of the shipped models and data, so a test can
// change or remove a file and then check either the objects rigged from it or the exact error
// text. A test edits the copy under root, points the asset root at that copy and calls Load, in
// that order. The loaded models and the asset root outlive the fixture object, so the destructor
// clears both, and tests that loop over several cases clear them after each case.
class ModelFilesTest : public testsupport::EngineFixture {
protected:
    ModelFilesTest()
    {
        std::string error;
        EXPECT_TRUE(InstallEngineServices(engine, {}, error)) << error;
        // A run that was cut short leaves its folder behind, and the copies below refuse to
        // overwrite existing files, so the old folder goes first.
        fs::remove_all(root);
        fs::create_directories(root);
        // The asset root is not yet set to the copy here, so AssetPath still leads to the shipped
        // files.
        fs::copy(AssetPath("models"), root / "models");
        fs::copy(AssetPath("data"), root / "data", fs::copy_options::recursive);
    }
    ~ModelFilesTest() override
    {
        // The models and the asset root are let go before the folder they refer to is deleted.
        game::UnloadModelFiles();
        SetAssetRoot("");
        fs::remove_all(root);
    }
    // Rewrites the copy's toilet.glb through `edit`.
    void EditToilet(const std::function<void(ModelFile&)>& edit) { EditModel("toilet.glb", edit); }
    // Rewrites the copy's models/`file` through `edit`.
    void EditModel(const std::string& file, const std::function<void(ModelFile&)>& edit)
    {
        // Loads the file, changes it in memory and writes it back to the same path, so a second
        // edit builds on the first. A failed ASSERT leaves only this helper; the test that called
        // it runs on.
        const std::string path = (root / "models" / file).string();
        ModelFile m;
        std::string error;
        ASSERT_TRUE(LoadModelFile(path, m, error)) << error;
        edit(m);
        ASSERT_TRUE(SaveModelFile(path, m, error)) << error;
    }
    // Start-up's order: the data, whose models.json names the files, then the files.
    static bool Load(std::string& error) { return game::LoadGameData(error) && game::LoadModelFiles(error); }
    // A toilet made as the enemy template makes it: from its file, then rigged.
    GameObject* BuildToilet()
    {
        // Call it after a successful Load, since the rigging takes its meshes from the loaded
        // files.
        GameObject* go = GameObject::Create("Toilet");
        game::RigToilet(*go);
        return go;
    }

    // One folder per test: ctest runs the tests side by side.
    fs::path root =
        fs::temp_directory_path() /
        (std::string("fp_model_files_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(ModelFilesTest, EveryInstanceSharesTheFilesMeshes)
{
    // The copy is scaled so that it differs from the shipped file. The test itself compares which
    // meshes are used, not their size.
    EditToilet([](ModelFile& m) {
        for (const std::shared_ptr<Mesh>& mesh : m.meshes)
            for (Vector3& p : mesh->positions)
                p *= 1.1f;
    });
    SetAssetRoot(root.string());
    std::string error;
    ASSERT_TRUE(Load(error)) << error;
    // Lists the mesh addresses in hierarchy order. Two toilets compare equal only if they point at
    // the very same Mesh objects in the same order; equal copies would not do.
    auto meshesOf = [](GameObject& go) {
        std::vector<MeshRenderer*> renderers;
        go.GetComponentsInChildren<MeshRenderer>(renderers, true);
        std::vector<const Mesh*> meshes;
        for (MeshRenderer* r : renderers)
            meshes.push_back(r->mesh.get());
        return meshes;
    };
    const std::vector<const Mesh*> first = meshesOf(*BuildToilet());
    // Two empty lists would compare equal, so the first must hold something for the next check to
    // mean anything.
    ASSERT_FALSE(first.empty());
    // One shared mesh per part, so instancing and the static batches work as with the built meshes.
    EXPECT_EQ(meshesOf(*BuildToilet()), first);
}

TEST_F(ModelFilesTest, AnArtistsEditShowsOnTheBuiltModel)
{
    // Makes one edit of each kind, to a node's scale, a material's colour and a mesh's points, and
    // each is looked for below on the rigged toilet.
    EditToilet([](ModelFile& m) {
        m.nodes[static_cast<size_t>(m.Find("Head"))].scale = Vector3(1.5f);
        const ModelNode& body = m.nodes[static_cast<size_t>(m.FindChild(0, "Body"))];
        m.materials[static_cast<size_t>(body.material)]->color = {1.0f, 0.5f, 0.7f, 1.0f};
        // Only the positions change here. The bounds read further down must therefore have been
        // worked out again from them on saving or loading.
        Mesh& mesh = *m.meshes[static_cast<size_t>(body.mesh)];
        for (Vector3& p : mesh.positions)
            p.y *= 1.2f;
    });
    SetAssetRoot(root.string());
    std::string error;
    ASSERT_TRUE(Load(error)) << error;
    GameObject* toilet = BuildToilet();
    Transform* head = game::kit::FindDeep(toilet->transform(), "Head");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->localScale(), Vector3(1.5f));
    auto* body = game::kit::FindDeep(toilet->transform(), "Body")->gameObject().GetComponent<MeshRenderer>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->material->color, Vector4(1.0f, 0.5f, 0.7f, 1.0f));
    EXPECT_GT(body->mesh->bounds.max().y, 1.1f) << "the taller bowl from the file";
    EXPECT_EQ(engine.logger.CountAtLeast(LogLevel::Warning), 0);
}

TEST_F(ModelFilesTest, ARenamedNodeTheCodeUsesStopsTheLoadNamingFileAndNode)
{
    // The new name still begins with the old one, so a lookup that accepted a matching prefix
    // would wrongly let this file through.
    EditToilet([](ModelFile& m) { m.nodes[static_cast<size_t>(m.Find("Hair"))].name = "Hairdo"; });
    SetAssetRoot(root.string());
    std::string error;
    EXPECT_FALSE(Load(error));
    EXPECT_EQ(error, "assets/models/toilet.glb: expected a node named \"Hair\"");
}

TEST_F(ModelFilesTest, TheExtrasShapeTheCollidersAndBurstsTheRiggingAdds)
{
    // Puts values on three levels: the root node's collider, the Splash node's burst and one
    // particle below Splash. P0 is looked up among Splash's children, not by its name alone.
    EditToilet([](ModelFile& m) {
        m.nodes[0].extras =
            R"({"collider":{"shape":"capsule","center":[0,0.8,0],"radius":0.5,"height":1.7}})";
        ModelNode& splash = m.nodes[static_cast<size_t>(m.Find("Splash"))];
        splash.extras = R"({"burst":{"lifetime":2.5}})";
        ModelNode& drop = m.nodes[static_cast<size_t>(m.FindChild(m.Find("Splash"), "P0"))];
        drop.extras = R"({"particle":{"velocity":[1,2,3],"delay":0.5}})";
    });
    SetAssetRoot(root.string());
    std::string error;
    ASSERT_TRUE(Load(error)) << error;
    GameObject* toilet = BuildToilet();
    auto* body = toilet->GetComponent<CapsuleCollider>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->radius(), 0.5f);
    EXPECT_EQ(body->height(), 1.7f);
    // The centre's x is 0, so mirroring cannot be seen here; the particle's velocity below, with x
    // going from 1 to -1, is what shows it.
    EXPECT_EQ(body->center(), Vector3(0.0f, 0.8f, 0.0f));
    auto* splash =
        game::kit::FindDeep(toilet->transform(), "Splash")->gameObject().GetComponent<game::BurstEffect>();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->lifetime, 2.5f);
    // Guards the indexing below: with no particles, particles[0] would read past the end.
    ASSERT_FALSE(splash->particles.empty());
    // The file's frame is glTF's: x is mirrored, as in the poses.
    EXPECT_EQ(splash->particles[0].velocity, Vector3(-1.0f, 2.0f, 3.0f));
    EXPECT_EQ(splash->particles[0].delay, 0.5f);
}

TEST_F(ModelFilesTest, ABadExtrasValueStopsTheLoadNamingFileNodeAndField)
{
    // Pairs the extras text given to the root node with the whole error expected. The first two
    // cases hold a collider with one bad value; the third is well-formed JSON with no collider at
    // all, which is refused because the extras are replaced as a whole.
    struct Case {
        const char* extras;
        const char* error;
    };
    const Case cases[] = {
        {R"({"collider":{"shape":"cone","radius":1}})",
         "assets/models/toilet.glb: node \"Toilet\" extras: /collider/shape: expected \"box\", \"sphere\" or "
         "\"capsule\", got \"cone\""},
        {R"({"collider":{"shape":"capsule","radius":-1,"height":1}})",
         "assets/models/toilet.glb: node \"Toilet\" extras: /collider/radius: expected a number >= 0, got "
         "-1"},
        {R"({"tint":[1,1,1,1]})", "assets/models/toilet.glb: node \"Toilet\": expected extras \"collider\" "
                                  "(the shape fitted to its mesh)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extras);
        // Every round starts from the shipped file again. AssetPath must lead to the shipped
        // assets at this point, which is why the round ends by resetting the asset root; otherwise
        // the file would be copied onto itself, which is an error.
        fs::copy(AssetPath("models/toilet.glb"), root / "models" / "toilet.glb",
                 fs::copy_options::overwrite_existing);
        EditToilet([&c](ModelFile& m) { m.nodes[0].extras = c.extras; });
        SetAssetRoot(root.string());
        std::string error;
        EXPECT_FALSE(Load(error));
        EXPECT_EQ(error, c.error);
        // Drops whatever the failed load left, so the next case does not start from it.
        game::UnloadModelFiles();
        SetAssetRoot("");
    }
}

TEST_F(ModelFilesTest, TheFileModelsJsonNamesIsTheOneLoaded)
{
    // The toilet's look moves to a file of another name; the old name is gone.
    fs::rename(root / "models" / "toilet.glb", root / "models" / "toilet_blue.glb");
    SetAssetRoot(root.string());
    std::string error;
    // The table still names the old file, so the load has to fail. Only the start of the message
    // is compared, as rfind with position 0 matches nowhere else.
    EXPECT_FALSE(Load(error));
    EXPECT_EQ(error.rfind("assets/models/toilet.glb: ", 0), 0u) << error;

    const fs::path table = root / "data" / "models.json";
    std::string text;
    {
        // The inner block closes the reader before the same file is opened for writing.
        std::ifstream in(table);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t at = text.find("models/toilet.glb");
    ASSERT_NE(at, std::string::npos);
    // 17 is the length of models/toilet.glb, 7 characters for the folder with its slash and 10 for
    // the file name, so exactly the old path is swapped.
    text.replace(at, 17, "models/toilet_blue.glb");
    // The temporary stream is flushed and closed at the end of this statement, so the Load that
    // follows reads the complete table.
    std::ofstream(table) << text;
    error.clear();
    ASSERT_TRUE(Load(error)) << error;
    EXPECT_NE(game::kit::FindDeep(BuildToilet()->transform(), "Hair"), nullptr);
}

// The level parts' art: the code makes the props from levels.json and draws the files on them, so a file
// that would draw something else than what the part plays stops start-up with the file and the node.
TEST_F(ModelFilesTest, ALevelPartsFileThatDoesNotFitItsPartStopsTheLoad)
{
    struct Case {
        const char* file;
        std::function<void(ModelFile&)> edit;
        const char* error;
    };
    // Makes an edit that scales the z of every point in the node's mesh, and so its length by the
    // same factor: 35 m times 0.5 gives the 17.5 m in the first message, 25.1 m times 2 the 50.2 m
    // in the second. That second case stretches the mesh of WallRight and expects WallLeft to be
    // named, so the two nodes have to draw one mesh.
    auto stretch = [](const char* node, float by) {
        return [node, by](ModelFile& m) {
            for (Vector3& p :
                 m.meshes[static_cast<size_t>(m.nodes[static_cast<size_t>(m.Find(node))].mesh)]->positions)
                p.z *= by;
        };
    };
    const Case cases[] = {
        {"level_part_3.glb", stretch("Road", 0.5f),
         "assets/models/level_part_3.glb: node \"Road\" is 17.5 m long, expected 35 m (part 3's length in "
         "assets/data/levels.json)"},
        {"start_area.glb", stretch("WallRight", 2.0f),
         "assets/models/start_area.glb: node \"WallLeft\" is 50.2 m long, expected 25.1 m (the stretch "
         "before "
         "the first part)"},
        {"level_part_8.glb",
         [](ModelFile& m) { m.nodes[static_cast<size_t>(m.Find("WallLeft"))].name = "HedgeLeft"; },
         "assets/models/level_part_8.glb: expected a node named \"WallLeft\""},
        {"door_park.glb",
         [](ModelFile& m) { m.nodes[static_cast<size_t>(m.Find("RightDoor"))].name = "Gate"; },
         "assets/models/door_park.glb: expected a node named \"RightDoor\""},
    };
    for (const Case& c : cases) {
        // Each case edits a different file, so the whole folder is renewed. It is removed first
        // because the copy does not overwrite.
        fs::remove_all(root / "models");
        fs::copy(AssetPath("models"), root / "models");
        EditModel(c.file, c.edit);
        SetAssetRoot(root.string());
        std::string error;
        EXPECT_FALSE(Load(error)) << c.file;
        EXPECT_EQ(error, c.error);
        game::UnloadModelFiles();
        SetAssetRoot("");
    }
    // A cover kind's file gone.
    fs::remove(root / "models" / "cover_bench.glb");
    // The folder still holds the last case's renamed door wing, so the absent cover file has to be
    // reported ahead of it.
    SetAssetRoot(root.string());
    std::string error;
    EXPECT_FALSE(Load(error));
    EXPECT_EQ(error.rfind("assets/models/cover_bench.glb: ", 0), 0u) << error;
}

TEST_F(ModelFilesTest, ModelsJsonNamesOneGroundPerPartAndEveryCoverKind)
{
    // Each case replaces the first occurrence of one text in models.json by another: a list that
    // is one entry short, a required key under another name, and an unknown key beside the valid
    // ones.
    struct Case {
        const char* from;
        const char* to;
        const char* error;
    };
    const Case cases[] = {
        {"\"models/level_part_15.glb\"", "",
         "assets/data/models.json: /LevelPart: expected a list of 16 files, one per part of "
         "assets/data/levels.json, got 15"},
        {"\"planter\": \"models/cover_planter.glb\"", "\"tree\": \"models/cover_planter.glb\"",
         "assets/data/models.json: /Cover/planter: expected a string, but it is missing"},
        {"\"park\": \"models/door_park.glb\"",
         "\"park\": \"models/door_park.glb\", \"beach\": \"models/door_park.glb\"",
         "assets/data/models.json: /Door/beach: expected one of \"street\", \"park\""},
    };
    const fs::path table = root / "data" / "models.json";
    // Kept unchanged, so each case edits the full table and the changes do not add up.
    std::string original;
    {
        std::ifstream in(table);
        original.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (const Case& c : cases) {
        std::string text = original;
        std::string from = c.from;
        size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        // The list's last entry goes with the comma before it.
        if (*c.to == '\0' && text.compare(at - 2, 2, ", ") == 0)
            at -= 2, from = ", " + from;
        // For the list's last entry, the start has moved back by 2 and the text has grown by 2, so
        // comma and entry go together. A comma left behind would make the file bad JSON, and the
        // error would not be about the count of 15.
        text.replace(at, from.size(), c.to);
        std::ofstream(table) << text;
        SetAssetRoot(root.string());
        std::string error;
        // Loading the data alone must find these errors, before a model file is opened, so no
        // models need unloading afterwards.
        EXPECT_FALSE(game::LoadGameData(error)) << c.from;
        EXPECT_EQ(error, c.error);
        SetAssetRoot("");
    }
}

TEST_F(ModelFilesTest, AReloadedGroundIsDrawnOnThePartsBuiltAfterIt)
{
    SetAssetRoot(root.string());
    std::string error;
    ASSERT_TRUE(Load(error)) << error;
    // Instantiates a new part on every call, so it tells what a part built at that moment gets,
    // not how earlier parts look.
    auto roadColor = [] {
        GameObject* part = Instantiate(game::Templates().levelParts[0]);
        return part->transform().Find("Road")->gameObject().GetComponent<MeshRenderer>()->material->color;
    };
    const Vector4 before = roadColor();
    EditModel("level_part_0.glb", [](ModelFile& m) {
        m.materials[static_cast<size_t>(m.nodes[static_cast<size_t>(m.Find("Road"))].material)]->color = {
            0.2f, 0.4f, 0.9f, 1.0f};
    });
    // The watch sees the newer stamp; set it ahead so a coarse clock cannot hide the edit.
    const fs::path ground = root / "models" / "level_part_0.glb";
    fs::last_write_time(ground, fs::last_write_time(ground) + std::chrono::seconds(2));
    bool changed = false;
    // Reloading takes two steps. This one reads and checks the changed files and reports them
    // through changed; new parts use them only after UseReloadedModelFiles, which returns true
    // when there was something to take over.
    ASSERT_TRUE(game::ReloadChangedModelFiles(changed, error)) << error;
    EXPECT_TRUE(changed);
    EXPECT_EQ(roadColor(), before) << "waits for the next level";
    EXPECT_TRUE(game::UseReloadedModelFiles());
    EXPECT_EQ(roadColor(), Vector4(0.2f, 0.4f, 0.9f, 1.0f));

    // A reloaded ground of the wrong length is refused as at start-up; the one in use stays.
    EditModel("level_part_0.glb", [](ModelFile& m) {
        for (Vector3& p :
             m.meshes[static_cast<size_t>(m.nodes[static_cast<size_t>(m.Find("Road"))].mesh)]->positions)
            p.z *= 2.0f;
    });
    // Rewriting the file set its stamp back to the present, while the last one seen lies about 2 s
    // ahead. Adding 4 s puts the new stamp clearly past that one.
    fs::last_write_time(ground, fs::last_write_time(ground) + std::chrono::seconds(4));
    EXPECT_FALSE(game::ReloadChangedModelFiles(changed, error));
    EXPECT_EQ(error,
              "assets/models/level_part_0.glb: node \"Road\" is 56 m long, expected 28 m (part 0's length "
              "in assets/data/levels.json)");
    // A refused file leaves nothing waiting, so there is nothing to take over and the colour from
    // the first reload stays.
    EXPECT_FALSE(game::UseReloadedModelFiles());
    EXPECT_EQ(roadColor(), Vector4(0.2f, 0.4f, 0.9f, 1.0f));
}

} // namespace
