/*
 * Keeps a mesh's identity and version in step with its data, and edits that data in place. A
 * copy-constructed mesh takes a new id, while assignment keeps the target's id and raises its
 * version, so the renderer sees the same mesh with new contents. MakeFlat, SetColor and FlipFaces
 * raise the version themselves; the two Recalculate methods leave it as it is.
 */
#include "platform/render/Mesh.h"

#include "platform/core/Assert.h"

#include <atomic>
#include <utility>

namespace platform {

namespace {
std::atomic<uint32_t> g_nextMeshId{1};
uint32_t NextMeshId()
{
    // Relaxed order is enough: the ids only have to differ, and no other data is published through
    // the counter.
    return g_nextMeshId.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

Mesh::Mesh() : _id(NextMeshId())
{}

Mesh::Mesh(const Mesh& other)
    : positions(other.positions), normals(other.normals), colors(other.colors), indices(other.indices),
      bounds(other.bounds), _id(NextMeshId())
{}

Mesh& Mesh::operator=(const Mesh& other)
{
    if (this != &other) {
        positions = other.positions;
        normals = other.normals;
        colors = other.colors;
        indices = other.indices;
        bounds = other.bounds;
        MarkChanged();
    }
    return *this;
}

// A moved-from mesh keeps nothing the renderer could confuse with the new one: the id travels with the
// data and the source gets a fresh one.
Mesh::Mesh(Mesh&& other) noexcept
    : positions(std::move(other.positions)), normals(std::move(other.normals)),
      colors(std::move(other.colors)), indices(std::move(other.indices)), bounds(other.bounds),
      _id(other._id), _version(other._version)
{
    other._id = NextMeshId();
    other._version = 1;
}

Mesh& Mesh::operator=(Mesh&& other) noexcept
{
    if (this != &other) {
        positions = std::move(other.positions);
        normals = std::move(other.normals);
        colors = std::move(other.colors);
        indices = std::move(other.indices);
        bounds = other.bounds;
        // Unlike the move constructor, both meshes keep their own ids here, so both versions must
        // rise: one has new data and the other has lost its own.
        MarkChanged();
        other.MarkChanged();
    }
    return *this;
}

void Mesh::RecalculateBounds()
{
    if (positions.empty()) {
        bounds = Bounds{};
        return;
    }
    // Starting from a real vertex rather than from zero keeps the origin out of the box when the
    // mesh lies away from it.
    Vector3 lo = positions[0];
    Vector3 hi = positions[0];
    for (const Vector3& p : positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    bounds = Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateNormals()
{
    FP_ASSERT(indices.size() % 3 == 0, "a mesh's index count must be a multiple of three");
    // Resizes the array to match the positions and zeroes the sums that the loop below adds to.
    normals.assign(positions.size(), Vector3(0.0f));
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vector3& a = positions[indices[i]];
        const Vector3& b = positions[indices[i + 1]];
        const Vector3& c = positions[indices[i + 2]];
        // The unnormalised cross product weighs each face by its area.
        Vector3 n = glm::cross(b - a, c - a);
        normals[indices[i]] += n;
        normals[indices[i + 1]] += n;
        normals[indices[i + 2]] += n;
    }
    for (Vector3& n : normals) {
        Vector3 u = Normalized(n);
        // A vertex that no triangle uses, or whose faces cancel out, has a zero sum; up takes its
        // place so that every normal has unit length.
        n = u == Vector3(0.0f) ? Vec3Up() : u;
    }
}

void Mesh::MakeFlat()
{
    FP_ASSERT(indices.size() % 3 == 0, "a mesh's index count must be a multiple of three");
    std::vector<Vector3> p;
    std::vector<Vector3> n;
    std::vector<Vector4> c;
    // One vertex per index: a box of 24 vertices and 36 indices comes out with 36 vertices.
    p.reserve(indices.size());
    n.reserve(indices.size());
    if (!colors.empty())
        c.reserve(indices.size());
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        Vector3 a = positions[indices[i]];
        Vector3 b = positions[indices[i + 1]];
        Vector3 d = positions[indices[i + 2]];
        Vector3 fn = Normalized(glm::cross(b - a, d - a));
        if (fn == Vector3(0.0f))
            fn = Vec3Up();
        for (int k = 0; k < 3; ++k) {
            uint32_t src = indices[i + k];
            p.push_back(positions[src]);
            n.push_back(fn);
            if (!colors.empty())
                c.push_back(colors[src]);
        }
    }
    positions = std::move(p);
    normals = std::move(n);
    colors = std::move(c);
    // The new vertices were pushed in index order, so the index list becomes 0, 1, 2 and so on.
    for (uint32_t i = 0; i < indices.size(); ++i)
        indices[i] = i;
    MarkChanged();
}

void Mesh::SetColor(const Vector4& rgba)
{
    colors.assign(positions.size(), rgba);
    MarkChanged();
}

void Mesh::FlipFaces()
{
    // Swapping two corners reverses the winding: (0, 1, 2) becomes (0, 2, 1).
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
        std::swap(indices[i + 1], indices[i + 2]);
    for (Vector3& n : normals)
        n = -n;
    MarkChanged();
}

} // namespace platform
