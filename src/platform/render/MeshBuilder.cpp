/*
 * Generates primitive meshes and merges transformed meshes into one. A primitive function places
 * vertices with their normals, then asks a local Builder to join them by index; the Builder drops
 * collapsed triangles, fixes the winding from the normals, and in its last step applies the
 * shading and computes the bounds. Curved shapes are grids of rows whose last column repeats the
 * first at a full turn. The combiner works separately: it appends into one growing mesh,
 * offsetting indices by the vertices already there, and hands out copies.
 */
#include "platform/render/MeshBuilder.h"

#include "platform/core/Assert.h"
#include "platform/math/PortableMath.h"

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

namespace {

constexpr float kTau = 6.2831853071795864f;

// Collects vertices and triangles; each triangle is wound so that it agrees with its vertices' normals,
// which keeps every builder below free of hand-ordered indices.
struct Builder {
    Mesh m;

    uint32_t Vertex(const Vector3& p, const Vector3& n)
    {
        m.positions.push_back(p);
        m.normals.push_back(n);
        return static_cast<uint32_t>(m.positions.size() - 1);
    }
    // The cross product gives the face normal for the order a, b, c. If it points against the sum
    // of the three vertex normals, two corners are swapped, so callers may pass corners in either
    // direction but must give normals that point outward.
    void Tri(uint32_t a, uint32_t b, uint32_t c)
    {
        const Vector3& pa = m.positions[a];
        Vector3 face = glm::cross(m.positions[b] - pa, m.positions[c] - pa);
        // The squared length of the cross product is four times the squared area, so this compares
        // sizes without a square root.
        if (glm::dot(face, face) < 1e-14f)
            return; // degenerate (a pole or a zero-length band): contributes nothing
        if (glm::dot(face, m.normals[a] + m.normals[b] + m.normals[c]) < 0.0f)
            std::swap(b, c);
        m.indices.insert(m.indices.end(), {a, b, c});
    }
    /// a, b, c, d in order around the quad.
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
    {
        // Both triangles share the diagonal a-c. Where two neighbouring corners coincide, as at a
        // sphere's pole, one of them collapses and Tri drops it, leaving a single triangle.
        Tri(a, b, c);
        Tri(a, c, d);
    }
    /// Joins consecutive rows of `cols` + 1 vertices each, starting at `first`.
    void Grid(uint32_t first, int rows, int cols)
    {
        // A row takes cols + 1 vertices, so with 12 columns and first = 0, row 1 starts at vertex
        // 13.
        auto at = [&](int r, int c) { return first + static_cast<uint32_t>(r * (cols + 1) + c); };
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                Quad(at(r, c), at(r, c + 1), at(r + 1, c + 1), at(r + 1, c));
    }
    /// A flat disc of `segments` at height y facing `normalY` (+1 or -1).
    void Cap(float radius, float y, float normalY, int segments)
    {
        Vector3 n(0.0f, normalY, 0.0f);
        uint32_t centre = Vertex({0.0f, y, 0.0f}, n);
        uint32_t first = centre + 1;
        // One vertex more than there are segments: the last lies on the first, so the fan below
        // needs no wrap-around index.
        for (int i = 0; i <= segments; ++i) {
            float a = kTau * static_cast<float>(i) / static_cast<float>(segments);
            Vertex({radius * pmath::Cos(a), y, radius * pmath::Sin(a)}, n);
        }
        for (int i = 0; i < segments; ++i)
            Tri(centre, first + static_cast<uint32_t>(i), first + static_cast<uint32_t>(i + 1));
    }
    // Moves the mesh out, so a Builder is spent after this call. Shading comes first because it
    // rewrites the vertex arrays that the bounds are then taken from.
    Mesh Finish(Shading shading)
    {
        if (shading == Shading::Flat)
            m.MakeFlat();
        m.RecalculateBounds();
        return std::move(m);
    }
};

Vector3 Ring(float angle)
{
    return {pmath::Cos(angle), 0.0f, pmath::Sin(angle)};
}

} // namespace

Matrix4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale)
{
    // Read from right to left: a point is scaled in its own axes, then rotated, then moved.
    return glm::translate(Matrix4(1.0f), position) * glm::mat4_cast(rotation) *
           glm::scale(Matrix4(1.0f), scale);
}

