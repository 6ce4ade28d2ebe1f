// The model files give the built models their looks: an artist's edit shows and is shared by every
// instance, and a file without a node the code relies on stops the load with the file and the node.

#include "content/ModelFiles.h"

#include "content/EnemyModels.h"
#include "content/GameData.h"
#include "content/ModelKit.h"
#include "platform/app/EngineServices.h"
#include "platform/data/DataReader.h"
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
    // A toilet built as the enemy template builds it: the model, then the file's looks.
    GameObject* BuildToilet()
    {
        GameObject* go = GameObject::Create("Toilet");
        game::BuildToiletModel(*go);
        game::ApplyModelFile(*go, "Toilet");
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
