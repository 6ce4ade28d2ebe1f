/*
 * Reads and writes models as binary glTF. A full load goes through tinygltf, converts materials
 * and meshes, and reduces the nodes to RawNodes; a nodes-only load scans the JSON chunk itself and
 * yields the same RawNodes without touching the geometry. Both paths end in WalkNodes, which
 * checks the hierarchy and emits nodes with parents before children. Saving runs the other way and
 * relies on that order. Positions, normals and rotations are mirrored in x on the way in and on
 * the way out, and whatever glTF cannot express travels in extras.
 */
#include "platform/render/ModelFile.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>

// tinygltf's implementation lives in this file only; the game's models carry no images.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <nlohmann/json.hpp>

#include <tiny_gltf.h>

namespace platform {

namespace {

constexpr const char* kUnlit = "KHR_materials_unlit";

// The engine's frame and glTF's differ in the sign of x.
Vector3 Mirror(const Vector3& v)
{
    return {-v.x, v.y, v.z};
}
// Mirroring x keeps a rotation's x part and reverses its y and z parts: 90 degrees about +y
// becomes 90 degrees about -y. Applying it twice gives the original back, so loading and saving
// share this function.
Quaternion Mirror(const Quaternion& q)
{
    return Quaternion(q.w, q.x, -q.y, -q.z);
}

template <class T> void Append(std::vector<unsigned char>& bytes, const T* data, size_t count)
{
    const size_t at = bytes.size();
    bytes.resize(at + sizeof(T) * count);
    // An empty vector's data pointer may be null, which memcpy must not be given even for zero
    // bytes.
    if (count > 0)
        std::memcpy(bytes.data() + at, data, sizeof(T) * count);
    // Pads to a multiple of four, so the next accessor starts on the alignment its floats or
    // 32-bit indices need.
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
    // Read before Append grows the buffer; afterwards the size would be the end of this block
    // instead of its start.
    view.byteOffset = bytes.size();
    // The length of the values alone: any padding Append adds belongs to no view.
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

// A float as the double of its shortest decimal, so the file reads 0.7 rather than 0.699999988079071
// and is read back as the same float (else the float's own double).
double Short(float f)
{
    const double shortest = std::strtod(fmt::format("{}", f).c_str(), nullptr);
    return static_cast<float>(shortest) == f ? shortest : static_cast<double>(f);
}

tinygltf::Value Floats(std::initializer_list<float> values)
{
    tinygltf::Value::Array a;
    for (float v : values)
        a.emplace_back(Short(v));
    return tinygltf::Value(std::move(a));
}

tinygltf::Material ToGltf(const Material& src, int index)
{
    tinygltf::Material m;
    // The blend mode wins over lighting in the name, and the index keeps names apart: an additive,
    // unlit material at index 2 becomes "additive2".
    m.name = fmt::format("{}{}",
                         src.blend == BlendMode::Additive      ? "additive"
                         : src.blend == BlendMode::Transparent ? "fade"
                         : src.lit                             ? "lit"
                                                               : "unlit",
                         index);
    m.pbrMetallicRoughness.baseColorFactor = {src.color.x, src.color.y, src.color.z, src.color.w};
    // The engine's materials are neither metallic nor glossy, while glTF's default metallic factor
    // is 1, so both factors are written out.
    m.pbrMetallicRoughness.metallicFactor = 0.0;
    m.pbrMetallicRoughness.roughnessFactor = 1.0;
    m.doubleSided = src.doubleSided;
    // The extension has no contents; its presence is what marks the material unlit, and FromGltf
    // tests just for that.
    if (!src.lit)
        m.extensions[kUnlit] = tinygltf::Value(tinygltf::Value::Object{});
    tinygltf::Value::Object extras;
    if (src.blend != BlendMode::Opaque)
        m.alphaMode = "BLEND";
    // glTF has no additive mode. The material is written as BLEND with a note in extras, so other
    // readers still show it as transparent and FromGltf can restore it.
    if (src.blend == BlendMode::Additive)
        extras["blend"] = tinygltf::Value(std::string("additive"));
    // Written only when it differs from the default, so a missing entry means that fog applies.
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
    // Any other number of components leaves the engine's default white.
    if (c.size() == 4)
        m->color = Vector4(c[0], c[1], c[2], c[3]);
    m->lit = src.extensions.find(kUnlit) == src.extensions.end();
    m->doubleSided = src.doubleSided;
    // The additive note counts only together with BLEND. Any other alpha mode loads as opaque.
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
    // Callers pass -1 for an attribute the primitive does not have, so an absent one fails here.
    if (index < 0 || index >= static_cast<int>(m.accessors.size()))
        return false;
    const tinygltf::Accessor& a = m.accessors[static_cast<size_t>(index)];
    // An accessor without a buffer view has no bytes to read, and a different component count
    // would shift every value after the first element.
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size()) ||
        tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type)) != components)
        return false;
    const tinygltf::BufferView& v = m.bufferViews[static_cast<size_t>(a.bufferView)];
    if (v.buffer < 0 || v.buffer >= static_cast<int>(m.buffers.size()))
        return false;
    const std::vector<unsigned char>& bytes = m.buffers[static_cast<size_t>(v.buffer)].data;
    const int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
    // The view's own stride if it has one, else the packed element size, so interleaved vertices
    // are read as well.
    const int stride = a.ByteStride(v);
    if (size <= 0 || stride <= 0)
        return false;
    const size_t start = v.byteOffset + a.byteOffset;
    // The last element need not be followed by a full stride. Ten float positions at stride 16
    // need 9 * 16 + 12 = 156 bytes, which must fit both the buffer and the view. With no elements,
    // count - 1 would wrap around, hence the guard.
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
                // Copied instead of cast to a float pointer, because nothing here guarantees that
                // the address is aligned.
                std::memcpy(&value, p + k * 4, 4);
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                // Maps 0..255 onto 0..1, so 51 becomes 0.2.
                value = static_cast<float>(p[k]) / 255.0f;
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t s;
                std::memcpy(&s, p + k * 2, 2);
                value = static_cast<float>(s) / 65535.0f;
                break;
            }
            default:
                // Other component types are refused. `out` has already been resized by then, so
                // its contents mean nothing after a failure.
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
    // Indices are taken as tightly packed, with no stride. The count must be a multiple of three
    // because the mesh stores whole triangles.
    if (size <= 0 || start + a.count * static_cast<size_t>(size) > bytes.size() ||
        start + a.count * static_cast<size_t>(size) > v.byteOffset + v.byteLength || a.count % 3 != 0)
        return false;
    out.resize(a.count);
    for (size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = bytes.data() + start + i * static_cast<size_t>(size);
        uint32_t value = 0;
        // Widens 8-bit and 16-bit indices to the 32 bits the mesh stores.
        if (size == 1)
            value = p[0];
        else if (size == 2) {
            uint16_t s;
            std::memcpy(&s, p, 2);
            value = s;
        } else
            std::memcpy(&value, p, 4);
        // An index past the last vertex would make later code, such as the normal calculation,
        // read outside the positions.
        if (value >= vertexCount)
            return false;
        out[i] = value;
    }
    return true;
}

