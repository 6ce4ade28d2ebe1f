// The models are made from their files: an artist's edit shows and is shared by every instance, the
// extras' values reach the components the rigging adds, and a file without a node the code relies on (or
// with a bad extras value) stops the load naming the file and the node.

#include "content/ModelFiles.h"

#include "content/Effects.h"
#include "content/EnemyRig.h"
#include "content/GameData.h"
#include "content/ModelKit.h"
#include "platform/app/EngineServices.h"
#include "platform/data/DataReader.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelFile.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using namespace platform;
namespace fs = std::filesystem;

class ModelFilesTest : public testsupport::EngineFixture {
protected:
    ModelFilesTest()
    {
        std::string error;
        EXPECT_TRUE(InstallEngineServices(engine, {}, error)) << error;
        fs::remove_all(root);
        fs::create_directories(root);
        fs::copy(AssetPath("models"), root / "models");
        fs::copy(AssetPath("data"), root / "data", fs::copy_options::recursive);
    }
    ~ModelFilesTest() override
    {
        game::UnloadModelFiles();
        SetAssetRoot("");
        fs::remove_all(root);
    }
    // Rewrites the copy's toilet.glb through `edit`.
    void EditToilet(const std::function<void(ModelFile&)>& edit)
    {
        const std::string path = (root / "models" / "toilet.glb").string();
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
    EditToilet([](ModelFile& m) {
        for (const std::shared_ptr<Mesh>& mesh : m.meshes)
            for (Vector3& p : mesh->positions)
                p *= 1.1f;
    });
    SetAssetRoot(root.string());
    std::string error;
    ASSERT_TRUE(Load(error)) << error;
    auto meshesOf = [](GameObject& go) {
        std::vector<MeshRenderer*> renderers;
        go.GetComponentsInChildren<MeshRenderer>(renderers, true);
        std::vector<const Mesh*> meshes;
        for (MeshRenderer* r : renderers)
            meshes.push_back(r->mesh.get());
        return meshes;
    };
    const std::vector<const Mesh*> first = meshesOf(*BuildToilet());
    ASSERT_FALSE(first.empty());
    // One shared mesh per part, so instancing and the static batches work as with the built meshes.
    EXPECT_EQ(meshesOf(*BuildToilet()), first);
}

TEST_F(ModelFilesTest, AnArtistsEditShowsOnTheBuiltModel)
{
    EditToilet([](ModelFile& m) {
        m.nodes[static_cast<size_t>(m.Find("Head"))].scale = Vector3(1.5f);
        const ModelNode& body = m.nodes[static_cast<size_t>(m.FindChild(0, "Body"))];
        m.materials[static_cast<size_t>(body.material)]->color = {1.0f, 0.5f, 0.7f, 1.0f};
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
    EditToilet([](ModelFile& m) { m.nodes[static_cast<size_t>(m.Find("Hair"))].name = "Hairdo"; });
    SetAssetRoot(root.string());
    std::string error;
    EXPECT_FALSE(Load(error));
    EXPECT_EQ(error, "assets/models/toilet.glb: expected a node named \"Hair\"");
}

TEST_F(ModelFilesTest, TheExtrasShapeTheCollidersAndBurstsTheRiggingAdds)
{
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
    EXPECT_EQ(body->center(), Vector3(0.0f, 0.8f, 0.0f));
    auto* splash =
        game::kit::FindDeep(toilet->transform(), "Splash")->gameObject().GetComponent<game::BurstEffect>();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->lifetime, 2.5f);
    ASSERT_FALSE(splash->particles.empty());
    // The file's frame is glTF's: x is mirrored, as in the poses.
    EXPECT_EQ(splash->particles[0].velocity, Vector3(-1.0f, 2.0f, 3.0f));
    EXPECT_EQ(splash->particles[0].delay, 0.5f);
}

TEST_F(ModelFilesTest, ABadExtrasValueStopsTheLoadNamingFileNodeAndField)
{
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
        fs::copy(AssetPath("models/toilet.glb"), root / "models" / "toilet.glb",
                 fs::copy_options::overwrite_existing);
        EditToilet([&c](ModelFile& m) { m.nodes[0].extras = c.extras; });
        SetAssetRoot(root.string());
        std::string error;
        EXPECT_FALSE(Load(error));
        EXPECT_EQ(error, c.error);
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
    EXPECT_FALSE(Load(error));
    EXPECT_EQ(error.rfind("assets/models/toilet.glb: ", 0), 0u) << error;

    const fs::path table = root / "data" / "models.json";
    std::string text;
    {
        std::ifstream in(table);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const size_t at = text.find("models/toilet.glb");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 17, "models/toilet_blue.glb");
    std::ofstream(table) << text;
    error.clear();
    ASSERT_TRUE(Load(error)) << error;
    EXPECT_NE(game::kit::FindDeep(BuildToilet()->transform(), "Hair"), nullptr);
}

} // namespace