namespace MeshBuilder {

Mesh Box(const Vector3& size)
{
    FP_ASSERT(size.x > 0 && size.y > 0 && size.z > 0, "a box needs a positive size on every axis");
    Builder b;
    Vector3 h = size * 0.5f;
    const Vector3 axes[3] = {Vec3Right(), Vec3Up(), Vec3Forward()};
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            // The face looks along one axis and the other two, taken cyclically, span it. For size
            // (2, 4, 6) the first face lies at x = 1 and reaches from -2 to 2 in y and from -3 to
            // 3 in z.
            Vector3 n = axes[axis] * sign;
            Vector3 u = axes[(axis + 1) % 3];
            Vector3 v = axes[(axis + 2) % 3];
            Vector3 c = n * h[axis];
            float hu = h[(axis + 1) % 3];
            float hv = h[(axis + 2) % 3];
            uint32_t i0 = b.Vertex(c - u * hu - v * hv, n);
            uint32_t i1 = b.Vertex(c + u * hu - v * hv, n);
            uint32_t i2 = b.Vertex(c + u * hu + v * hv, n);
            uint32_t i3 = b.Vertex(c - u * hu + v * hv, n);
            b.Quad(i0, i1, i2, i3);
        }
    }
    // Already one normal per face; MakeFlat would only triple the vertices.
    return b.Finish(Shading::Smooth);
}

Mesh Plane(const Vector2& size, int subdivisions)
{
    FP_ASSERT(subdivisions >= 1, "a plane needs at least one subdivision");
    Builder b;
    for (int r = 0; r <= subdivisions; ++r) {
        // Runs from -size.y / 2 to size.y / 2: with 2 subdivisions and a size of 10 the rows lie
        // at -5, 0 and 5.
        float z = (static_cast<float>(r) / static_cast<float>(subdivisions) - 0.5f) * size.y;
        for (int c = 0; c <= subdivisions; ++c) {
            float x = (static_cast<float>(c) / static_cast<float>(subdivisions) - 0.5f) * size.x;
            b.Vertex({x, 0.0f, z}, Vec3Up());
        }
    }
    b.Grid(0, subdivisions, subdivisions);
    return b.Finish(Shading::Smooth);
}

Mesh Sphere(float radius, int segments, int rings, Shading shading)
{
    FP_ASSERT(segments >= 3 && rings >= 2, "a sphere needs at least 3 segments and 2 rings");
    Builder b;
    for (int r = 0; r <= rings; ++r) {
        // Latitude falls from a quarter turn to minus a quarter turn. With 8 rings, row 0 is the
        // top pole, row 4 the equator and row 8 the bottom pole.
        float lat = kTau * 0.25f - kTau * 0.5f * static_cast<float>(r) / static_cast<float>(rings);
        for (int c = 0; c <= segments; ++c) {
            float lon = kTau * static_cast<float>(c) / static_cast<float>(segments);
            Vector3 n = Ring(lon) * pmath::Cos(lat) + Vec3Up() * pmath::Sin(lat);
            b.Vertex(n * radius, n);
        }
    }
    b.Grid(0, rings, segments);
    return b.Finish(shading);
}

Mesh Cylinder(float radius, float height, int segments, Shading shading)
{
    FP_ASSERT(segments >= 3, "a cylinder needs at least 3 segments");
    Builder b;
    float h = height * 0.5f;
    // These two rows carry horizontal normals for the side. The caps add rim vertices of their own
    // with vertical normals, which keeps the edge hard under smooth shading too.
    for (float y : {h, -h})
        for (int c = 0; c <= segments; ++c) {
            Vector3 n = Ring(kTau * static_cast<float>(c) / static_cast<float>(segments));
            b.Vertex(n * radius + Vector3(0.0f, y, 0.0f), n);
        }
    b.Grid(0, 1, segments);
    b.Cap(radius, h, 1.0f, segments);
    b.Cap(radius, -h, -1.0f, segments);
    return b.Finish(shading);
}

Mesh Capsule(float radius, float height, int segments, int rings, Shading shading)
{
    FP_ASSERT(segments >= 3 && rings >= 1, "a capsule needs at least 3 segments and 1 ring per cap");
    FP_ASSERT(height >= 2.0f * radius, "a capsule's height includes both end caps");
    Builder b;
    // Height of the upper cap's centre: 0.5 for a height of 1.8 and a radius of 0.4. When the
    // height is exactly twice the radius it is 0, and Tri discards the collapsed middle band.
    float offset = height * 0.5f - radius;
    // Rows from the top pole to the equator on the upper cap, then equator to bottom pole on the lower
    // one; the band between the two equator rows is the straight part.
    for (int half = 0; half < 2; ++half) {
        for (int r = 0; r <= rings; ++r) {
            float t = static_cast<float>(r) / static_cast<float>(rings);
            float lat = half == 0 ? kTau * 0.25f * (1.0f - t) : -kTau * 0.25f * t;
            float y = half == 0 ? offset : -offset;
            for (int c = 0; c <= segments; ++c) {
                float lon = kTau * static_cast<float>(c) / static_cast<float>(segments);
                Vector3 n = Ring(lon) * pmath::Cos(lat) + Vec3Up() * pmath::Sin(lat);
                b.Vertex(n * radius + Vector3(0.0f, y, 0.0f), n);
            }
        }
    }
    // The loops made 2 * rings + 2 rows, which leave one band fewer: 3 rings give 8 rows and 7
    // bands.
    b.Grid(0, 2 * rings + 1, segments);
    return b.Finish(shading);
}

