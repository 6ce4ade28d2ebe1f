/*
 * Builds the ordinary enemy and the boss from primitives and hands back structs of pointers to the
 * nodes and components that other code drives. AddToiletBody and HeadMesh shape both of them, at
 * different scales and with gold trim and a crown for the boss. Meshes are kept in function
 * statics, so enemies of a kind share them and differ only in their nodes. The boss also gets six
 * legs, each a hip, knee and foot chain solved by two-bone IK towards a target that hangs under
 * the root and not under the body.
 */
#include "ModelBuilders.h"

#include "content/Effects.h"
#include "content/EnemyRig.h"
#include "content/GameLayers.h"
#include "content/ModelKit.h"
#include "content/Palette.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ProceduralClips.h"
#include "platform/anim/RigBuilder.h"
#include "platform/anim/RigLayer.h"
#include "platform/anim/TwoBoneIKConstraint.h"
#include "platform/math/PortableMath.h"
#include "platform/math/Rotation.h"
#include "platform/physics/Collider.h"
#include "platform/render/BlobShadow.h"

#include <cmath>
#include <string>

namespace art {

using namespace platform;
using namespace game;
using kit::Place;
namespace pal = palette;

namespace {

// Sizes both the hair table and the list in HeadVariant, so a new head needs an entry in each.
constexpr int kHeadCount = 4;
constexpr bool kHeadHasHair[kHeadCount] = {true, false, true, false};
// Degrees about y, where 0 is +z and positive turns towards +x. Neighbouring entries mirror each
// other: legs 0 and 1 are the front pair at -40 and 40.
constexpr float kBossLegYaw[kBossLegs] = {-40.0f, 40.0f, -90.0f, 90.0f, -140.0f, 140.0f};
// Scales the body mesh and the head's place on it; the head mesh has its own scale of 1.6.
constexpr float kBossScale = 1.8f;
// Height of the body node over the ground. The hips sit 0.25 above it, at 1.45.
constexpr float kBossBodyY = 1.2f;
// Distance of the foot targets from the root's axis. From a hip at radius 0.5 and height 1.45 the
// target is about 2.16 away, well inside the leg's reach of 1.14 + 1.97 = 3.11, so the knee stays
// bent.
constexpr float kFootRadius = 2.1f;

// The porcelain body in its own frame: pedestal on the ground, bowl, rim and water, lid and tank behind.
void AddToiletBody(MeshCombiner& c, float s, bool gold)
{
    // Positions are scaled here and each mesh in its own transform; both need the same s or the
    // parts drift apart. At 1.8 the tank lid's centre goes from 1.07 to 1.926.
    auto at = [s](Vector3 p) { return p * s; };
    Vector4 trim = gold ? pal::kGold : pal::kPorcelainShade;
    c.Add(MeshBuilder::Cylinder(0.17f, 0.32f, 12), TRS(at({0, 0.16f, 0}), QuatIdentity(), Vector3(s)),
          pal::kPorcelain);
    c.Add(MeshBuilder::Sphere(0.3f, 14, 8),
          TRS(at({0, 0.45f, 0.05f}), QuatIdentity(), Vector3(1.0f, 0.55f, 1.25f) * s), pal::kPorcelain);
    c.Add(MeshBuilder::Torus(0.27f, 0.05f, 16, 6),
          TRS(at({0, 0.6f, 0.05f}), QuatIdentity(), Vector3(1, 1, 1.2f) * s), trim);
    // The disc's radius of 0.23 passes the rim's inner edge at 0.27 - 0.05 = 0.22, so no gap shows
    // around the water. Rim and disc share the 1.2 stretch in z to keep that fit.
    c.Add(MeshBuilder::Cylinder(0.23f, 0.02f, 14),
          TRS(at({0, 0.6f, 0.05f}), QuatIdentity(), Vector3(1, 1, 1.2f) * s), pal::kWater);
    c.Add(MeshBuilder::Box({0.5f, 0.04f, 0.55f}), TRS(at({0, 0.9f, -0.3f}), Euler(-78, 0, 0), Vector3(s)),
          pal::kPorcelainShade);
    c.Add(MeshBuilder::Box({0.52f, 0.42f, 0.22f}), TRS(at({0, 0.84f, -0.43f}), QuatIdentity(), Vector3(s)),
          pal::kPorcelain);
    c.Add(MeshBuilder::Box({0.56f, 0.05f, 0.26f}), TRS(at({0, 1.07f, -0.43f}), QuatIdentity(), Vector3(s)),
          trim);
    c.Add(MeshBuilder::Box({0.1f, 0.03f, 0.04f}), TRS(at({-0.2f, 0.98f, -0.31f}), QuatIdentity(), Vector3(s)),
          gold ? pal::kGold : pal::kChrome);
    // The band is 0.02 wider and deeper than the tank, so it shows by 0.01 on every side.
    if (gold)
        c.Add(MeshBuilder::Box({0.54f, 0.05f, 0.24f}),
              TRS(at({0, 0.72f, -0.43f}), QuatIdentity(), Vector3(s)), pal::kGold);
}

// A head in its bone's frame: the neck rises from the bowl, the face looks along +z with angry brows.
std::shared_ptr<Mesh> HeadMesh(const Vector4& skin, float s, bool crown)
{
    MeshCombiner c;
    auto at = [s](Vector3 p) { return p * s; };
    c.Add(MeshBuilder::Cylinder(0.08f, 0.42f, 10), TRS(at({0, 0.2f, 0}), QuatIdentity(), Vector3(s)), skin);
    c.Add(MeshBuilder::Sphere(0.25f, 14, 10), TRS(at({0, 0.55f, 0}), QuatIdentity(), Vector3(s)), skin);
    for (float x : {-0.09f, 0.09f}) {
        c.Add(MeshBuilder::Sphere(0.06f, 8, 6), TRS(at({x, 0.6f, 0.2f}), QuatIdentity(), Vector3(s)),
              Vector4(1.0f));
        // The pupil reaches z = 0.285 and the white of the eye only 0.26, so the pupil shows in
        // front of it.
        c.Add(MeshBuilder::Sphere(0.03f, 6, 4), TRS(at({x, 0.6f, 0.255f}), QuatIdentity(), Vector3(s)),
              pal::kEye);
        // Opposite tilts drop the inner end of both brows, which makes the frown.
        c.Add(MeshBuilder::Box({0.11f, 0.03f, 0.03f}),
              TRS(at({x, 0.69f, 0.22f}), Euler(0, 0, x < 0 ? -18.0f : 18.0f), Vector3(s)), pal::kEye);
    }
    c.Add(MeshBuilder::Box({0.17f, 0.04f, 0.03f}), TRS(at({0, 0.44f, 0.225f}), QuatIdentity(), Vector3(s)),
          pal::kMouth);
    c.Add(MeshBuilder::Sphere(0.04f, 6, 4), TRS(at({0, 0.53f, 0.25f}), QuatIdentity(), Vector3(s)),
          skin * Vector4(0.9f, 0.8f, 0.78f, 1.0f));
    if (crown) {
        c.Add(MeshBuilder::Cylinder(0.17f, 0.1f, 10), TRS(at({0, 0.81f, 0}), QuatIdentity(), Vector3(s)),
              pal::kGold);
        // Five spikes 72 degrees apart, the first at the front. Their bases start at y = 0.85,
        // just under the band's top at 0.86, so they don't float.
        for (int i = 0; i < 5; ++i) {
            float a = static_cast<float>(i) * 72.0f * Deg2Rad;
            c.Add(MeshBuilder::Cone(0.04f, 0.1f, 6),
                  TRS(at({platform::pmath::Sin(a) * 0.15f, 0.9f, platform::pmath::Cos(a) * 0.15f}),
                      QuatIdentity(), Vector3(s)),
                  pal::kGold);
        }
    }
    return std::make_shared<Mesh>(c.Build());
}

// Made on the first call and then handed to every ordinary enemy, so it must not be altered for
// just one of them.
const std::shared_ptr<Mesh>& ToiletBodyMesh()
{
    static const std::shared_ptr<Mesh> mesh = [] {
        MeshCombiner c;
        AddToiletBody(c, 1.0f, false);
        return std::make_shared<Mesh>(c.Build());
    }();
    return mesh;
}

// `i` must be from 0 to kHeadCount - 1. The first call builds all four heads, which differ only in
// skin tone.
const std::shared_ptr<Mesh>& HeadVariant(int i)
{
    static const std::shared_ptr<Mesh> heads[kHeadCount] = {
        HeadMesh(pal::kHeadTones[0], 1.0f, false), HeadMesh(pal::kHeadTones[1], 1.0f, false),
        HeadMesh(pal::kHeadTones[2], 1.0f, false), HeadMesh(pal::kHeadTones[3], 1.0f, false)};
    return heads[i];
}

} // namespace

game::ToiletModel BuildToiletModel(GameObject& root)
{
    ToiletModel m;
    root.SetLayer(layers::Get(layers::kEnemy));
    Transform& r = root.transform();
    m.body = kit::Node(r, "Body");
    kit::AddVisual(*m.body, ToiletBodyMesh());
    GameObject* head = kit::Node(m.body->transform(), "Head", {0, 0.6f, 0.08f});
    // All the heads stand in the same place and are left switched on here, so the model looks
    // right only once a single one is shown. Heads 1 and 3 also go into headsWithoutHair.
    for (int i = 0; i < kHeadCount; ++i) {
        GameObject* h = kit::VisualNode(head->transform(), "Head " + std::to_string(i), HeadVariant(i));
        m.heads.push_back(h);
        if (!kHeadHasHair[i])
            m.headsWithoutHair.push_back(h);
    }
    // One hair mesh fits all the heads because they have the same shape; its radius of 0.26 just
    // clears the skull's 0.25.
    static const std::shared_ptr<Mesh> hair = kit::Combine(
        {Place(MeshBuilder::Sphere(0.26f, 12, 6), pal::kHairBlack, {0, 0.63f, -0.02f}, {-10, 0, 0},
               {1, 0.6f, 1}),
         Place(MeshBuilder::Box({0.3f, 0.08f, 0.1f}), pal::kHairBlack, {0, 0.74f, 0.17f}, {-25, 0, 0})});
    m.hair = kit::VisualNode(head->transform(), "Hair", hair);
    // The box hangs below its node: with the node at 0.14, the sole is at 0.14 - 0.08 - 0.06 = 0,
    // on the ground.
    static const std::shared_ptr<Mesh> foot = kit::Combine(
        {Place(MeshBuilder::Box({0.12f, 0.12f, 0.2f}), pal::kPorcelainShade, {0, -0.08f, 0.04f})});
    kit::VisualNode(r, "LeftLeg", foot, {-0.14f, 0.14f, 0.02f});
    kit::VisualNode(r, "RightLeg", foot, {0.14f, 0.14f, 0.02f});

    m.deadToilet = kit::Node(r, "DeadToilet");
    static const std::shared_ptr<Mesh> shards = [] {
        MeshCombiner c;
        c.Add(MeshBuilder::Cylinder(0.23f, 0.01f, 14), TRS({0, 0.01f, 0}, QuatIdentity(), {2.2f, 1, 1.8f}),
              pal::kWater);
        c.Add(MeshBuilder::Cylinder(0.17f, 0.14f, 12), TRS({0, 0.07f, 0}, QuatIdentity()), pal::kPorcelain);
        for (int i = 0; i < 7; ++i) {
            // Seven steps of 51 degrees make 357, almost a full ring. The distance cycles through
            // 0.3, 0.37 and 0.44 and every other shard is tilted by 8 degrees, so the ring looks
            // broken up.
            float a = static_cast<float>(i) * 51.0f * Deg2Rad;
            float d = 0.3f + 0.07f * static_cast<float>(i % 3);
            c.Add(MeshBuilder::Box({0.16f, 0.05f, 0.12f}),
                  TRS({platform::pmath::Sin(a) * d, 0.03f, platform::pmath::Cos(a) * d},
                      Euler(8.0f * static_cast<float>(i % 2), a * Rad2Deg, 12)),
                  i % 3 ? pal::kPorcelain : pal::kPorcelainShade);
        }
        return std::make_shared<Mesh>(c.Build());
    }();
    kit::AddVisual(*m.deadToilet, shards);
    m.splash = BuildSplash(m.deadToilet->transform(), 1.0f);
    // The splash hangs under this node, so switching it off hides the wreck and the burst together
    // until the enemy dies.
    m.deadToilet->SetActive(false);

    m.attackCaster = &kit::Node(r, "AttackCaster")->transform(); // placed by the brain's strike
    m.hpBarTarget = &kit::Node(r, "HpBarTarget", {0, 1.65f, 0})->transform();
    m.collider = root.AddComponent<CapsuleCollider>();
    m.collider->SetRadius(0.38f);
    m.collider->SetHeight(1.5f);
    m.collider->SetCenter({0, 0.75f, 0});
    auto* shadow = root.AddComponent<BlobShadow>();
    shadow->radius = 0.45f;
    m.animator = root.AddComponent<Animator>();
    m.animator->SetController(ToiletAnimatorController());
    return m;
}

game::BossModel BuildBossModel(GameObject& root)
{
    BossModel m;
    root.SetLayer(layers::Get(layers::kEnemy));
    Transform& r = root.transform();
    m.body = kit::Node(r, "Body", {0, kBossBodyY, 0});
    static const std::shared_ptr<Mesh> bodyMesh = [] {
        MeshCombiner c;
        AddToiletBody(c, kBossScale, true);
        c.Add(MeshBuilder::Sphere(0.5f, 12, 8), TRS({0, 0.05f, 0}, QuatIdentity(), {1.2f, 0.5f, 1.2f}),
              pal::kBossLegs);
        return std::make_shared<Mesh>(c.Build());
    }();
    kit::AddVisual(*m.body, bodyMesh);
    static const std::shared_ptr<Mesh> bossHead = HeadMesh(pal::kHeadTones[1], 1.6f, true);
    GameObject* head = kit::Node(m.body->transform(), "Head", {0, 0.6f * kBossScale, 0.1f * kBossScale});
    kit::AddVisual(*head, bossHead);

    // Foot targets live here, beside the body, so feet can stay planted while the body moves; hips
    // and hints hang under the body and move with it.
    GameObject* legsRoot = kit::Node(r, "SpiderLegs");
    // The segment's end, (0, 0.7, 0.9), is also the knee node's position in the loop below; change
    // both together or the joint comes apart. The gold ball covers the joint.
    static const std::shared_ptr<Mesh> upper = kit::Combine(
        {kit::Span(MeshBuilder::Cylinder(0.5f, 1.0f, 8), pal::kBossLegs, {0, 0, 0}, {0, 0.7f, 0.9f}, 0.16f),
         Place(MeshBuilder::Sphere(0.13f, 8, 6), pal::kGold, {0, 0.7f, 0.9f})});
    // Span turns the cone's +y towards the end point, so its tip is at the foot. That end, (0,
    // -1.9, 0.5), must match the foot node's position below.
    static const std::shared_ptr<Mesh> lower = kit::Combine(
        {kit::Span(MeshBuilder::Cone(0.5f, 1.0f, 8), pal::kBossLegs, {0, 0, 0}, {0, -1.9f, 0.5f}, 0.18f)});

    m.rigBuilder = root.AddComponent<RigBuilder>();
    GameObject* rig = kit::Node(r, "LegsRig");
    auto* layer = rig->AddComponent<RigLayer>();
    m.rigBuilder->AddLayer(layer);
    for (int i = 0; i < kBossLegs; ++i) {
        std::string n = std::to_string(i);
        float yaw = kBossLegYaw[i];
        float a = yaw * Deg2Rad;
        // Outward direction of the leg. For yaw 90 it is (1, 0, 0), which puts the hip at (0.5,
        // 0.25, 0), the hint at (1.6, 1.6, 0) and the foot target at (2.1, 0, 0).
        Vector3 out{platform::pmath::Sin(a), 0.0f, platform::pmath::Cos(a)};
        // The hip is turned by the same yaw, so its +z points outward and one pair of limb meshes
        // serves all the legs.
        GameObject* hip =
            kit::Node(m.body->transform(), "Leg " + n, out * 0.5f + Vector3(0, 0.25f, 0), {0, yaw, 0});
        kit::AddVisual(*hip, upper);
        GameObject* knee = kit::Node(hip->transform(), "Leg " + n + " Knee", {0, 0.7f, 0.9f});
        kit::AddVisual(*knee, lower);
        GameObject* footBone = kit::Node(knee->transform(), "Leg " + n + " Foot", {0, -1.9f, 0.5f});
        // At rest the knee is at radius 1.4 and height 0.95 in the body's frame; the hint lies
        // above and outside it, so the knee bends upwards and not under the body.
        GameObject* hint =
            kit::Node(m.body->transform(), "Leg " + n + " Hint", out * 1.6f + Vector3(0, 1.6f, 0));
        GameObject* target = kit::Node(legsRoot->transform(), "Foot " + n + " Target", out * kFootRadius);
        auto* chain = rig->AddComponent<TwoBoneIKConstraint>();
        chain->root = &hip->transform();
        chain->mid = &knee->transform();
        chain->tip = &footBone->transform();
        chain->target = &target->transform();
        chain->hint = &hint->transform();
        // The target guides only where the foot goes, not how it is turned.
        chain->targetRotationWeight = 0.0f;
        layer->AddConstraint(chain);
        // The three lists are filled in step, so index i means the same leg in each.
        m.legs.push_back(&hip->transform());
        m.footTargets.push_back(&target->transform());
        m.legChains.push_back(chain);
    }
    m.legsAnimator = legsRoot->AddComponent<Animator>();
    m.legsAnimator->SetController(SpiderLegsAnimatorController());

    m.attackCaster = &kit::Node(r, "AttackCaster")->transform(); // placed by the brain's strike
    m.hpBarTarget = &kit::Node(r, "HpBarTarget", {0, 3.9f, 0})->transform();
    m.collider = root.AddComponent<CapsuleCollider>();
    m.collider->SetRadius(1.0f);
    m.collider->SetHeight(3.6f);
    m.collider->SetCenter({0, 1.9f, 0});
    auto* shadow = root.AddComponent<BlobShadow>();
    shadow->radius = 1.6f;
    m.animator = root.AddComponent<Animator>();
    m.animator->SetController(BossAnimatorController());
    return m;
}

} // namespace art
