/*
 * Saves small hand-built models to temporary .glb files and checks what comes back. SmallModel
 * supplies the scene for most cases, and its node and mesh order matters because tests address
 * entries by index. One test reads the saved file through tinygltf directly, so that a mistake
 * made equally by saving and loading can't cancel out. The others go through LoadModelFile: a full
 * round trip, damaged input, and the nodes-only read compared with the full one. Tests delete
 * their files at the end.
 */
#include "platform/render/ModelFile.h"

#include "platform/math/Rotation.h"
#include "platform/render/MeshBuilder.h"

#include <gtest/gtest.h>
// As the loader builds it: no image support.
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <tiny_gltf.h>

using namespace platform;

namespace {

std::string TempPath(const char* name)
{
    // The path is the same on each run, so each test passes a name of its own to keep from
    // overwriting another's file.
    return (std::filesystem::temp_directory_path() / (std::string("fp_model_") + name)).string();
}

// A parent with a lit coloured box and a child with an unlit additive flash, turned and scaled.
ModelFile SmallModel()
{
    ModelFile m;
    Mesh box = MeshBuilder::Box({1.0f, 2.0f, 0.5f});
    box.SetColor({0.9f, 0.2f, 0.1f, 1.0f});
    m.meshes.push_back(std::make_shared<Mesh>(box));
    // Has to stay the last mesh: its indices then end the saved buffer, which is where the
    // bad-file test plants its wrong index.
    m.meshes.push_back(std::make_shared<Mesh>(MeshBuilder::Sphere(0.3f, 8, 6)));
    m.materials.push_back(Material::Create(Vector4(1.0f)));
    MaterialPtr flash = Material::Create({1.0f, 0.9f, 0.5f, 0.8f}, false, BlendMode::Additive);
    flash->fog = false;
    flash->doubleSided = true;
    m.materials.push_back(flash);
    m.nodes.push_back(
        {"Body", -1, {0.5f, 1.0f, -2.0f}, Euler(10, 40, -5), Vector3(1.0f), 0, 0, Vector4(1.0f)});
    m.nodes.push_back({"Muzzle",
                       0,
                       {-0.25f, 0.1f, 0.7f},
                       Euler(0, -90, 30),
                       {2.0f, 1.0f, 0.5f},
                       1,
                       1,
                       {1.0f, 1.0f, 1.0f, 0.5f}});
    // Gives only a name, parent and position, leaving the rest at its defaults. Its place as node
    // 2 is what FindChild and the extras checks expect.
    m.nodes.push_back({"Hand", 0, {0.0f, -0.3f, 0.1f}});
    return m;
}

TEST(ModelFile, WritesAndReadsTheSameNodesMeshesAndMaterials)
{
    const ModelFile src = SmallModel();
    const std::string path = TempPath("roundtrip.glb");
    std::string error;
    ASSERT_TRUE(SaveModelFile(path, src, error)) << error;
    ModelFile back;
    ASSERT_TRUE(LoadModelFile(path, back, error)) << error;

    ASSERT_EQ(back.nodes.size(), src.nodes.size());
    for (size_t i = 0; i < src.nodes.size(); ++i) {
        SCOPED_TRACE(src.nodes[i].name);
        const ModelNode &a = src.nodes[i], &b = back.nodes[i];
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.parent, a.parent);
        EXPECT_EQ(b.position, a.position);
        // q and -q are the same rotation, so the absolute dot product is compared with 1 instead
        // of comparing components.
        EXPECT_NEAR(glm::abs(glm::dot(b.rotation, a.rotation)), 1.0f, 1e-6f);
        EXPECT_EQ(b.scale, a.scale);
        EXPECT_EQ(b.tint, a.tint);
        // Compares only whether there is a mesh, not its index, so the file may number meshes
        // differently. It must stop the test on a mismatch: a negative b.mesh cast to size_t below
        // would index far outside the vector.
        ASSERT_EQ(b.mesh >= 0, a.mesh >= 0);
        if (a.mesh < 0)
            continue;
        const Mesh &ma = *src.meshes[static_cast<size_t>(a.mesh)],
                   &mb = *back.meshes[static_cast<size_t>(b.mesh)];
        // Bit for bit: the game compares geometry to tell an artist's edit from the built mesh.
        EXPECT_EQ(mb.positions, ma.positions);
        EXPECT_EQ(mb.normals, ma.normals);
        EXPECT_EQ(mb.colors, ma.colors);
        EXPECT_EQ(mb.indices, ma.indices);
        const Material &ka = *src.materials[static_cast<size_t>(a.material)],
                       &kb = *back.materials[static_cast<size_t>(b.material)];
        EXPECT_EQ(kb.color, ka.color);
        EXPECT_EQ(kb.lit, ka.lit);
        EXPECT_EQ(kb.blend, ka.blend);
        EXPECT_EQ(kb.fog, ka.fog);
        EXPECT_EQ(kb.doubleSided, ka.doubleSided);
    }
    // FindChild returns an index into nodes and looks under the given parent: Hand is node 2 under
    // Body, and searching with parent -1 doesn't find it.
    EXPECT_EQ(back.FindChild(0, "Hand"), 2);
    EXPECT_EQ(back.FindChild(-1, "Hand"), -1);
    std::remove(path.c_str());
}