// Fills `mesh` from one primitive. On failure `why` holds only the reason and the caller adds the
// path and mesh name; the mesh may then be half filled.
bool ReadMesh(const tinygltf::Model& m, const tinygltf::Primitive& prim, Mesh& mesh, std::string& why)
{
    auto attribute = [&prim](const char* name) {
        auto it = prim.attributes.find(name);
        return it == prim.attributes.end() ? -1 : it->second;
    };
    // -1 is a mode that was never set, and glTF's default is a triangle list.
    if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES) {
        why = "a primitive that is not a triangle list";
        return false;
    }
    std::vector<float> values;
    if (!ReadFloats(m, attribute("POSITION"), 3, values)) {
        why = "no readable POSITION";
        return false;
    }
    // The vertex count that every other attribute must match and that the indices are checked
    // against.
    const size_t n = values.size() / 3;
    mesh.positions.resize(n);
    for (size_t i = 0; i < n; ++i)
        mesh.positions[i] = Mirror(Vector3(values[i * 3], values[i * 3 + 1], values[i * 3 + 2]));
    if (attribute("NORMAL") >= 0) {
        // A missing NORMAL is allowed and replaced further down, but one that is present and
        // unreadable or of another length fails the whole mesh.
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
        // Colours may come as RGB or RGBA; three components get an alpha of 1 below. Any other
        // type is asked for as four and rejected by ReadFloats.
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
        // Without indices, consecutive vertices form the triangles and an incomplete last one is
        // dropped: 10 vertices give indices 0 to 8.
        mesh.indices.resize(n - n % 3);
        for (size_t i = 0; i < mesh.indices.size(); ++i)
            mesh.indices[i] = static_cast<uint32_t>(i);
    }
    // Counter-clockwise in glTF's frame is clockwise in the mirrored engine frame: the order stays.
    if (mesh.normals.empty())
        mesh.RecalculateNormals();
    // Comes after the mirroring, so the box is in the engine's frame.
    mesh.RecalculateBounds();
    return true;
}

// glTF extras as JSON and back: the engine keeps a node's extras as text.
nlohmann::json ToJson(const tinygltf::Value& v)
{
    // Recurses through arrays and objects. Kinds without a JSON counterpart, such as binary data,
    // become null.
    switch (v.Type()) {
    case tinygltf::BOOL_TYPE:
        return v.Get<bool>();
    case tinygltf::INT_TYPE:
        return v.Get<int>();
    case tinygltf::REAL_TYPE:
        return v.Get<double>();
    case tinygltf::STRING_TYPE:
        return v.Get<std::string>();
    case tinygltf::ARRAY_TYPE: {
        nlohmann::json a = nlohmann::json::array();
        for (size_t i = 0; i < v.ArrayLen(); ++i)
            a.push_back(ToJson(v.Get(static_cast<int>(i))));
        return a;
    }
    case tinygltf::OBJECT_TYPE: {
        nlohmann::json o = nlohmann::json::object();
        for (const std::string& key : v.Keys())
            o[key] = ToJson(v.Get(key));
        return o;
    }
    default:
        return nullptr;
    }
}

tinygltf::Value FromJson(const nlohmann::json& j)
{
    if (j.is_boolean())
        return tinygltf::Value(j.get<bool>());
    // Tested before the general number case, which is true for integers too; in the other order an
    // extras value of 3 would turn into a real number.
    if (j.is_number_integer())
        return tinygltf::Value(j.get<int>());
    if (j.is_number())
        return tinygltf::Value(j.get<double>());
    if (j.is_string())
        return tinygltf::Value(j.get<std::string>());
    if (j.is_array()) {
        tinygltf::Value::Array a;
        for (const nlohmann::json& e : j)
            a.push_back(FromJson(e));
        return tinygltf::Value(std::move(a));
    }
    if (j.is_object()) {
        tinygltf::Value::Object o;
        for (auto it = j.begin(); it != j.end(); ++it)
            o[it.key()] = FromJson(it.value());
        return tinygltf::Value(std::move(o));
    }
    // What remains, such as null, becomes an empty value.
    return tinygltf::Value();
}

