/*
 * Checks generated meshes by their geometry instead of by stored vertex lists. ExpectWellFormed
 * holds the rules common to all primitives and takes a function that says which point counts as
 * inside, so one check serves convex shapes, a flat plane and a torus. The remaining tests cover
 * shading, the combining of transformed parts, and mesh identity under copy, edit and move.
 */
#include "platform/render/MeshBuilder.h"

#include "platform/math/Rotation.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {

// Where "outward" points for a triangle: away from the shape's centre (convex shapes) or from the centre
// line of the tube (the torus).
using OutwardFrom = std::function<Vector3(const Vector3& point)>;

// Checks what every mesh must satisfy: valid indices, unit normals, triangles wound clockwise seen from
// the side their normals face (so back-face culling keeps them), faces pointing outward, and bounds that
// hold the positions tightly.
void ExpectWellFormed(const Mesh& m, const OutwardFrom& inside, const Vector3& expectedSize)
{
    // The sizes and index range are asserted first because the loops below use the same index for
    // positions and normals. A failed ASSERT leaves only this function, so the caller still goes
    // on to its next shape.
    ASSERT_EQ(m.normals.size(), m.positions.size());
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    for (uint32_t i : m.indices)
        ASSERT_LT(i, m.positions.size());
    for (const Vector3& n : m.normals)
        ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
    // Counted and not asserted one by one, so a failure shows how many triangles are affected.
    int wrongWinding = 0, inward = 0;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const Vector3& a = m.positions[m.indices[t]];
        const Vector3& b = m.positions[m.indices[t + 1]];
        const Vector3& c = m.positions[m.indices[t + 2]];
        Vector3 face = glm::cross(b - a, c - a);
        // Only the sign of the dot product matters, so the sum of the three normals is not
        // averaged or normalised.
        Vector3 normals = m.normals[m.indices[t]] + m.normals[m.indices[t + 1]] + m.normals[m.indices[t + 2]];
        // Zero counts as wrong too, which also catches triangles without area, whose cross product
        // is the zero vector.
        if (glm::dot(face, normals) <= 0.0f)
            ++wrongWinding;
        Vector3 centroid = (a + b + c) / 3.0f;
        if (glm::dot(face, centroid - inside(centroid)) <= 0.0f)
            ++inward;
    }
    EXPECT_EQ(wrongWinding, 0);
    EXPECT_EQ(inward, 0);
    // The small margin absorbs rounding at the faces. Containment alone would accept a box that is
    // too large; the size comparison after it makes the bounds tight.
    for (const Vector3& p : m.positions)
        ASSERT_TRUE((Bounds{m.bounds.center, m.bounds.extents + 1e-5f}.Contains(p)));
    EXPECT_NEAR(glm::length(m.bounds.size() - expectedSize), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(m.bounds.center), 0.0f, 1e-4f);
}

Vector3 Origin(const Vector3&)
{
    return Vector3(0.0f);
}

