#pragma once
// Builders of the low-poly primitives the game is made of, and a combiner that merges meshes under
// transforms into one (a character or a building prop made of parts is then one draw). Every primitive is
// centred on the origin with its axis along +y; sizes are in metres.
//
//   auto body = std::make_shared<Mesh>(MeshBuilder::Capsule(0.4f, 1.8f));
//   MeshCombiner c;
//   c.Add(MeshBuilder::Box({1, 1, 1}), TRS(...), Vector4(0.2f, 0.4f, 0.9f, 1));
//   Mesh prop = c.Build();

#include "platform/render/Mesh.h"

namespace platform {

enum class Shading {
    Flat,  ///< faceted: one normal per triangle (the game's default look)
    Smooth ///< normals averaged across shared edges
};

namespace MeshBuilder {

/// A box of `size` (full lengths, [Limit: > 0]); always flat: 24 vertices, 12 triangles.
Mesh Box(const Vector3& size);
/// A horizontal rectangle facing +y of `size` (x, z), split into `subdivisions` squares per side
/// ([Limit: >= 1]; fog and lighting are per vertex, so long planes want a few).
Mesh Plane(const Vector2& size, int subdivisions = 1);
/// A UV sphere; `segments` around ([Limit: >= 3]), `rings` from pole to pole ([Limit: >= 2]).
Mesh Sphere(float radius, int segments = 12, int rings = 8, Shading shading = Shading::Flat);
/// An upright cylinder of total `height` with flat caps.
Mesh Cylinder(float radius, float height, int segments = 12, Shading shading = Shading::Flat);
/// An upright capsule of total `height` ([Limit: >= 2 * radius]); `rings` across each end cap ([Limit: >=
/// 1]).
Mesh Capsule(float radius, float height, int segments = 12, int rings = 3, Shading shading = Shading::Flat);
/// A cone with its base (radius `radius`) at -height/2 and its tip at +height/2.
Mesh Cone(float radius, float height, int segments = 12, Shading shading = Shading::Flat);
/// A ring lying in the xz plane: `majorRadius` to the tube's centre, `minorRadius` of the tube.
Mesh Torus(float majorRadius, float minorRadius, int majorSegments = 16, int minorSegments = 8,
           Shading shading = Shading::Flat);

} // namespace MeshBuilder

/// Translation * rotation * scale, the same matrix a Transform makes.
Matrix4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale = Vector3(1.0f));

/// Merges meshes, each under its own transform and colour, into one mesh with vertex colours.
class MeshCombiner {
public:
    /// Appends `mesh` transformed by `transform` (affine; a mirroring one keeps the faces facing out) with
    /// its vertex colours multiplied by `color`.
    void Add(const Mesh& mesh, const Matrix4& transform = Matrix4(1.0f),
             const Vector4& color = Vector4(1.0f));
    /// The merged mesh with its bounds computed; the combiner keeps its contents.
    Mesh Build() const;
    void Clear() { _result = Mesh(); }
    int VertexCount() const { return _result.VertexCount(); }

private:
    Mesh _result;
};

} // namespace platform
