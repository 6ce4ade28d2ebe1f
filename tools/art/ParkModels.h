#pragma once
// The park's look: a sandy path between hedges, benches, fountains, planted trees and hedge blocks for
// cover, and lawns with trees, a pavilion or a pond beside the path. Shapes only, written to the model
// files: the colliders, layers and navigation boxes are the game's and the same for every look.

#include "platform/core/GameObject.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshBuilder.h"

#include <memory>

namespace art::park {

/// The path: 8 m wide, `length` long, centred on the origin, its top at y = 0.
platform::Mesh PathMesh(float length);
/// One side's hedge, 1 m high, `length` long, centred on the origin along z.
platform::Mesh HedgeMesh(float length);

/// A block of clipped hedge, 2.6 x 1.3 m high x 1 m.
std::shared_ptr<platform::Mesh> HedgeBlockMesh();
/// A park bench with its back to -z, 2.2 m long, 1 m high.
std::shared_ptr<platform::Mesh> BenchMesh();
/// A round stone fountain, 2.4 m across; its spout reaches 1.7 m.
std::shared_ptr<platform::Mesh> FountainMesh();
/// A tree in a square stone planter 1.6 m across and 1 m high; the crown stands above at 2.5-4 m.
std::shared_ptr<platform::Mesh> PlanterMesh();

/// Adds a round tree at `at`: trunk of `height` [m] to the crown's foot, crown of `radius` [m] in the
/// palette's green `leaves`.
void AddRoundTree(platform::MeshCombiner& c, const platform::Vector3& at, float height, float radius,
                  int leaves);
/// Adds a park bench at `at` turned by `yaw` [deg], its back to -z, 2.2 m long, 1 m high.
void AddBench(platform::MeshCombiner& c, const platform::Vector3& at, float yaw);

} // namespace art::park
