#pragma once
// What every model's rigging shares: colliders of the shapes the files' extras give, and the bursts of
// particles an effect's nodes describe.

#include "content/ModelFiles.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace game {

class BurstEffect;

/// Sets `c`'s centre and size from `node`'s extras "collider" (a shape of another kind is logged).
void FitCollider(const ModelInstance& model, const platform::GameObject& node, platform::Collider& c);

/// A collider of kind `C` on `node`, fitted to the shape its extras give.
template <class C> C* AddFittedCollider(const ModelInstance& model, platform::GameObject& node)
{
    auto* c = node.AddComponent<C>();
    FitCollider(model, node, *c);
    return c;
}

/// A BurstEffect on `node` with its extras' timing, playing the children whose extras describe a
/// particle (each put on the "Effect" layer).
BurstEffect* AddBurst(const ModelInstance& model, platform::GameObject& node);

} // namespace game