// What other tools see: glTF's own right-handed frame, front faces counter-clockwise about their normal.
TEST(ModelFile, TheFileIsInGltfsFrame)
{
    ModelFile src;
    Mesh tri;
    tri.positions = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}; // clockwise seen from -z: the engine's front
    tri.normals.assign(3, {0, 0, -1});
    tri.indices = {0, 1, 2};
    src.meshes.push_back(std::make_shared<Mesh>(tri));
    src.nodes.push_back({"Tri", -1, {2.0f, 0.0f, 0.0f}, QuatIdentity(), Vector3(1.0f), 0});
    const std::string path = TempPath("frame.glb");
    std::string error;
    ASSERT_TRUE(SaveModelFile(path, src, error)) << error;

    tinygltf::TinyGLTF loader;
    tinygltf::Model m;
    std::string err, warn;
    ASSERT_TRUE(loader.LoadBinaryFromFile(&m, &err, &warn, path)) << err;
    ASSERT_EQ(m.nodes.size(), 1u);
    EXPECT_EQ(m.nodes[0].translation, (std::vector<double>{-2.0, 0.0, 0.0}));
    const tinygltf::Accessor& pos =
        m.accessors[static_cast<size_t>(m.meshes[0].primitives[0].attributes["POSITION"])];
    // The accessor's offset counts from its view and the view's from the buffer, so both are added
    // to reach the first vertex.
    const tinygltf::BufferView& view = m.bufferViews[static_cast<size_t>(pos.bufferView)];
    const float* p =
        reinterpret_cast<const float*>(m.buffers[0].data.data() + view.byteOffset + pos.byteOffset);
    const glm::vec3 a(p[0], p[1], p[2]), b(p[3], p[4], p[5]), c(p[6], p[7], p[8]);
    // The source vertex (1, 0, 0) has its x negated, just as the node's translation went from 2 to
    // -2.
    EXPECT_EQ(c.x, -1.0f);
    // Counter-clockwise about the face normal the file carries (mirrored: still -z).
    EXPECT_LT(glm::dot(glm::cross(b - a, c - a), glm::vec3(0, 0, -1)), 0.0f);
    std::remove(path.c_str());
}

