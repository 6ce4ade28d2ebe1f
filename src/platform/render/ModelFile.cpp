#include "platform/render/ModelFile.h"

#include <fmt/format.h>

#include <cmath>
#include <cstring>
#include <map>
#include <utility>

// tinygltf's implementation lives in this file only; the game's models carry no images.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

namespace platform {

namespace {

constexpr const char* kUnlit = "KHR_materials_unlit";

// The engine's frame and glTF's differ in the sign of x.
Vector3 Mirror(const Vector3& v)
{
    return {-v.x, v.y, v.z};
}
Quaternion Mirror(const Quaternion& q)
{
    return Quaternion(q.w, q.x, -q.y, -q.z);
}

template <class T> void Append(std::vector<unsigned char>& bytes, const T* data, size_t count)
{
    const size_t at = bytes.size();
    bytes.resize(at + sizeof(T) * count);
    if (count > 0)
        std::memcpy(bytes.data() + at, data, sizeof(T) * count);
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
}

// A buffer view and accessor over `count` values of `type` written at the buffer's end.
template <class T>
int AddAccessor(tinygltf::Model& m, const T* data, size_t count, int type, int componentType, int target)
{
    std::vector<unsigned char>& bytes = m.buffers[0].data;
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = bytes.size();
    view.byteLength = sizeof(T) * count;
    view.target = target;
    Append(bytes, data, count);
    m.bufferViews.push_back(view);
    tinygltf::Accessor a;
    a.bufferView = static_cast<int>(m.bufferViews.size()) - 1;
    a.componentType = componentType;
    a.type = type;
    a.count = count;
    m.accessors.push_back(a);
    return static_cast<int>(m.accessors.size()) - 1;
}

tinygltf::Value Floats(std::initializer_list<float> values)
{
    tinygltf::Value::Array a;
    for (float v : values)
        a.emplace_back(static_cast<double>(v));
    return tinygltf::Value(std::move(a));
}

tinygltf::Material ToGltf(const Material& src, int index)
{
    tinygltf::Material m;
    m.name = fmt::format("{}{}",
                         src.blend == BlendMode::Additive      ? "additive"
                         : src.blend == BlendMode::Transparent ? "fade"
                         : src.lit                             ? "lit"
                                                               : "unlit",
                         index);
    m.pbrMetallicRoughness.baseColorFactor = {src.color.x, src.color.y, src.color.z, src.color.w};
    m.pbrMetallicRoughness.metallicFactor = 0.0;
    m.pbrMetallicRoughness.roughnessFactor = 1.0;
    m.doubleSided = src.doubleSided;
    if (!src.lit)
        m.extensions[kUnlit] = tinygltf::Value(tinygltf::Value::Object{});
    tinygltf::Value::Object extras;
    if (src.blend != BlendMode::Opaque)
        m.alphaMode = "BLEND";
    if (src.blend == BlendMode::Additive)
        extras["blend"] = tinygltf::Value(std::string("additive"));
    if (!src.fog)
        extras["fog"] = tinygltf::Value(false);
    if (!extras.empty())
        m.extras = tinygltf::Value(std::move(extras));
    return m;
}

MaterialPtr FromGltf(const tinygltf::Material& src)
{
    auto m = std::make_shared<Material>();
    const std::vector<double>& c = src.pbrMetallicRoughness.baseColorFactor;
    if (c.size() == 4)
        m->color = Vector4(c[0], c[1], c[2], c[3]);
    m->lit = src.extensions.find(kUnlit) == src.extensions.end();
    m->doubleSided = src.doubleSided;
    if (src.alphaMode == "BLEND") {
        m->blend = BlendMode::Transparent;
        if (src.extras.IsObject() && src.extras.Has("blend") && src.extras.Get("blend").IsString() &&
            src.extras.Get("blend").Get<std::string>() == "additive")
            m->blend = BlendMode::Additive;
    }
    if (src.extras.IsObject() && src.extras.Has("fog") && src.extras.Get("fog").IsBool())
        m->fog = src.extras.Get("fog").Get<bool>();
    return m;
}

// Reads accessor `index` as `components` floats per element (floats or normalised unsigned bytes/shorts).
bool ReadFloats(const tinygltf::Model& m, int index, int components, std::vector<float>& out)
{
    if (index < 0 || index >= static_cast<int>(m.accessors.size()))
        return false;
    const tinygltf::Accessor& a = m.accessors[static_cast<size_t>(index)];
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size()) ||
        tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type)) != components)
        return false;
    const tinygltf::BufferView& v = m.bufferViews[static_cast<size_t>(a.bufferView)];
    if (v.buffer < 0 || v.buffer >= static_cast<int>(m.buffers.size()))
        return false;
    const std::vector<unsigned char>& bytes = m.buffers[static_cast<size_t>(v.buffer)].data;
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
    const int stride = a.ByteStride(v);
    if (size <= 0 || stride <= 0)
        return false;
    const size_t start = v.byteOffset + a.byteOffset;
    if (a.count > 0 &&
        (start + (a.count - 1) * static_cast<size_t>(stride) + size * components > bytes.size() ||
         start + (a.count - 1) * static_cast<size_t>(stride) + size * components >
             v.byteOffset + v.byteLength))
        return false;
    out.resize(a.count * static_cast<size_t>(components));
    for (size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = bytes.data() + start + i * static_cast<size_t>(stride);
        for (int k = 0; k < components; ++k) {
            float value = 0.0f;
            switch (a.componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT:
                std::memcpy(&value, p + k * 4, 4);
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                value = static_cast<float>(p[k]) / 255.0f;
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t s;
                std::memcpy(&s, p + k * 2, 2);
                value = static_cast<float>(s) / 65535.0f;
                break;
            }
            default:
                return false;
            }
            out[i * static_cast<size_t>(components) + static_cast<size_t>(k)] = value;
        }
    }
    return true;
}