// A node as either reader sees it, before the walk puts the tree in order.
struct RawNode {
    std::string name;
    std::vector<int> children;
    // Left empty when the file does not give them; WalkNodes then keeps the node's defaults.
    std::vector<double> translation, rotation, scale;
    // Set when the file gives a matrix, which WalkNodes refuses.
    bool matrix = false;
    int mesh = -1;
    nlohmann::json extras;       ///< null when none
    // This view points into the file's bytes, so those must stay alive and unchanged until
    // WalkNodes has finished.
    std::string_view extrasText; ///< or, from the node-only reader, the extras object's text unparsed
};

RawNode FromGltf(const tinygltf::Node& n)
{
    RawNode r;
    r.name = n.name;
    r.children = n.children;
    r.translation = n.translation;
    r.rotation = n.rotation;
    r.scale = n.scale;
    // tinygltf leaves the vector empty unless the file gives a matrix, and a full one has 16
    // numbers.
    r.matrix = n.matrix.size() == 16;
    r.mesh = n.mesh;
    if (n.extras.Type() != tinygltf::NULL_TYPE)
        r.extras = ToJson(n.extras);
    return r;
}

// The nodes of a file's JSON chunk, read without tinygltf (which would load the buffers too).
bool ReadRawNodes(const nlohmann::json& doc, std::vector<RawNode>& out, std::string& why)
{
    if (!doc.is_object()) {
        why = "the JSON chunk is not an object";
        return false;
    }
    auto it = doc.find("nodes");
    // A glTF file may have no nodes at all: that succeeds and leaves `out` as it was.
    if (it == doc.end())
        return true;
    if (!it->is_array()) {
        why = "\"nodes\" is not an array";
        return false;
    }
    // Appends the numbers under `key` to `to`. A missing key is a success that adds nothing; a
    // wrong length or an element that is not a number sets `why`.
    auto numbers = [&why](const nlohmann::json& n, const char* key, size_t size, std::vector<double>& to) {
        auto m = n.find(key);
        if (m == n.end())
            return true;
        bool ok = m->is_array() && m->size() == size;
        for (size_t i = 0; ok && i < size; ++i)
            ok = (*m)[i].is_number();
        if (!ok) {
            why = fmt::format("\"{}\" is not {} numbers", key, size);
            return false;
        }
        for (const nlohmann::json& v : *m)
            to.push_back(v.get<double>());
        return true;
    };
    for (const nlohmann::json& n : *it) {
        RawNode r;
        if (!n.is_object()) {
            why = "a node that is not an object";
            return false;
        }
        if (auto m = n.find("name"); m != n.end() && m->is_string())
            r.name = m->get<std::string>();
        if (auto m = n.find("children"); m != n.end()) {
            if (!m->is_array()) {
                why = fmt::format("node '{}': \"children\" is not an array", r.name);
                return false;
            }
            for (const nlohmann::json& c : *m) {
                if (!c.is_number_integer()) {
                    why = fmt::format("node '{}': a child index that is not a number", r.name);
                    return false;
                }
                r.children.push_back(c.get<int>());
            }
        }
        if (!numbers(n, "translation", 3, r.translation) || !numbers(n, "rotation", 4, r.rotation) ||
            !numbers(n, "scale", 3, r.scale)) {
            // Wraps the reason the lambda left in `why` with the name of the node it belongs to.
            why = fmt::format("node '{}': {}", r.name, why);
            return false;
        }
        r.matrix = n.contains("matrix");
        if (auto m = n.find("mesh"); m != n.end() && m->is_number_integer())
            r.mesh = m->get<int>();
        if (auto m = n.find("extras"); m != n.end())
            r.extras = *m;
        out.push_back(std::move(r));
    }
    return true;
}

