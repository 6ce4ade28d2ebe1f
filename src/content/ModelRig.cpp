/*
 * Turns the art data of a model's nodes into component settings: collider dimensions and particle
 * bursts. The ModelInstance supplies the data for a node, and the component on that node receives
 * it.
 */
#include "content/ModelRig.h"

#include "content/Effects.h"
#include "content/GameLayers.h"
#include "platform/core/Log.h"
#include "platform/render/MeshRenderer.h"

namespace game {

using namespace platform;

// The size is set only when the collider's own type and the art's shape agree. A SphereCollider on
// a node whose art is a box takes the centre, keeps its radius and logs the warning.
void FitCollider(const ModelInstance& model, const GameObject& node, Collider& c)
{
    const ColliderArt& art = model.Art(node).collider;
    c.SetCenter(art.center);
    bool fits = false;
    if (auto* box = dynamic_cast<BoxCollider*>(&c); box && art.shape == ColliderArt::Shape::Box) {
        box->SetSize(art.size);
        fits = true;
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(&c);
               sphere && art.shape == ColliderArt::Shape::Sphere) {
        sphere->SetRadius(art.radius);
        fits = true;
    } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(&c);
               capsule && art.shape == ColliderArt::Shape::Capsule) {
        capsule->SetRadius(art.radius);
        capsule->SetHeight(art.height);
        fits = true;
    }
    if (!fits)
        Log::Warning("model node \"{}\": its extras give no collider of the shape the game puts there",
                     node.name());
}

BurstEffect* AddBurst(const ModelInstance& model, GameObject& node)
{
    auto* fx = node.AddComponent<BurstEffect>();
    if (const std::optional<BurstArt>& b = model.Art(node).burst) {
        fx->lifetime = b->lifetime;
        fx->gravity = b->gravity;
        fx->drag = b->drag;
        fx->popTime = b->popTime;
    }
    const int effect = layers::Get(layers::kEffect);
    model.ForEachChild(node, [fx, effect](GameObject& child, const NodeArt& art) {
        if (!art.particle)
            return;
        child.SetLayer(effect);
        // Works on a copy, because the transform and renderer filled in next belong to this one
        // instance, while the art data is only read.
        BurstEffect::Particle p = *art.particle;
        p.transform = &child.transform();
        p.renderer = child.GetComponent<MeshRenderer>();
        fx->particles.push_back(p);
    });
    return fx;
}

} // namespace game