Mesh Cone(float radius, float height, int segments, Shading shading)
{
    FP_ASSERT(segments >= 3, "a cone needs at least 3 segments");
    Builder b;
    float h = height * 0.5f;
    // The side's normal leans up by the slope: (cos a * height, radius, sin a * height), normalised.
    auto sideNormal = [&](float a) { return Normalized(Ring(a) * height + Vector3(0.0f, radius, 0.0f)); };
    for (int c = 0; c < segments; ++c) {
        float a0 = kTau * static_cast<float>(c) / static_cast<float>(segments);
        float a1 = kTau * static_cast<float>(c + 1) / static_cast<float>(segments);
        // Each segment has its own tip vertex, with the normal of the segment's middle angle,
        // because one shared tip could not face every side.
        uint32_t tip = b.Vertex({0.0f, h, 0.0f}, sideNormal((a0 + a1) * 0.5f));
        uint32_t v0 = b.Vertex(Ring(a0) * radius + Vector3(0.0f, -h, 0.0f), sideNormal(a0));
        uint32_t v1 = b.Vertex(Ring(a1) * radius + Vector3(0.0f, -h, 0.0f), sideNormal(a1));
        b.Tri(tip, v0, v1);
    }
    b.Cap(radius, -h, -1.0f, segments);
    return b.Finish(shading);
}

Mesh Torus(float majorRadius, float minorRadius, int majorSegments, int minorSegments, Shading shading)
{
    FP_ASSERT(majorSegments >= 3 && minorSegments >= 3, "a torus needs at least 3 segments each way");
    Builder b;
    for (int i = 0; i <= majorSegments; ++i) {
        Vector3 around = Ring(kTau * static_cast<float>(i) / static_cast<float>(majorSegments));
        // The seam is repeated around the tube as well as around the ring, so Grid can join both
        // directions without wrapping.
        for (int j = 0; j <= minorSegments; ++j) {
            float v = kTau * static_cast<float>(j) / static_cast<float>(minorSegments);
            Vector3 n = around * pmath::Cos(v) + Vec3Up() * pmath::Sin(v);
            b.Vertex(around * majorRadius + n * minorRadius, n);
        }
    }
    b.Grid(0, majorSegments, minorSegments);
    return b.Finish(shading);
}

} // namespace MeshBuilder

void MeshCombiner::Add(const Mesh& mesh, const Matrix4& transform, const Vector4& color)
{
    FP_ASSERT(mesh.normals.size() == mesh.positions.size(), "a mesh needs one normal per position");
    FP_ASSERT(mesh.colors.empty() || mesh.colors.size() == mesh.positions.size(),
              "a mesh's colours are empty or one per position");
    // The inverse transpose keeps normals perpendicular to their surface under uneven scaling,
    // where the plain matrix would tilt them.
    glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(transform));
    // A negative determinant means the transform mirrors, which reverses the winding; the index
    // loop swaps two corners to undo that.
    bool mirrored = glm::determinant(glm::mat3(transform)) < 0.0f;
    // Taken before any vertex is appended: it shifts this mesh's indices past those of the meshes
    // added earlier.
    uint32_t base = static_cast<uint32_t>(_result.positions.size());
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        _result.positions.push_back(Vector3(transform * Vector4(mesh.positions[i], 1.0f)));
        Vector3 n = Normalized(normalMatrix * mesh.normals[i]);
        _result.normals.push_back(n == Vector3(0.0f) ? Vec3Up() : n);
        // Colours are written even for a mesh without any, so the merged array stays one per
        // position when coloured and uncoloured meshes mix.
        _result.colors.push_back(mesh.colors.empty() ? color : mesh.colors[i] * color);
    }
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        uint32_t a = base + mesh.indices[i];
        uint32_t b = base + mesh.indices[i + 1];
        uint32_t c = base + mesh.indices[i + 2];
        if (mirrored)
            std::swap(b, c);
        _result.indices.insert(_result.indices.end(), {a, b, c});
    }
}

Mesh MeshCombiner::Build() const
{
    // Works on a copy, so more meshes can be added and built again later.
    Mesh out = _result;
    out.RecalculateBounds();
    return out;
}

} // namespace platform