// The JSON chunk of a binary glTF file's bytes.
bool JsonChunk(const std::string& bytes, std::string_view& json)
{
    auto u32 = [&bytes](size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    // Twenty bytes are the file header (magic, version, total length) followed by the first
    // chunk's length at 12 and type at 16. That chunk has to be the JSON one.
    if (bytes.size() < 20 || bytes.compare(0, 4, "glTF") != 0 || u32(4) != 2 || u32(16) != 0x4E4F534Au)
        return false;
    const size_t length = u32(12);
    // The size is known to be at least 20 here, so the subtraction cannot wrap, as adding 20 to a
    // large length could in 32 bits.
    if (length > bytes.size() - 20)
        return false;
    // A view, not a copy: it is valid only as long as `bytes` is neither changed nor destroyed.
    json = std::string_view(bytes).substr(20, length);
    return true;
}

// Puts `raw` in order, parents first, walking the top-level nodes; `meshOf` maps a glTF mesh to ours
// and its material (empty: no meshes were read).
bool WalkNodes(const std::vector<RawNode>& raw, const std::vector<int>& meshOf,
               const std::vector<int>& materialOf, const std::string& path, ModelFile& out,
               std::string& error)
{
    // Records each node's parent and so enforces a tree: a second claim on the same child is an
    // error. Nodes still at -1 afterwards are the top-level ones; the file's scene list is not
    // consulted.
    std::vector<int> parentOf(raw.size(), -1);
    for (size_t i = 0; i < raw.size(); ++i)
        for (int c : raw[i].children) {
            if (c < 0 || c >= static_cast<int>(raw.size()) || parentOf[static_cast<size_t>(c)] != -1) {
                error = fmt::format("{}: node '{}': a child index that is out of range or shared", path,
                                    raw[i].name);
                return false;
            }
            parentOf[static_cast<size_t>(c)] = static_cast<int>(i);
        }
    std::vector<std::pair<int, int>> stack; // raw node, our parent
    // Pushed from last to first, so the stack hands the top-level nodes back in file order.
    for (size_t i = raw.size(); i-- > 0;)
        if (parentOf[i] == -1)
            stack.emplace_back(static_cast<int>(i), -1);
    std::vector<bool> seen(raw.size(), false);
    while (!stack.empty()) {
        // The two numbers index different lists: `gi` is a place in `raw`, `parent` a place in
        // out.nodes, or -1 at the top level.
        auto [gi, parent] = stack.back();
        stack.pop_back();
        if (seen[static_cast<size_t>(gi)]) {
            error = fmt::format("{}: the node hierarchy has a cycle", path);
            return false;
        }
        seen[static_cast<size_t>(gi)] = true;
        const RawNode& gn = raw[static_cast<size_t>(gi)];
        ModelNode node;
        node.name = gn.name;
        node.parent = parent;
        // ModelNode stores position, rotation and scale separately, and a matrix is not taken
        // apart here.
        if (gn.matrix) {
            error = fmt::format("{}: node '{}': a matrix instead of translation, rotation and scale", path,
                                gn.name);
            return false;
        }
        if (gn.translation.size() == 3)
            node.position = Mirror(Vector3(gn.translation[0], gn.translation[1], gn.translation[2]));
        // glTF orders a quaternion x, y, z, w while the constructor takes w first, so element 3
        // leads.
        if (gn.rotation.size() == 4)
            node.rotation =
                Mirror(Quaternion(static_cast<float>(gn.rotation[3]), static_cast<float>(gn.rotation[0]),
                                  static_cast<float>(gn.rotation[1]), static_cast<float>(gn.rotation[2])));
        // Scale is not mirrored: it stretches along the axes, and flipping x before and after
        // leaves it the same.
        if (gn.scale.size() == 3)
            node.scale = Vector3(gn.scale[0], gn.scale[1], gn.scale[2]);
        // In a nodes-only load `meshOf` is empty, so the test fails and the node keeps its default
        // mesh and material.
        if (gn.mesh >= 0 && gn.mesh < static_cast<int>(meshOf.size())) {
            node.mesh = meshOf[static_cast<size_t>(gn.mesh)];
            node.material = materialOf[static_cast<size_t>(gn.mesh)];
        }
        // The tint is stored in extras but belongs in its own field. A cheap text search decides
        // first; it may also hit a nested "tint", in which case the parse below finds no top-level
        // one and removes nothing.
        if (!gn.extrasText.empty() && gn.extrasText.find("\"tint\"") == std::string_view::npos) {
            node.extras = gn.extrasText; // no tint to take out: the text as the file has it
        } else if (!gn.extrasText.empty()) {
            RawNode parsed;
            // With exceptions switched off, malformed text comes back as a discarded value instead
            // of being thrown.
            parsed.extras = nlohmann::json::parse(gn.extrasText, nullptr, false);
            if (parsed.extras.is_discarded()) {
                error = fmt::format("{}: node '{}': extras that do not parse", path, gn.name);
                return false;
            }
            // Only an array of four is used as a tint, and an element that is not a number leaves
            // that channel at its default.
            if (auto t = parsed.extras.find("tint");
                t != parsed.extras.end() && t->is_array() && t->size() == 4)
                for (int k = 0; k < 4; ++k)
                    if ((*t)[static_cast<size_t>(k)].is_number())
                        node.tint[k] = static_cast<float>((*t)[static_cast<size_t>(k)].get<double>());
            parsed.extras.erase("tint");
            // If the tint was the only entry, nothing is left and the node's extras stay at their
            // default.
            if (!parsed.extras.empty())
                node.extras = parsed.extras.dump();
        } else if (gn.extras.is_object()) {
            if (auto t = gn.extras.find("tint"); t != gn.extras.end() && t->is_array() && t->size() == 4)
                for (int k = 0; k < 4; ++k)
                    if ((*t)[static_cast<size_t>(k)].is_number())
                        node.tint[k] = static_cast<float>((*t)[static_cast<size_t>(k)].get<double>());
            // Extras that arrived as parsed JSON. The copy is made only when other entries remain
            // beside the tint, because `raw` is const and cannot be edited in place.
            if (!gn.extras.contains("tint")) {
                node.extras = gn.extras.dump();
            } else if (gn.extras.size() > 1) {
                nlohmann::json rest = gn.extras;
                rest.erase("tint");
                node.extras = rest.dump();
            }
        } else if (!gn.extras.is_null()) {
            error = fmt::format("{}: node '{}': extras that are not an object", path, gn.name);
            return false;
        }
        // The node is stored before its children are pushed, so the parent index they receive
        // already exists.
        out.nodes.push_back(std::move(node));
        const int self = static_cast<int>(out.nodes.size()) - 1;
        // Pushed in reverse to be popped in file order. If A has children B and C, and B has child
        // D, the result is A, B, D, C.
        for (size_t c = gn.children.size(); c-- > 0;)
            stack.emplace_back(gn.children[c], self);
    }
    return true;
}

// The text of the value of `key` in the top-level object `json` (empty when it is not there or the text
// is not well formed): a scan that only tracks strings and brackets, far cheaper than parsing.
std::string_view TopLevelMember(std::string_view json, std::string_view key)
{
    // Counts open brackets; 1 means directly inside the outer object, the only level at which a
    // key may match.
    int depth = 0;
    for (size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '"') {
            const size_t start = i + 1;
            // An escaped character is stepped over whole, so \" does not end the string.
            for (++i; i < json.size() && json[i] != '"'; ++i)
                if (json[i] == '\\')
                    ++i;
            if (i >= json.size())
                return {};
            // In {"scenes":[{"nodes":[0]}],"nodes":[...]} the first "nodes" sits at depth 3 and is
            // passed over, and the second matches at depth 1.
            if (depth != 1 || json.substr(start, i - start) != key)
                continue;
            size_t at = json.find_first_not_of(" \t\r\n", i + 1);
            // A string without a colon after it is a value that happens to read like the key, so
            // the scan goes on.
            if (at == std::string_view::npos || json[at] != ':')
                continue;
            at = json.find_first_not_of(" \t\r\n", at + 1);
            // Only arrays and objects are returned. Anything else gives an empty result, and
            // LoadNodesOnly then lets the full parser judge the text.
            if (at == std::string_view::npos || (json[at] != '[' && json[at] != '{'))
                return {};
            // The value's end: its brackets closed, strings skipped.
            int inner = 0;
            for (size_t j = at; j < json.size(); ++j) {
                const char v = json[j];
                if (v == '"') {
                    for (++j; j < json.size() && json[j] != '"'; ++j)
                        if (json[j] == '\\')
                            ++j;
                } else if (v == '[' || v == '{') {
                    ++inner;
                } else if ((v == ']' || v == '}') && --inner == 0) {
                    // The bracket that brings the count back to zero closes the value and is
                    // included in the returned text.
                    return json.substr(at, j + 1 - at);
                }
            }
            return {};
        }
        if (c == '{' || c == '[')
            ++depth;
        else if (c == '}' || c == ']')
            --depth;
    }
    return {};
}

