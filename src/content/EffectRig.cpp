/*
 * Turns loaded models into working bullets, bursts and pickups. Each function instantiates its
 * model under the caller's root first, because the later steps look up the model's nodes or fit a
 * collider to it, and then adds the physics and effect components. Pointers to a bullet's parts go
 * back in a struct.
 */
#include "content/EffectRig.h"

#include "content/Effects.h"
#include "content/GameLayers.h"
#include "content/ModelFiles.h"
#include "content/ModelRig.h"
#include "content/Palette.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace game {

using namespace platform;

namespace {

// Turns a pickup's token about the vertical so it catches the light.
class Spinner final : public Component {
    // Half a turn a second: at 60 frames per second that is 3 degrees a frame.
    void Update() override { transform().Rotate({0.0f, 180.0f * Time::deltaTime(), 0.0f}); }
};

} // namespace

BulletModel RigBullet(GameObject& root)
{
    BulletModel b;
    root.SetLayer(layers::Get(layers::kBullet));
    const ModelInstance model = InstantiateModel(root, "Bullet");
    b.body = root.AddComponent<Rigidbody>();
    b.body->SetMass(0.05f);
    b.body->SetUseGravity(false);
    // Sweeping covers the path between physics steps; a small, fast bullet could otherwise jump
    // over a thin object.
    b.body->SetCollisionDetectionMode(CollisionDetectionMode::Swept);
    b.collider = AddFittedCollider<SphereCollider>(model, root);
    b.bulletObject = &model.Node("BulletObject");
    b.trail = &model.Node("Trail");
    b.ribbon = b.trail->AddComponent<TrailRibbon>();
    b.ribbon->color = Vector4(palette::kFlash.x, palette::kFlash.y, palette::kFlash.z, 0.9f);
    return b;
}

BurstEffect* RigEffect(GameObject& root, const char* model)
{
    const ModelInstance instance = InstantiateModel(root, model);
    return AddBurst(instance, root);
}

void RigPickup(GameObject& root, bool experience)
{
    root.SetLayer(layers::Get(layers::kPickup));
    const ModelInstance model = InstantiateModel(root, experience ? "Experience" : "Coin");
    model.Node("Token").AddComponent<Spinner>();
    auto* body = root.AddComponent<Rigidbody>();
    body->SetKinematic(true);
    body->SetUseGravity(false);
    auto* col = AddFittedCollider<SphereCollider>(model, root);
    col->SetTrigger(true);
}

} // namespace game