TEST(ModelFile, BadFilesFailWithTheFileNamedAndNeverCrash)
{
    const ModelFile good = SmallModel();
    const std::string goodPath = TempPath("good.glb");
    std::string error;
    ASSERT_TRUE(SaveModelFile(goodPath, good, error)) << error;
    std::ifstream in(goodPath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    struct Case {
        const char* name;
        std::string content;
        bool write;
    };
    // Only index bytes change, so the container and its JSON still parse. Four 0x7f bytes make one
    // 32-bit index of 2139062143 or two 16-bit ones of 32639, out of range either way.
    std::string wrongIndex = bytes;
    // The buffer's last bytes are the last mesh's indices: one far past its vertices.
    for (size_t i = wrongIndex.size() - 4; i < wrongIndex.size(); ++i)
        wrongIndex[i] = '\x7f';
    // Twelve bytes is exactly the GLB header (magic, version, total length), so that case has no
    // JSON chunk at all.
    const Case cases[] = {
        {"no such file", "", false},
        {"not glTF at all", "{\"Data\": []}", true},
        {"cut short", bytes.substr(0, bytes.size() / 2), true},
        {"header only", bytes.substr(0, 12), true},
        {"an index past the vertices", wrongIndex, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = TempPath("bad.glb");
        // Clears any leftover, since the first case needs the file to be absent.
        std::remove(path.c_str());
        if (c.write)
            std::ofstream(path, std::ios::binary) << c.content;
        ModelFile out;
        // The path is the same for each case, so an old message left here would satisfy the prefix
        // check below.
        error.clear();
        EXPECT_FALSE(LoadModelFile(path, out, error));
        // rfind with position 0 can match only at the start, so this means the message begins with
        // the path.
        EXPECT_EQ(error.rfind(path, 0), 0u) << error;
        // The node tree alone reads no buffer: a bad index is the full read's to find.
        if (std::string_view(c.name) != "an index past the vertices") {
            error.clear();
            EXPECT_FALSE(LoadModelFile(path, out, error, ModelParts::Nodes));
            EXPECT_EQ(error.rfind(path, 0), 0u) << error;
        }
        std::remove(path.c_str());
    }
    std::remove(goodPath.c_str());
}

TEST(ModelFile, TheNodeTreeAloneIsTheFullReadsTreeWithItsExtras)
{
    ModelFile src = SmallModel();
    // This node also has a non-white tint, so the checks at the end show that the tint is kept out
    // of the extras. The keys come back sorted: "delay" is written before "color" here but read
    // after it.
    src.nodes[1].extras = R"({"particle":{"delay":0.25,"color":[1,0.5,0,1]}})";
    src.nodes[2].extras = R"({"collider":{"shape":"sphere","radius":0.1}})";
    const std::string path = TempPath("nodes_only.glb");
    std::string error;
    ASSERT_TRUE(SaveModelFile(path, src, error)) << error;
    ModelFile full, nodes;
    ASSERT_TRUE(LoadModelFile(path, full, error)) << error;
    ASSERT_TRUE(LoadModelFile(path, nodes, error, ModelParts::Nodes)) << error;
    EXPECT_TRUE(nodes.meshes.empty() && nodes.materials.empty());
    ASSERT_EQ(nodes.nodes.size(), full.nodes.size());
    for (size_t i = 0; i < full.nodes.size(); ++i) {
        SCOPED_TRACE(full.nodes[i].name);
        const ModelNode &a = full.nodes[i], &b = nodes.nodes[i];
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.parent, a.parent);
        EXPECT_EQ(b.position, a.position); // bit for bit: headless runs rig from these
        // Exact here, unlike in the round trip: both sides are read from the same stored numbers.
        EXPECT_EQ(b.rotation, a.rotation);
        EXPECT_EQ(b.scale, a.scale);
        EXPECT_EQ(b.tint, a.tint);
        EXPECT_EQ(b.extras, a.extras);
        // No meshes were loaded, so an index kept from the file would point at nothing.
        EXPECT_EQ(b.mesh, -1);
    }
    // The extras other than the tint come back as written (the tint is the renderer's colour).
    EXPECT_EQ(full.nodes[1].extras, R"({"particle":{"color":[1,0.5,0,1],"delay":0.25}})");
    EXPECT_EQ(full.nodes[2].extras, R"({"collider":{"radius":0.1,"shape":"sphere"}})");
    EXPECT_TRUE(full.nodes[0].extras.empty());
    std::remove(path.c_str());
}

} // namespace