// A reader of the "nodes" array alone, straight into RawNodes: no document is built, and a node's extras
// are kept as the text they are (the game reads them), so a run that draws nothing spends little here.
class NodeReader {
public:
    // Keeps a view, so the text has to outlive the reader and also the RawNodes it fills, whose
    // extras point into it.
    explicit NodeReader(std::string_view text) : _s(text) {}

    // Appends one RawNode per array element. On failure `why` is set, and the nodes read before
    // the error stay in `out`.
    bool Read(std::vector<RawNode>& out, std::string& why)
    {
        Space();
        if (!Eat('[')) {
            why = "\"nodes\" is not an array";
            return false;
        }
        Space();
        if (Eat(']'))
            return true;
        do {
            RawNode n;
            if (!Node(n, why))
                return false;
            // A comma must be followed by another node, so a trailing comma before the bracket is
            // an error.
            out.push_back(std::move(n));
            Space();
        } while (Eat(','));
        if (!Eat(']')) {
            why = "the JSON chunk does not parse";
            return false;
        }
        return true;
    }

private:
    void Space()
    {
        while (_i < _s.size() && (_s[_i] == ' ' || _s[_i] == '\n' || _s[_i] == '\r' || _s[_i] == '\t'))
            ++_i;
    }
    // Skips whitespace even when the character does not match, so a failed try may move the
    // position but never past anything meaningful.
    bool Eat(char c)
    {
        Space();
        if (_i < _s.size() && _s[_i] == c) {
            ++_i;
            return true;
        }
        return false;
    }
    // A string's contents; escapes other than \" and \\ are rare in names and read through the JSON parser.
    bool String(std::string& out)
    {
        Space();
        if (_i >= _s.size() || _s[_i] != '"')
            return false;
        // The start includes the opening quote, because the JSON parser needs the complete literal
        // when there are escapes.
        const size_t start = _i;
        bool escaped = false;
        for (++_i; _i < _s.size() && _s[_i] != '"'; ++_i)
            if (_s[_i] == '\\') {
                escaped = true;
                ++_i;
            }
        if (_i >= _s.size())
            return false;
        ++_i;
        const std::string_view all = _s.substr(start, _i - start);
        if (!escaped) {
            out.assign(all.substr(1, all.size() - 2));
            return true;
        }
        // Slow path for escapes: the quoted literal by itself is a valid JSON document, so the
        // parser can decode it.
        const nlohmann::json j = nlohmann::json::parse(all, nullptr, false);
        if (!j.is_string())
            return false;
        out = j.get<std::string>();
        return true;
    }
    // A terminated copy for strtod (floating-point from_chars is missing from the browser build's libc++).
    bool Number(double& out)
    {
        Space();
        char buffer[40];
        size_t n = 0;
        // Collects at most 39 characters and leaves room for the terminator. The rest of a longer
        // number stays in the text, where the caller's next Eat fails on it.
        while (_i + n < _s.size() && n + 1 < sizeof buffer) {
            const char c = _s[_i + n];
            if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'))
                break;
            buffer[n++] = c;
        }
        buffer[n] = '\0';
        char* end = nullptr;
        out = std::strtod(buffer, &end);
        // strtod must use up everything collected: for "1-2" it stops after the 1, and the number
        // is refused. The position moves only on success.
        if (n == 0 || end != buffer + n)
            return false;
        _i += n;
        return true;
    }
    // Skips one value of any kind; false when the text is not well formed.
    bool Skip()
    {
        Space();
        if (_i >= _s.size())
            return false;
        const char c = _s[_i];
        if (c == '"') {
            std::string ignored;
            return String(ignored);
        }
        if (c == '{' || c == '[') {
            int depth = 0;
            for (; _i < _s.size(); ++_i) {
                const char v = _s[_i];
                // Strings are stepped over here as well, so a bracket inside quoted text does not
                // change the depth.
                if (v == '"') {
                    for (++_i; _i < _s.size() && _s[_i] != '"'; ++_i)
                        if (_s[_i] == '\\')
                            ++_i;
                } else if (v == '{' || v == '[') {
                    ++depth;
                } else if ((v == '}' || v == ']') && --depth == 0) {
                    ++_i;
                    return true;
                }
            }
            return false;
        }
        // The three literals are matched by their text; whatever is left has to be a number.
        for (std::string_view word : {"true", "false", "null"})
            if (_s.substr(_i, word.size()) == word) {
                _i += word.size();
                return true;
            }
        double ignored = 0.0;
        return Number(ignored);
    }
    bool Numbers(std::vector<double>& out)
    {
        if (!Eat('['))
            return false;
        // An empty array is accepted here; callers that need a fixed length check it themselves.
        if (Eat(']'))
            return true;
        do {
            double v = 0.0;
            if (!Number(v))
                return false;
            out.push_back(v);
        } while (Eat(','));
        return Eat(']');
    }
    bool Node(RawNode& n, std::string& why)
    {
        // Sets the reason and returns false in one step. The node is named only if its "name" came
        // before the faulty member, since members are read in file order.
        auto fail = [&](std::string_view what) {
            why = n.name.empty() ? std::string(what) : fmt::format("node '{}': {}", n.name, what);
            return false;
        };
        if (!Eat('{'))
            return fail("a node that is not an object");
        if (Eat('}'))
            return true;
        do {
            std::string key;
            if (!String(key) || !Eat(':'))
                return fail("the JSON chunk does not parse");
            if (key == "name") {
                if (!String(n.name))
                    return fail("a name that is not a string");
            } else if (key == "children") {
                std::vector<double> children;
                if (!Numbers(children))
                    return fail("\"children\" is not an array of numbers");
                for (double c : children) {
                    // Numbers are read as doubles, so the round trip through int finds fractions:
                    // 2.0 passes, 2.5 becomes 2 and is refused.
                    if (c != static_cast<double>(static_cast<int>(c)))
                        return fail("a child index that is not a number");
                    n.children.push_back(static_cast<int>(c));
                }
            } else if (key == "translation" || key == "rotation" || key == "scale") {
                std::vector<double>& to = key == "translation" ? n.translation
                                          : key == "rotation"  ? n.rotation
                                                               : n.scale;
                const size_t size = key == "rotation" ? 4 : 3;
                // Values are appended, so a member given twice ends up too long, with 6 numbers
                // for two translations, and fails this test.
                if (!Numbers(to) || to.size() != size)
                    return fail(fmt::format("\"{}\" is not {} numbers", key, size));
            } else if (key == "mesh") {
                double mesh = -1.0;
                if (!Number(mesh))
                    return fail("a mesh index that is not a number");
                n.mesh = static_cast<int>(mesh);
            } else if (key == "extras") {
                // Whitespace is skipped before the start is noted, so the stored text begins
                // exactly at the brace.
                Space();
                const size_t start = _i;
                if (_i >= _s.size() || _s[_i] != '{' || !Skip())
                    return fail("extras that are not an object");
                n.extrasText = _s.substr(start, _i - start);
            } else {
                // The old value is kept with the or: otherwise another unhandled member after
                // "matrix" would clear the flag again.
                n.matrix = n.matrix || key == "matrix";
                if (!Skip())
                    return fail("the JSON chunk does not parse");
            }
        } while (Eat(','));
        if (!Eat('}'))
            return fail("the JSON chunk does not parse");
        return true;
    }