bool ReadIndices(const tinygltf::Model& m, int index, size_t vertexCount, std::vector<uint32_t>& out)
{
    if (index < 0 || index >= static_cast<int>(m.accessors.size()))
        return false;
    const tinygltf::Accessor& a = m.accessors[static_cast<size_t>(index)];
    if (a.type != TINYGLTF_TYPE_SCALAR || a.bufferView < 0 ||
        a.bufferView >= static_cast<int>(m.bufferViews.size()))
        return false;
    const tinygltf::BufferView& v = m.bufferViews[static_cast<size_t>(a.bufferView)];
    if (v.buffer < 0 || v.buffer >= static_cast<int>(m.buffers.size()))
        return false;
    const std::vector<unsigned char>& bytes = m.buffers[static_cast<size_t>(v.buffer)].data;
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
    const size_t start = v.byteOffset + a.byteOffset;
    if (size <= 0 || start + a.count * static_cast<size_t>(size) > bytes.size() ||
        start + a.count * static_cast<size_t>(size) > v.byteOffset + v.byteLength || a.count % 3 != 0)
        return false;
    out.resize(a.count);
    for (size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = bytes.data() + start + i * static_cast<size_t>(size);
        uint32_t value = 0;
        if (size == 1)
            value = p[0];
        else if (size == 2) {
            uint16_t s;
            std::memcpy(&s, p, 2);
            value = s;
        } else
            std::memcpy(&value, p, 4);
        if (value >= vertexCount)
            return false;
        out[i] = value;
    }
    return true;
}

