/*
 * Builds the bullet, the burst effects and the pickup tokens as nodes with components and preset
 * values; nothing here moves them. A burst builder adds a BurstEffect, sets the values for the
 * whole burst, then calls AddParticle for each bit and fills in the particle it gets back. The
 * bits take their shapes from Shared and their scatter from Direction and Hash01, so the same
 * index gives the same look. Meshes are function statics made on first use and shared by later
 * models, so a change to one shows in all of them.
 */
#include "ModelBuilders.h"

#include "content/EffectRig.h"
#include "content/Effects.h"
#include "content/GameLayers.h"
#include "content/ModelKit.h"
#include "content/Palette.h"
#include "platform/math/PortableMath.h"
#include "platform/math/Rotation.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"

#include <cmath>
#include <string>

namespace art {

using namespace platform;
using namespace game;
namespace pal = palette;

namespace {

// A fixed scatter per particle index: effects look the same every time and draw nothing from the game's
// random numbers (which would shift every later draw of a run).
float Hash01(uint32_t n)
{
    // The arithmetic wraps in 32 bits and stirs the bits of n, so that neighbouring indices give
    // values with no visible pattern.
    n = (n ^ 61u) ^ (n >> 16);
    n *= 9u;
    n ^= n >> 4;
    n *= 0x27d4eb2du;
    n ^= n >> 15;
    // Only the low 24 bits are kept, because a float holds them exactly. The division gives 0 to
    // 1, both ends included.
    return static_cast<float>(n & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

// Gives a unit vector: yaw is drawn from the full circle, `up` between minUp and 1, and `flat` is
// the horizontal length left over, so up 0.6 gives flat 0.8. Tripling the seed keeps the two draws
// of one seed apart from those of its neighbours.
Vector3 Direction(uint32_t seed, float minUp)
{
    float yaw = Hash01(seed * 3u + 1u) * 6.2831853f;
    float up = minUp + (1.0f - minUp) * Hash01(seed * 3u + 2u);
    // Rounding could carry up * up a hair past 1, and the square root of a negative number would
    // be NaN.
    float flat = std::sqrt(std::max(0.0f, 1.0f - up * up));
    return {platform::pmath::Cos(yaw) * flat, up, platform::pmath::Sin(yaw) * flat};
}

// Makes the node and renderer, then stores the particle with its other fields at their defaults
// for the caller to set. The reference points into fx.particles, so finish with it before the next
// AddParticle, which may move the elements as the list grows.
BurstEffect::Particle& AddParticle(BurstEffect& fx, const std::shared_ptr<Mesh>& mesh,
                                   const MaterialPtr& material, const Vector4& color, int index)
{
    GameObject* go = kit::Node(fx.transform(), "P" + std::to_string(index));
    go->SetLayer(layers::Get(layers::kEffect));
    BurstEffect::Particle p;
    p.transform = &go->transform();
    p.renderer = kit::AddVisual(*go, mesh, material);
    p.color = color;
    fx.particles.push_back(p);
    return fx.particles.back();
}

// `which` must be one of the constants below, as it indexes the array directly. The ball, cube and
// star are about one unit across or long, so a particle's scale reads as its size.
std::shared_ptr<Mesh> Shared(int which)
{
    static const std::shared_ptr<Mesh> meshes[] = {
        std::make_shared<Mesh>(MeshBuilder::Sphere(0.5f, 8, 6)),
        std::make_shared<Mesh>(MeshBuilder::Box({1.0f, 1.0f, 1.0f})),
        kit::Combine(
            {kit::Place(MeshBuilder::Box({0.1f, 0.1f, 1.0f}), Vector4(1.0f), {0, 0, 0.5f}),
             kit::Place(MeshBuilder::Box({0.6f, 0.05f, 0.05f}), Vector4(1.0f), {0, 0, 0.05f}, {0, 0, 45}),
             kit::Place(MeshBuilder::Box({0.6f, 0.05f, 0.05f}), Vector4(1.0f), {0, 0, 0.05f}, {0, 0, -45})}),
        std::make_shared<Mesh>(MeshBuilder::Box({0.05f, 0.05f, 0.3f})),
    };
    return meshes[which];
}
// These values are positions in the array in Shared, so the two must change together.
enum { kBall = 0, kCube = 1, kStar = 2, kStreak = 3 };

} // namespace

game::BulletModel BuildBulletModel(GameObject& root)
{
    BulletModel b;
    root.SetLayer(layers::Get(layers::kBullet));
    b.body = root.AddComponent<Rigidbody>();
    b.body->SetMass(0.05f);
    b.body->SetUseGravity(false);
    b.body->SetCollisionDetectionMode(CollisionDetectionMode::Swept);
    b.collider = root.AddComponent<SphereCollider>();
    b.collider->SetRadius(0.06f);
    // The capsule is built along y; the 90 degree turn about x lays it along z, the way the bullet
    // flies.
    static const std::shared_ptr<Mesh> capsule = kit::Combine(
        {kit::Place(MeshBuilder::Capsule(0.035f, 0.28f, 8, 2), pal::kFlash, {0, 0, 0}, {90, 0, 0})});
    b.bulletObject =
        kit::VisualNode(root.transform(), "BulletObject", capsule, Vector3(0.0f), kit::AdditiveMaterial());
    b.trail = kit::Node(root.transform(), "Trail");
    b.ribbon = b.trail->AddComponent<TrailRibbon>();
    b.ribbon->color = Vector4(pal::kFlash.x, pal::kFlash.y, pal::kFlash.z, 0.9f);
    return b;
}

BurstEffect* BuildMuzzleFlash(GameObject& root)
{
    auto* fx = root.AddComponent<BurstEffect>();
    fx->lifetime = 0.07f;
    fx->popTime = 0.02f;
    // The star's long bar runs from z = 0 to 1, so scaling it from 0.55 to 0.8 lengthens the flash
    // forward from the root and leaves its back end in place.
    BurstEffect::Particle& star = AddParticle(*fx, Shared(kStar), kit::AdditiveMaterial(), pal::kFlash, 0);
    star.startScale = 0.55f;
    star.endScale = 0.8f;
    star.fadeFrom = 0.3f;
    BurstEffect::Particle& glow =
        AddParticle(*fx, Shared(kBall), kit::AdditiveMaterial(), Vector4(1.0f, 0.85f, 0.4f, 0.8f), 1);
    glow.startScale = 0.16f;
    glow.endScale = 0.22f;
    return fx;
}

BurstEffect* BuildImpact(GameObject& root)
{
    auto* fx = root.AddComponent<BurstEffect>();
    fx->lifetime = 0.35f;
    fx->gravity = 9.0f;
    fx->drag = 3.0f;
    fx->popTime = 0.03f;
    for (int i = 0; i < 7; ++i) {
        BurstEffect::Particle& p =
            AddParticle(*fx, Shared(kCube), kit::AdditiveMaterial(), i % 2 ? pal::kSpark : pal::kFlash, i);
        // The minimum `up` of 0.2 keeps the sparks rising from the root's xz plane, at speeds from
        // 2.5 to 4.5.
        p.velocity = Direction(static_cast<uint32_t>(i) + 11u, 0.2f) * (2.5f + 2.0f * Hash01(i + 40u));
        p.spin = {300.0f * Hash01(i + 70u), 500.0f, 0.0f};
        p.startScale = 0.07f;
        p.endScale = 0.02f;
    }
    // Index 7 carries on from the loop's 0 to 6, so node names stay distinct.
    BurstEffect::Particle& flash = AddParticle(*fx, Shared(kBall), kit::AdditiveMaterial(), pal::kFlash, 7);
    flash.startScale = 0.25f;
    flash.endScale = 0.05f;
    flash.fadeFrom = 0.0f;
    return fx;
}

// Height, gravity, speed and drop size grow with `scale`, while lifetime, drag and delays stay
// fixed. A larger splash thus reaches further in the same time.
BurstEffect* BuildSplash(Transform& parent, float scale)
{
    GameObject* holder = kit::Node(parent, "Splash", {0, 0.5f * scale, 0});
    auto* fx = holder->AddComponent<BurstEffect>();
    fx->lifetime = 0.75f;
    fx->gravity = 9.0f * scale;
    fx->drag = 1.5f;
    for (int i = 0; i < 16; ++i) {
        Vector4 c = i % 3 == 0 ? pal::kSplashBlue : (i % 3 == 1 ? pal::kWater : pal::kPorcelain);
        BurstEffect::Particle& p = AddParticle(*fx, Shared(kBall), kit::FadeMaterial(), c, i);
        p.velocity =
            Direction(static_cast<uint32_t>(i) + 101u, 0.45f) * (2.0f + 2.5f * Hash01(i + 140u)) * scale;
        p.startScale = (0.12f + 0.1f * Hash01(i + 170u)) * scale;
        p.endScale = p.startScale * 0.5f;
        // Drops leave in four waves, at 0, 0.03, 0.06 and 0.09 s, so the splash doesn't burst out
        // as one shell.
        p.delay = 0.03f * static_cast<float>(i % 4);
        p.fadeFrom = 0.5f;
    }
    return fx;
}

BurstEffect* BuildExplosion(GameObject& root)
{
    auto* fx = root.AddComponent<BurstEffect>();
    fx->lifetime = 1.1f;
    fx->gravity = 9.0f;
    fx->drag = 1.2f;
    fx->popTime = 0.1f;
    int n = 0;
    // n runs on through all four groups, so the 1 + 18 + 14 + 8 particles are named P0 to P40
    // without repeats.
    BurstEffect::Particle& flash = AddParticle(*fx, Shared(kBall), kit::AdditiveMaterial(), pal::kFlash, n++);
    flash.start = {0, 2.0f, 0};
    flash.startScale = 2.0f;
    flash.endScale = 6.0f;
    flash.fadeFrom = 0.0f;
    for (int i = 0; i < 18; ++i) {
        BurstEffect::Particle& p = AddParticle(*fx, Shared(kStreak), kit::AdditiveMaterial(),
                                               i % 2 ? pal::kSpark : pal::kFlash, n++);
        p.start = {0, 2.0f, 0};
        // A minimum `up` of -0.2 lets some streaks dip below the level of the start point; speeds
        // run from 7 to 12.
        p.velocity = Direction(static_cast<uint32_t>(i) + 301u, -0.2f) * (7.0f + 5.0f * Hash01(i + 330u));
        p.spin = {400.0f * Hash01(i + 360u), 600.0f * Hash01(i + 390u), 0.0f};
        p.startScale = 1.6f;
        p.endScale = 0.4f;
    }
    for (int i = 0; i < 14; ++i) {
        // Of the 14 chunks, indices 0, 4, 8 and 12 are gold, the odd ones porcelain, and 2, 6 and
        // 10 the shaded tone.
        Vector4 c = i % 4 == 0 ? pal::kGold : (i % 2 ? pal::kPorcelain : pal::kPorcelainShade);
        BurstEffect::Particle& p = AddParticle(*fx, Shared(kCube), kit::LitMaterial(), c, n++);
        p.start = {0, 2.0f, 0};
        p.velocity = Direction(static_cast<uint32_t>(i) + 501u, 0.3f) * (4.0f + 4.0f * Hash01(i + 530u));
        p.spin = {500.0f * Hash01(i + 560u), 300.0f, 200.0f * Hash01(i + 590u)};
        p.startScale = 0.3f + 0.25f * Hash01(i + 620u);
        // Chunks wear the opaque-looking lit material and leave by shrinking to nothing.
        p.endScale = 0.0f;
        p.fadeFrom = 1.0f;
    }
    // Pale balls that spread slowly and swell from 1 to 2.5, held back 0.05 s so that the flash
    // comes first.
    for (int i = 0; i < 8; ++i) {
        BurstEffect::Particle& p =
            AddParticle(*fx, Shared(kBall), kit::FadeMaterial(), Vector4(1.0f, 1.0f, 1.0f, 0.8f), n++);
        p.start = {0, 1.5f, 0};
        p.velocity = Direction(static_cast<uint32_t>(i) + 701u, 0.1f) * 2.5f;
        p.startScale = 1.0f;
        p.endScale = 2.5f;
        p.delay = 0.05f;
        p.fadeFrom = 0.2f;
    }
    return fx;
}

void BuildPickupModel(GameObject& root, bool experience)
{
    root.SetLayer(layers::Get(layers::kPickup));
    // The inner disc is thicker than the coin, 0.075 against 0.06, so it stands 0.0075 proud on
    // both faces instead of being buried.
    static const std::shared_ptr<Mesh> coin = kit::Combine(
        {kit::Place(MeshBuilder::Cylinder(0.22f, 0.06f, 14), palette::kSpark, {0, 0, 0}, {90, 0, 0}),
         kit::Place(MeshBuilder::Cylinder(0.14f, 0.075f, 10), palette::Hex(0xFFE08A), {0, 0, 0},
                    {90, 0, 0})});
    // Two six-sided cones, each 0.22 high and shifted by half of that, meet base to base at y = 0;
    // the lower one is turned over to point down.
    static const std::shared_ptr<Mesh> gem =
        kit::Combine({kit::Place(MeshBuilder::Cone(0.18f, 0.22f, 6), palette::Hex(0x3CE0FF), {0, 0.11f, 0}),
                      kit::Place(MeshBuilder::Cone(0.18f, 0.22f, 6), palette::Hex(0x2AB5D6), {0, -0.11f, 0},
                                 {180, 0, 0})});
    static const std::shared_ptr<Mesh> shadow = kit::Combine(
        {kit::Place(MeshBuilder::Cylinder(0.25f, 0.01f, 12), palette::Hex(0x000000, 0.35f), {0, 0, 0})});
    // The token must be added before the shadow to be the root's child 0. All three meshes are
    // built on the first call, whichever token is wanted.
    kit::VisualNode(root.transform(), "Token", experience ? gem : coin);
    kit::VisualNode(root.transform(), "FakeShadow", shadow, Vector3(0.0f), kit::FadeMaterial());
    auto* body = root.AddComponent<Rigidbody>();
    // A kinematic body isn't pushed or pulled down by the physics, and the trigger sphere reports
    // overlaps without blocking anything.
    body->SetKinematic(true);
    body->SetUseGravity(false);
    auto* col = root.AddComponent<SphereCollider>();
    col->SetRadius(0.35f);
    col->SetTrigger(true);
}

} // namespace art