    std::string_view _s;
    size_t _i = 0;
};

bool LoadNodesOnly(const std::string& path, ModelFile& out, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = fmt::format("{}: cannot be read", path);
        return false;
    }
    // The header and the JSON chunk only: the buffer after it is never read.
    std::string bytes(20, '\0');
    // A shorter file leaves zeros in the rest of the 20 bytes, and the count test below stops the
    // read from going further.
    in.read(bytes.data(), 20);
    std::string_view json;
    uint32_t length = 0;
    std::memcpy(&length, bytes.data() + 12, 4);
    // Lengths of 64 MiB (67,108,864 bytes) and above are not allocated, so a corrupt header cannot
    // ask for gigabytes. Then `bytes` keeps just its 20 header bytes, and JsonChunk refuses them.
    if (in.gcount() == 20 && length < (64u << 20)) {
        bytes.resize(20 + length);
        in.read(bytes.data() + 20, length);
        // Cut to what was really read; JsonChunk then sees a chunk that ends early as too short
        // for its stated length.
        bytes.resize(20 + static_cast<size_t>(in.gcount()));
    }
    // The header's total length against the file's: a file cut short fails here too.
    uint32_t total = 0;
    std::memcpy(&total, bytes.data() + 8, 4);
    // A short read leaves the stream in a failed state, in which seeking and asking for the
    // position would fail too.
    in.clear();
    in.seekg(0, std::ios::end);
    if (!JsonChunk(bytes, json) ||
        static_cast<std::streamoff>(in.tellg()) != static_cast<std::streamoff>(total)) {
        error = fmt::format("{}: not a readable binary glTF file", path);
        return false;
    }
    // Only the top-level "nodes" array is parsed: the accessors, views and meshes are skipped unread.
    const std::string_view nodes = TopLevelMember(json, "nodes");
    std::vector<RawNode> raw;
    std::string why;
    if (nodes.empty()) {
        // No nodes member found by the scan: a file without nodes, or text the parser must judge.
        const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
        if (doc.is_discarded() || !ReadRawNodes(doc, raw, why)) {
            // An empty reason means that the parse itself failed, since ReadRawNodes sets one
            // whenever it returns false.
            error = fmt::format("{}: {}", path, why.empty() ? "the JSON chunk does not parse" : why);
            return false;
        }
        return WalkNodes(raw, {}, {}, path, out, error);
    }
    if (!NodeReader(nodes).Read(raw, why)) {
        error = fmt::format("{}: {}", path, why);
        return false;
    }
    // The extras in `raw` still point into `bytes`, so the walk has to run before this function
    // returns.
    return WalkNodes(raw, {}, {}, path, out, error);
}

} // namespace

