/*
 * Turns primitive meshes into placed, coloured pieces, merges them into one shared mesh and hangs
 * that on a node's renderer. Place and Span only pair a mesh with a transform and a colour, and
 * Combine bakes the pieces together. VisualNode makes a child node and leaves the renderer to
 * AddVisual.
 */
#include "ArtKit.h"

#include "platform/math/Rotation.h"
#include "platform/render/MeshRenderer.h"

namespace art::kit {

using namespace platform;

Piece Place(Mesh mesh, const Vector4& color, const Vector3& position, const Vector3& euler,
            const Vector3& scale)
{
    return Piece{std::move(mesh), TRS(position, Euler(euler), scale), color};
}

Piece Span(Mesh unitMesh, const Vector4& color, const Vector3& from, const Vector3& to, float thickness)
{
    Vector3 d = to - from;
    float length = glm::length(d);
    // Points closer than 1e-5 give no usable direction, so they skip the division and keep the
    // identity turn. From (0, 0, 0) to (0, 0.7, 0.9) the piece is 1.14 long and centred at (0,
    // 0.35, 0.45).
    Quaternion q = length > 1e-5f ? FromToRotation(Vec3Up(), d / length) : QuatIdentity();
    return Piece{std::move(unitMesh), TRS((from + to) * 0.5f, q, {thickness, length, thickness}), color};
}

std::shared_ptr<Mesh> Combine(std::initializer_list<Piece> pieces)
{
    MeshCombiner combiner;
    for (const Piece& p : pieces)
        combiner.Add(p.mesh, p.transform, p.color);
    return std::make_shared<Mesh>(combiner.Build());
}

MeshRenderer* AddVisual(GameObject& go, std::shared_ptr<Mesh> mesh, MaterialPtr material)
{
    auto* r = go.AddComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    r->material = material ? std::move(material) : LitMaterial();
    return r;
}

GameObject* VisualNode(Transform& parent, std::string_view name, std::shared_ptr<Mesh> mesh,
                       const Vector3& localPosition, MaterialPtr material)
{
    GameObject* go = Node(parent, name, localPosition);
    AddVisual(*go, std::move(mesh), std::move(material));
    return go;
}

} // namespace art::kit