TEST(MeshBuilder, PrimitivesAreClosedOutwardAndBounded)
{
    // Nearest point on the ring of radius 2 that runs through the middle of the tube. For (1.5, 0,
    // 0) it gives (2, 0, 0), so outward there is -x, towards the hole; measuring from the origin
    // would call that side inward.
    auto torusCentre = [](const Vector3& p) { return Normalized(Vector3(p.x, 0.0f, p.z)) * 2.0f; };
    struct Case {
        const char* name;
        Mesh mesh;
        OutwardFrom inside;
        Vector3 size;
    };
    // The plane has no inside, so its function returns the point one unit below and outward is
    // always up. Capsule height includes both caps: with radius 0.5 and height 1 no straight part
    // is left. The torus spans 2 * (2 + 0.5) = 5 across and 1 in height.
    Case cases[] = {
        {"box", MeshBuilder::Box({1, 2, 3}), Origin, {1, 2, 3}},
        {"plane", MeshBuilder::Plane({4, 6}, 3), [](const Vector3& p) { return p - Vec3Up(); }, {4, 0, 6}},
        {"flat sphere", MeshBuilder::Sphere(1.5f, 12, 6), Origin, {3, 3, 3}},
        {"smooth sphere", MeshBuilder::Sphere(1.5f, 12, 6, Shading::Smooth), Origin, {3, 3, 3}},
        // 12 segments put vertices at +-x and +-z exactly, so the round shapes' boxes are exact.
        {"cylinder", MeshBuilder::Cylinder(0.5f, 2.0f, 12), Origin, {1, 2, 1}},
        {"smooth cylinder", MeshBuilder::Cylinder(0.5f, 2.0f, 12, Shading::Smooth), Origin, {1, 2, 1}},
        {"capsule", MeshBuilder::Capsule(0.5f, 3.0f, 12, 3), Origin, {1, 3, 1}},
        {"capsule that is a sphere",
         MeshBuilder::Capsule(0.5f, 1.0f, 12, 2, Shading::Smooth),
         Origin,
         {1, 1, 1}},
        {"cone", MeshBuilder::Cone(1.0f, 2.0f, 12), Origin, {2, 2, 2}},
        {"smooth cone", MeshBuilder::Cone(1.0f, 2.0f, 12, Shading::Smooth), Origin, {2, 2, 2}},
        {"torus", MeshBuilder::Torus(2.0f, 0.5f, 16, 8), torusCentre, {5, 1, 5}},
        {"smooth torus", MeshBuilder::Torus(2.0f, 0.5f, 16, 8, Shading::Smooth), torusCentre, {5, 1, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectWellFormed(c.mesh, c.inside, c.size);
    }
}

TEST(MeshBuilder, FlatShadingGivesEveryTriangleItsFaceNormal)
{
    Mesh flat = MeshBuilder::Sphere(1.0f, 8, 6, Shading::Flat);
    for (size_t t = 0; t < flat.indices.size(); t += 3) {
        const Vector3& a = flat.positions[flat.indices[t]];
        Vector3 face = Normalized(
            glm::cross(flat.positions[flat.indices[t + 1]] - a, flat.positions[flat.indices[t + 2]] - a));
        // All three corners must carry the face normal, so corners of triangles facing different
        // ways cannot share a vertex.
        for (int k = 0; k < 3; ++k)
            ASSERT_NEAR(glm::length(flat.normals[flat.indices[t + static_cast<size_t>(k)]] - face), 0.0f,
                        1e-4f);
    }
    Mesh smooth = MeshBuilder::Sphere(1.0f, 8, 6, Shading::Smooth);
    // On a unit sphere centred at the origin, the outward normal at a point equals its position.
    for (size_t i = 0; i < smooth.positions.size(); ++i)
        ASSERT_NEAR(glm::length(smooth.normals[i] - smooth.positions[i]), 0.0f, 1e-4f);
    EXPECT_LT(smooth.VertexCount(), flat.VertexCount());
}

TEST(MeshBuilder, CombinerTransformsColoursAndKeepsMirroredPartsFacingOut)
{
    Mesh box = MeshBuilder::Box({1, 1, 1});
    Mesh red = box;
    red.SetColor({1, 0, 0, 1});
    MeshCombiner c;
    // The tint multiplies the part's own colour: red (1, 0, 0, 1) times (0.5, 1, 1, 1) gives (0.5,
    // 0, 0, 1). The second part has neither colour nor tint and comes out white.
    c.Add(red, TRS({3, 0, 0}, QuatIdentity()), {0.5f, 1, 1, 1});
    // Mirrored in x and turned: its normals must still point away from its own centre at (-3, 1, 0).
    c.Add(box, TRS({-3, 1, 0}, Euler(0, 30, 0), {-1, 2, 1}));
    Mesh m = c.Build();

    EXPECT_EQ(m.VertexCount(), 2 * box.VertexCount());
    EXPECT_EQ(m.TriangleCount(), 2 * box.TriangleCount());
    ASSERT_EQ(m.colors.size(), m.positions.size());
    EXPECT_EQ(m.colors.front(), Vector4(0.5f, 0, 0, 1));
    EXPECT_EQ(m.colors.back(), Vector4(1.0f));
    // The sign of x is enough to tell the parts apart, since one lies around x = 3 and the other
    // around x = -3.
    auto partCentre = [](const Vector3& p) { return p.x > 0 ? Vector3(3, 0, 0) : Vector3(-3, 1, 0); };
    // Mirroring does not change a symmetric box, so only the scale of 2 in y shows in the half
    // size. Turned by 30 degrees, the half width becomes 0.5 * cos 30 + 0.5 * sin 30, about 0.683,
    // which puts the lowest x near -3.683.
    Bounds rotated =
        Bounds{Vector3(0.0f), Vector3(0.5f, 1.0f, 0.5f)}.Transformed(TRS({-3, 1, 0}, Euler(0, 30, 0)));
    Vector3 lo = glm::min(Vector3(2.5f, -0.5f, -0.5f), rotated.min());
    Vector3 hi = glm::max(Vector3(3.5f, 0.5f, 0.5f), rotated.max());
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const Vector3& a = m.positions[m.indices[t]];
        // A negative scale reverses the winding of a triangle, so the mirrored part passes only if
        // the combiner turns its index order round again.
        Vector3 face = glm::cross(m.positions[m.indices[t + 1]] - a, m.positions[m.indices[t + 2]] - a);
        Vector3 centroid = (a + m.positions[m.indices[t + 1]] + m.positions[m.indices[t + 2]]) / 3.0f;
        ASSERT_GT(glm::dot(face, centroid - partCentre(centroid)), 0.0f);
        ASSERT_GT(glm::dot(face, m.normals[m.indices[t]]), 0.0f);
    }
    EXPECT_NEAR(glm::length(m.bounds.min() - lo), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(m.bounds.max() - hi), 0.0f, 1e-4f);
}

// An id belongs to one mesh: a copy gets its own, an edit keeps the id but changes the version,
// and a move carries the id to the new owner, leaving the source with a different one.
TEST(MeshBuilder, CopiesAreNewMeshesAndEditsBumpTheVersion)
{
    Mesh a = MeshBuilder::Box({1, 1, 1});
    Mesh b = a;
    EXPECT_NE(a.id(), b.id());
    uint32_t v = a.version();
    a.SetColor({1, 1, 0, 1});
    EXPECT_NE(a.version(), v);
    uint32_t id = a.id();
    Mesh moved = std::move(a);
    EXPECT_EQ(moved.id(), id);
    EXPECT_NE(a.id(), id); // NOLINT: a moved-from mesh is valid and distinct
}

} // namespace