// Scans all nodes and returns the first match, so among siblings with the same name the earlier
// one wins. A parent of -1 searches the top level.
int ModelFile::FindChild(int parent, std::string_view name) const
{
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].parent == parent && nodes[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// The parent is ignored. In a loaded model the nodes are in depth-first order, so a repeated name
// gives the first one met in that order.
int ModelFile::Find(std::string_view name) const
{
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name)
            return static_cast<int>(i);
    return -1;
}

bool LoadModelFile(const std::string& path, ModelFile& out, std::string& error, ModelParts parts)
{
    // Clears what an earlier load left. A failure further down can still leave `out` partly
    // filled, so the result counts only when true is returned.
    out = ModelFile{};
    if (parts == ModelParts::Nodes)
        return LoadNodesOnly(path, out, error);
    tinygltf::TinyGLTF loader;
    tinygltf::Model m;
    std::string err, warn;
    if (!loader.LoadBinaryFromFile(&m, &err, &warn, path)) {
        std::string why = err.empty() ? "not a readable binary glTF file" : err;
        // Trims the line break at the end of the loader's message, so the error stays on one line.
        while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
            why.pop_back();
        error = fmt::format("{}: {}", path, why);
        return false;
    }
    // Materials are converted one for one and first, so glTF's material indices hold unchanged and
    // can be range-checked below.
    for (const tinygltf::Material& mat : m.materials)
        out.materials.push_back(FromGltf(mat));

    // One engine mesh per glTF mesh (its first primitive: the files hold one each).
    std::vector<int> meshOf(m.meshes.size(), -1), materialOf(m.meshes.size(), -1);
    for (size_t i = 0; i < m.meshes.size(); ++i) {
        const tinygltf::Mesh& gm = m.meshes[i];
        // Such a mesh keeps -1 in the map and takes no place in out.meshes. If glTF mesh 1 of
        // three is empty, the map reads 0, -1, 1.
        if (gm.primitives.empty())
            continue;
        auto mesh = std::make_shared<Mesh>();
        std::string why;
        if (!ReadMesh(m, gm.primitives[0], *mesh, why)) {
            error = fmt::format("{}: mesh '{}': {}", path, gm.name, why);
            return false;
        }
        const int mat = gm.primitives[0].material;
        // A missing or out-of-range material becomes -1 instead of failing the load.
        materialOf[i] = mat >= 0 && mat < static_cast<int>(out.materials.size()) ? mat : -1;
        out.meshes.push_back(std::move(mesh));
        meshOf[i] = static_cast<int>(out.meshes.size()) - 1;
    }

    std::vector<RawNode> raw;
    for (const tinygltf::Node& n : m.nodes)
        raw.push_back(FromGltf(n));
    return WalkNodes(raw, meshOf, materialOf, path, out, error);
}