bool ReadMesh(const tinygltf::Model& m, const tinygltf::Primitive& prim, Mesh& mesh, std::string& why)
{
    auto attribute = [&prim](const char* name) {
        auto it = prim.attributes.find(name);
        return it == prim.attributes.end() ? -1 : it->second;
    };
    if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES) {
        why = "a primitive that is not a triangle list";
        return false;
    }
    std::vector<float> values;
    if (!ReadFloats(m, attribute("POSITION"), 3, values)) {
        why = "no readable POSITION";
        return false;
    }
    const size_t n = values.size() / 3;
    mesh.positions.resize(n);
    for (size_t i = 0; i < n; ++i)
        mesh.positions[i] = Mirror(Vector3(values[i * 3], values[i * 3 + 1], values[i * 3 + 2]));
    if (attribute("NORMAL") >= 0) {
        if (!ReadFloats(m, attribute("NORMAL"), 3, values) || values.size() != n * 3) {
            why = "an unreadable NORMAL";
            return false;
        }
        mesh.normals.resize(n);
        for (size_t i = 0; i < n; ++i)
            mesh.normals[i] = Mirror(Vector3(values[i * 3], values[i * 3 + 1], values[i * 3 + 2]));
    }
    if (attribute("COLOR_0") >= 0) {
        const int type = m.accessors[static_cast<size_t>(attribute("COLOR_0"))].type;
        const int components = type == TINYGLTF_TYPE_VEC3 ? 3 : 4;
        if (!ReadFloats(m, attribute("COLOR_0"), components, values) ||
            values.size() != n * static_cast<size_t>(components)) {
            why = "an unreadable COLOR_0";
            return false;
        }
        mesh.colors.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const float* c = &values[i * static_cast<size_t>(components)];
            mesh.colors[i] = Vector4(c[0], c[1], c[2], components == 4 ? c[3] : 1.0f);
        }
    }
    if (prim.indices >= 0) {
        if (!ReadIndices(m, prim.indices, n, mesh.indices)) {
            why = "unreadable indices";
            return false;
        }
    } else {
        mesh.indices.resize(n - n % 3);
        for (size_t i = 0; i < mesh.indices.size(); ++i)
            mesh.indices[i] = static_cast<uint32_t>(i);
    }
    // Counter-clockwise in glTF's frame is clockwise in the mirrored engine frame: the order stays.
    if (mesh.normals.empty())
        mesh.RecalculateNormals();
    mesh.RecalculateBounds();
    return true;
}

} // namespace

int ModelFile::FindChild(int parent, std::string_view name) const
{
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].parent == parent && nodes[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int ModelFile::Find(std::string_view name) const
{
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name)
            return static_cast<int>(i);
    return -1;
}

