/*
 * Builds, entirely in code, the burst of cardboard pieces and dust shown when a prop breaks. The
 * builder adds a BurstEffect to the given root, makes one child object per particle and fills in
 * its motion; the component then moves, scales and fades those children. The scatter comes from
 * hashing each particle's index, and the two meshes are shared between bursts.
 */
#include "content/EffectModels.h"

#include "content/Effects.h"
#include "content/GameLayers.h"
#include "content/ModelKit.h"
#include "content/Palette.h"
#include "platform/math/PortableMath.h"
#include "platform/math/Rotation.h"
#include "platform/render/MeshBuilder.h"

#include <cmath>
#include <string>

namespace game {

using namespace platform;
namespace pal = palette;

namespace {

// A fixed scatter per particle index: effects look the same every time and draw nothing from the game's
// random numbers (which would shift every later draw of a run).
float Hash01(uint32_t n)
{
    n = (n ^ 61u) ^ (n >> 16);
    n *= 9u;
    n ^= n >> 4;
    n *= 0x27d4eb2du;
    n ^= n >> 15;
    // Keeps the low 24 bits, which a float holds exactly, so the result runs from 0 to 1 with both
    // ends possible.
    return static_cast<float>(n & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

// Gives a unit vector: the height is drawn between minUp and 1, and the flat part takes the length
// that is left. With minUp 0.35 and a draw of 0.5, up is 0.675 and flat about 0.738.
Vector3 Direction(uint32_t seed, float minUp)
{
    float yaw = Hash01(seed * 3u + 1u) * 6.2831853f;
    float up = minUp + (1.0f - minUp) * Hash01(seed * 3u + 2u);
    float flat = std::sqrt(std::max(0.0f, 1.0f - up * up));
    return {platform::pmath::Cos(yaw) * flat, up, platform::pmath::Sin(yaw) * flat};
}

// The returned reference points into the vector, so it holds only until the next particle is
// added; callers fill it in before that.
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

std::shared_ptr<Mesh> Shared(int which)
{
    static const std::shared_ptr<Mesh> meshes[] = {
        std::make_shared<Mesh>(MeshBuilder::Sphere(0.5f, 8, 6)),
        std::make_shared<Mesh>(MeshBuilder::Box({1.0f, 1.0f, 1.0f})),
    };
    return meshes[which];
}
enum { kBall = 0, kCube = 1 };

} // namespace

BurstEffect* BuildCardboardBurst(GameObject& root)
{
    auto* fx = root.AddComponent<BurstEffect>();
    fx->lifetime = 0.9f;
    fx->gravity = 12.0f;
    fx->drag = 1.5f;
    fx->popTime = 0.05f;
    const Vector4 cardboard[] = {pal::Hex(0xC8965A), pal::Hex(0xB07D45), pal::Hex(0xE2C18E)};
    for (int i = 0; i < 9; ++i) {
        BurstEffect::Particle& p = AddParticle(*fx, Shared(kCube), kit::LitMaterial(), cardboard[i % 3], i);
        p.start = {0, 0.5f, 0};
        p.velocity = Direction(static_cast<uint32_t>(i) + 91u, 0.35f) * (2.5f + 2.5f * Hash01(i + 17u));
        p.spin = {400.0f * Hash01(i + 5u), 600.0f, 200.0f};
        p.startScale = 0.22f + 0.1f * Hash01(i + 33u);
        p.endScale = 0.12f;
        p.fadeFrom = 0.7f;
    }
    for (int i = 0; i < 4; ++i) {
        BurstEffect::Particle& p =
            AddParticle(*fx, Shared(kBall), kit::FadeMaterial(), Vector4(0.92f, 0.88f, 0.8f, 0.6f), 9 + i);
        p.start = {0, 0.3f, 0};
        p.velocity = Direction(static_cast<uint32_t>(i) + 120u, 0.1f) * 0.8f;
        p.startScale = 0.4f;
        p.endScale = 1.1f;
        p.fadeFrom = 0.0f;
    }
    return fx;
}

} // namespace game