bool SaveModelFile(const std::string& path, const ModelFile& model, std::string& error)
{
    tinygltf::Model m;
    m.asset.version = "2.0";
    m.asset.generator = "flushpoint-art";
    // This buffer has to exist before any mesh is written, because AddAccessor appends to buffer
    // 0.
    m.buffers.emplace_back();
    bool unlit = false;
    for (size_t i = 0; i < model.materials.size(); ++i) {
        m.materials.push_back(ToGltf(*model.materials[i], static_cast<int>(i)));
        unlit = unlit || !model.materials[i]->lit;
    }
    // glTF requires each extension a file uses to be listed at the top level.
    if (unlit)
        m.extensionsUsed.push_back(kUnlit);

    // One glTF mesh per (mesh, material) pair that a node draws.
    std::map<std::pair<int, int>, int> meshes;
    // Returns the glTF mesh for a pair and writes it on first use. In glTF the material belongs to
    // the primitive, so mesh 0 drawn with materials 1 and 2 becomes two glTF meshes, both named
    // "mesh0", each with its own vertex data.
    auto meshFor = [&](int meshIndex, int material) {
        auto key = std::make_pair(meshIndex, material);
        if (auto it = meshes.find(key); it != meshes.end())
            return it->second;
        const Mesh& src = *model.meshes[static_cast<size_t>(meshIndex)];
        std::vector<Vector3> positions(src.positions.size()), normals(src.normals.size());
        Vector3 lo(0.0f), hi(0.0f);
        for (size_t i = 0; i < positions.size(); ++i) {
            positions[i] = Mirror(src.positions[i]);
            // The first vertex starts the box; starting from zero would stretch it to the origin
            // for a mesh that lies elsewhere.
            lo = i == 0 ? positions[i] : glm::min(lo, positions[i]);
            hi = i == 0 ? positions[i] : glm::max(hi, positions[i]);
        }
        for (size_t i = 0; i < normals.size(); ++i) {
            // Unit length as glTF asks, but bit for bit when already unit (the game compares geometry).
            const float len = glm::length(src.normals[i]);
            // A length of 1.00005 is within the tolerance and stays untouched, while 1.01 is
            // divided out. A zero normal has no direction and becomes up.
            normals[i] = Mirror(len <= 0.0f                     ? Vec3Up()
                                : std::fabs(len - 1.0f) > 1e-4f ? src.normals[i] / len
                                                                : src.normals[i]);
        }
        tinygltf::Primitive prim;
        prim.mode = TINYGLTF_MODE_TRIANGLES;
        prim.material = material;
        const int pos = AddAccessor(m, positions.data(), positions.size(), TINYGLTF_TYPE_VEC3,
                                    TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER);
        // glTF requires the minimum and maximum on POSITION. They were gathered after mirroring,
        // so they match the bytes written.
        m.accessors[static_cast<size_t>(pos)].minValues = {lo.x, lo.y, lo.z};
        m.accessors[static_cast<size_t>(pos)].maxValues = {hi.x, hi.y, hi.z};
        prim.attributes["POSITION"] = pos;
        // Attributes of one primitive must have equal counts. Normals that do not match are left
        // out, and ReadMesh computes them again on loading.
        if (normals.size() == positions.size())
            prim.attributes["NORMAL"] =
                AddAccessor(m, normals.data(), normals.size(), TINYGLTF_TYPE_VEC3,
                            TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TARGET_ARRAY_BUFFER);
        if (src.colors.size() == positions.size()) {
            std::vector<Vector4> colors(src.colors.size());
            // Held to 0..1, the range glTF expects of vertex colours, so brighter values are not
            // preserved.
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
        // glTF wants unit quaternions, so any drift in length is removed before the values are
        // written.
        const Quaternion q = Mirror(glm::normalize(src.rotation));
        // Default position, rotation and scale are left out; the loader then keeps its own
        // defaults, which keeps the file small.
        if (t != Vector3(0.0f))
            n.translation = {Short(t.x), Short(t.y), Short(t.z)};
        if (q != Quaternion(1.0f, 0.0f, 0.0f, 0.0f))
            n.rotation = {Short(q.x), Short(q.y), Short(q.z), Short(q.w)};
        if (src.scale != Vector3(1.0f))
            n.scale = {Short(src.scale.x), Short(src.scale.y), Short(src.scale.z)};
        // A mesh without triangles is not written, since a glTF accessor needs at least one
        // element; the node itself remains.
        if (src.mesh >= 0 && src.mesh < static_cast<int>(model.meshes.size()) &&
            !model.meshes[static_cast<size_t>(src.mesh)]->indices.empty())
            n.mesh = meshFor(src.mesh, src.material);
        tinygltf::Value::Object extras;
        if (!src.extras.empty()) {
            const nlohmann::json parsed = nlohmann::json::parse(src.extras, nullptr, false);
            // Stops the save before anything reaches the disk, because the file is written only at
            // the very end.
            if (!parsed.is_object()) {
                error = fmt::format("{}: node '{}': extras that are not a JSON object", path, src.name);
                return false;
            }
            extras = FromJson(parsed).Get<tinygltf::Value::Object>();
        }
        // The node's tint field decides: a "tint" inside the extras text is dropped, and the field
        // is written in its place unless it is white. WalkNodes takes it out again on loading.
        extras.erase("tint");
        if (src.tint != Vector4(1.0f))
            extras["tint"] = Floats({src.tint.x, src.tint.y, src.tint.z, src.tint.w});
        if (!extras.empty())
            n.extras = tinygltf::Value(std::move(extras));
        m.nodes.push_back(std::move(n));
        // Node i of the model is node i of the file, so parent indices carry over directly. A
        // parent must come before its children in model.nodes, because its entry is looked up
        // among those already added.
        if (src.parent < 0)
            scene.nodes.push_back(static_cast<int>(i));
        else
            m.nodes[static_cast<size_t>(src.parent)].children.push_back(static_cast<int>(i));
    }
    m.scenes.push_back(std::move(scene));
    m.defaultScene = 0;
    m.buffers[0].data.shrink_to_fit();
    // A model that draws nothing has no bytes, and glTF does not allow a buffer of length zero.
    if (m.buffers[0].data.empty())
        m.buffers.clear();

    tinygltf::TinyGLTF writer;
    // The flags turn off embedded images, embedded buffers and pretty printing, and the last one
    // selects the binary form that LoadModelFile reads.
    if (!writer.WriteGltfSceneToFile(&m, path, false, false, false, true)) {
        error = fmt::format("{}: cannot be written", path);
        return false;
    }
    return true;
}

} // namespace platform