bool LoadModelFile(const std::string& path, ModelFile& out, std::string& error)
{
    out = ModelFile{};
    tinygltf::TinyGLTF loader;
    tinygltf::Model m;
    std::string err, warn;
    if (!loader.LoadBinaryFromFile(&m, &err, &warn, path)) {
        std::string why = err.empty() ? "not a readable binary glTF file" : err;
        while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
            why.pop_back();
        error = fmt::format("{}: {}", path, why);
        return false;
    }
    for (const tinygltf::Material& mat : m.materials)
        out.materials.push_back(FromGltf(mat));

    // One engine mesh per glTF mesh (its first primitive: the files hold one each).
    std::vector<int> meshOf(m.meshes.size(), -1), materialOf(m.meshes.size(), -1);
    for (size_t i = 0; i < m.meshes.size(); ++i) {
        const tinygltf::Mesh& gm = m.meshes[i];
        if (gm.primitives.empty())
            continue;
        auto mesh = std::make_shared<Mesh>();
        std::string why;
        if (!ReadMesh(m, gm.primitives[0], *mesh, why)) {
            error = fmt::format("{}: mesh '{}': {}", path, gm.name, why);
            return false;
        }
        const int mat = gm.primitives[0].material;
        materialOf[i] = mat >= 0 && mat < static_cast<int>(out.materials.size()) ? mat : -1;
        out.meshes.push_back(std::move(mesh));
        meshOf[i] = static_cast<int>(out.meshes.size()) - 1;
    }

    // Nodes parents first, walking the default scene's roots (or every parentless node).
    std::vector<int> parentOf(m.nodes.size(), -1);
    for (size_t i = 0; i < m.nodes.size(); ++i)
        for (int c : m.nodes[i].children) {
            if (c < 0 || c >= static_cast<int>(m.nodes.size()) || parentOf[static_cast<size_t>(c)] != -1) {
                error = fmt::format("{}: node '{}': a child index that is out of range or shared", path,
                                    m.nodes[i].name);
                return false;
            }
            parentOf[static_cast<size_t>(c)] = static_cast<int>(i);
        }
    std::vector<std::pair<int, int>> stack; // glTF node, our parent
    for (size_t i = m.nodes.size(); i-- > 0;)
        if (parentOf[i] == -1)
            stack.emplace_back(static_cast<int>(i), -1);
    std::vector<bool> seen(m.nodes.size(), false);
    while (!stack.empty()) {
        auto [gi, parent] = stack.back();
        stack.pop_back();
        if (seen[static_cast<size_t>(gi)]) {
            error = fmt::format("{}: the node hierarchy has a cycle", path);
            return false;
        }
        seen[static_cast<size_t>(gi)] = true;
        const tinygltf::Node& gn = m.nodes[static_cast<size_t>(gi)];
        ModelNode node;
        node.name = gn.name;
        node.parent = parent;
        if (gn.matrix.size() == 16) {
            error = fmt::format("{}: node '{}': a matrix instead of translation, rotation and scale", path,
                                gn.name);
            return false;
        }
        if (gn.translation.size() == 3)
            node.position = Mirror(Vector3(gn.translation[0], gn.translation[1], gn.translation[2]));
        if (gn.rotation.size() == 4)
            node.rotation =
                Mirror(Quaternion(static_cast<float>(gn.rotation[3]), static_cast<float>(gn.rotation[0]),
                                  static_cast<float>(gn.rotation[1]), static_cast<float>(gn.rotation[2])));
        if (gn.scale.size() == 3)
            node.scale = Vector3(gn.scale[0], gn.scale[1], gn.scale[2]);
        if (gn.mesh >= 0 && gn.mesh < static_cast<int>(m.meshes.size())) {
            node.mesh = meshOf[static_cast<size_t>(gn.mesh)];
            node.material = materialOf[static_cast<size_t>(gn.mesh)];
        }
        if (gn.extras.IsObject() && gn.extras.Has("tint")) {
            const tinygltf::Value& t = gn.extras.Get("tint");
            if (t.IsArray() && t.ArrayLen() == 4)
                for (int k = 0; k < 4; ++k)
                    node.tint[k] = static_cast<float>(t.Get(k).GetNumberAsDouble());
        }
        out.nodes.push_back(std::move(node));
        const int self = static_cast<int>(out.nodes.size()) - 1;
        for (size_t c = gn.children.size(); c-- > 0;)
            stack.emplace_back(gn.children[c], self);
    }
    return true;
}

