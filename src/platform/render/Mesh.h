#pragma once
// Triangle meshes built in code. Triangles wind clockwise seen from their front (the engine's left-handed
// frame), so a face normal is normalize(cross(b - a, c - a)). The renderer uploads a mesh the first time it
// draws it and again whenever its version changes; share one mesh between many renderers to get instancing.

#include "platform/render/Bounds.h"

#include <cstdint>
#include <vector>

namespace platform {

class Mesh {
public:
    Mesh();
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);
    Mesh(Mesh&& other) noexcept;
    Mesh& operator=(Mesh&& other) noexcept;

    std::vector<Vector3> positions; ///< [Units: m] mesh space
    std::vector<Vector3> normals;   ///< unit length, one per position
    std::vector<Vector4> colors;    ///< RGBA in [0, 1], one per position or empty (white); times the material
    std::vector<uint32_t> indices;  ///< three per triangle, clockwise seen from the front
    Bounds bounds;                  ///< mesh-space box of the positions (RecalculateBounds keeps it true)

    int VertexCount() const { return static_cast<int>(positions.size()); }
    int TriangleCount() const { return static_cast<int>(indices.size() / 3); }

    /// Sets `bounds` to the box of the positions (zero box when empty).
    void RecalculateBounds();
    /// Smooth normals: each vertex gets the area-weighted average of the faces that use it.
    void RecalculateNormals();
    /// Flat shading: every triangle gets its own three vertices carrying its face normal.
    void MakeFlat();
    /// Gives every vertex the colour `rgba` (colours multiply the material colour).
    void SetColor(const Vector4& rgba);
    /// Reverses the winding of every triangle and negates the normals (the inside becomes the front).
    void FlipFaces();

    /// A number unique to this mesh for the process' lifetime; copies get a new one.
    uint32_t id() const { return _id; }
    /// Bumped by MarkChanged; the renderer re-uploads when it differs from what it holds.
    uint32_t version() const { return _version; }
    /// Call after editing the vertex arrays of a mesh that has already been drawn.
    void MarkChanged() { ++_version; }

private:
    uint32_t _id;
    uint32_t _version = 1;
};

} // namespace platform