bool SaveModelFile(const std::string& path, const ModelFile& model, std::string& error)
{
    tinygltf::Model m;
    m.asset.version = "2.0";
    m.asset.generator = "flushpoint-art";
    m.buffers.emplace_back();
    bool unlit = false;
    for (size_t i = 0; i < model.materials.size(); ++i) {
        m.materials.push_back(ToGltf(*model.materials[i], static_cast<int>(i)));
        unlit = unlit || !model.materials[i]->lit;
    }
    if (unlit)
        m.extensionsUsed.push_back(kUnlit);

    // One glTF mesh per (mesh, material) pair that a node draws.
    std::map<std::pair<int, int>, int> meshes;
    auto meshFor = [&](int meshIndex, int material) {
        auto key = std::make_pair(meshIndex, material);
        if (auto it = meshes.find(key); it != meshes.end())
            return it->second;
        const Mesh& src = *model.meshes[static_cast<size_t>(meshIndex)];
        std::vector<Vector3> positions(src.positions.size()), normals(src.normals.size());
        Vector3 lo(0.0f), hi(0.0f);
        for (size_t i = 0; i < positions.size(); ++i) {
            positions[i] = Mirror(src.positions[i]);
            lo = i == 0 ? positions[i] : glm::min(lo, positions[i]);
            hi = i == 0 ? positions[i] : glm::max(hi, positions[i]);
        }
        for (size_t i = 0; i < normals.size(); ++i) {
            // Unit length as glTF asks, but bit for bit when already unit (the game compares geometry).
            const float len = glm::length(src.normals[i]);
            normals[i] = Mirror(len <= 0.0f                     ? Vec3Up()
                                : std::fabs(len - 1.0f) > 1e-4f ? src.normals[i] / len
                                                                : src.normals[i]);
        }
        tinygltf::Primitive prim;
        prim.mode = TINYGLTF_MODE_TRIANGLES;
        prim.material = material;
        const int pos = AddAccessor(m, positions.data(), positions.size(), TINYGLTF_TYPE_VEC3,
                                    TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER);
        m.accessors[static_cast<size_t>(pos)].minValues = {lo.x, lo.y, lo.z};
        m.accessors[static_cast<size_t>(pos)].maxValues = {hi.x, hi.y, hi.z};
        prim.attributes["POSITION"] = pos;
        if (normals.size() == positions.size())
            prim.attributes["NORMAL"] =
                AddAccessor(m, normals.data(), normals.size(), TINYGLTF_TYPE_VEC3,
                            TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER);
        if (src.colors.size() == positions.size()) {
            std::vector<Vector4> colors(src.colors.size());
            for (size_t i = 0; i < colors.size(); ++i)
                colors[i] = glm::clamp(src.colors[i], Vector4(0.0f), Vector4(1.0f));
            prim.attributes["COLOR_0"] =
                AddAccessor(m, colors.data(), colors.size(), TINYGLTF_TYPE_VEC4,
                            TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER);
        }
        prim.indices =
            AddAccessor(m, src.indices.data(), src.indices.size(), TINYGLTF_TYPE_SCALAR,
                        TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        tinygltf::Mesh gm;
        gm.name = fmt::format("mesh{}", meshIndex);
        gm.primitives.push_back(std::move(prim));
        m.meshes.push_back(std::move(gm));
        const int index = static_cast<int>(m.meshes.size()) - 1;
        meshes.emplace(key, index);
        return index;
    };

    tinygltf::Scene scene;
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const ModelNode& src = model.nodes[i];
        tinygltf::Node n;
        n.name = src.name;
        const Vector3 t = Mirror(src.position);
        const Quaternion q = Mirror(glm::normalize(src.rotation));
        if (t != Vector3(0.0f))
            n.translation = {t.x, t.y, t.z};
        if (q != Quaternion(1.0f, 0.0f, 0.0f, 0.0f))
            n.rotation = {q.x, q.y, q.z, q.w};
        if (src.scale != Vector3(1.0f))
            n.scale = {src.scale.x, src.scale.y, src.scale.z};
        if (src.mesh >= 0 && src.mesh < static_cast<int>(model.meshes.size()) &&
            !model.meshes[static_cast<size_t>(src.mesh)]->indices.empty())
            n.mesh = meshFor(src.mesh, src.material);
        if (src.tint != Vector4(1.0f)) {
            tinygltf::Value::Object extras;
            extras["tint"] = Floats({src.tint.x, src.tint.y, src.tint.z, src.tint.w});
            n.extras = tinygltf::Value(std::move(extras));
        }
        m.nodes.push_back(std::move(n));
        if (src.parent < 0)
            scene.nodes.push_back(static_cast<int>(i));
        else
            m.nodes[static_cast<size_t>(src.parent)].children.push_back(static_cast<int>(i));
    }
    m.scenes.push_back(std::move(scene));
    m.defaultScene = 0;
    m.buffers[0].data.shrink_to_fit();
    if (m.buffers[0].data.empty())
        m.buffers.clear();

    tinygltf::TinyGLTF writer;
    if (!writer.WriteGltfSceneToFile(&m, path, false, false, false, true)) {
        error = fmt::format("{}: cannot be written", path);
        return false;
    }
    return true;
}

} // namespace platform
