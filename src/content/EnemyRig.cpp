/*
 * Builds the two enemies, a small one and a boss, from their models, and the animation controllers
 * that drive them. The rigging functions instantiate a model, collect its nodes and bones by name,
 * and add the collider, shadow and animator. Each controller is made on first use and shared by
 * later callers. Both enemies use the same set of states and transitions, but the boss's legs are
 * separate: a second controller moves foot targets, and two-bone chains bend the legs to reach
 * them.
 */
#include "content/EnemyRig.h"

#include "content/Effects.h"
#include "content/GameLayers.h"
#include "content/ModelFiles.h"
#include "content/ModelRig.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ProceduralClips.h"
#include "platform/anim/RigBuilder.h"
#include "platform/anim/RigLayer.h"
#include "platform/anim/TwoBoneIKConstraint.h"
#include "platform/math/PortableMath.h"
#include "platform/physics/Collider.h"
#include "platform/render/BlobShadow.h"

#include <cmath>
#include <string>

namespace game {

using namespace platform;

namespace {

// Sets both the length of the hair table and the number of "Head 0", "Head 1" and so on nodes
// looked up, so another head needs a flag here and a node in the model.
constexpr int kHeadCount = 4;
/// Which of the heads wear the hair (the others hide it when chosen).
constexpr bool kHeadHasHair[kHeadCount] = {true, false, true, false};

// Bones are registered by name, so these strings must match the names in the models. Without legs
// the two leg entries keep their default values; the boss uses this because its legs have their
// own controller.
clips::BodyBones ToiletBones(AnimatorController& c, bool legs)
{
    clips::BodyBones b;
    b.body = c.AddBone("Body");
    b.head = c.AddBone("Head");
    if (legs) {
        b.leftLeg = c.AddBone("LeftLeg");
        b.rightLeg = c.AddBone("RightLeg");
    }
    return b;
}

// Idle, walk, a looping strike and a one-shot death, with the transitions the enemy's parameters drive.
void AddEnemyStates(AnimatorController& c, int idle, int walk, int attack, int dead)
{
    // Death can interrupt any state, and no transition leads out of it, so clearing "Dead" does
    // not bring the enemy back to idle.
    c.AddAnyStateTransition(dead, 0.1f).When("Dead");
    c.AddTransition(idle, attack, 0.1f).When("Attack");
    c.AddTransition(walk, attack, 0.1f).When("Attack");
    // A strike ends in idle even if the enemy should be moving; "Move" then takes it on to the
    // walk. There is no direct way from attack to walk.
    c.AddTransition(attack, idle, 0.15f).WhenNot("Attack");
    c.AddTransition(idle, walk, 0.15f).When("Move");
    c.AddTransition(walk, idle, 0.15f).WhenNot("Move");
}

} // namespace

std::shared_ptr<const AnimatorController> ToiletAnimatorController()
{
    // A function-local static is built once, on the first call, even if several threads arrive
    // together. Callers share the one controller, and its const type keeps them from changing it.
    static const std::shared_ptr<const AnimatorController> controller = [] {
        auto c = std::make_shared<AnimatorController>("Toilet");
        c->AddBool("Move");
        c->AddBool("Attack");
        c->AddBool("Dead");
        clips::BodyBones b = ToiletBones(*c, true);
        int idle = c->AddState("Idle", c->AddClip(clips::Idle("Idle", b, {.length = 1.6f, .bob = 0.015f})));
        int walk = c->AddState("Walk", c->AddClip(clips::Waddle("Walk", b, {.length = 0.6f, .roll = 10.0f})));
        AnimationClip strike = clips::Lunge("Attack", b,
                                            {.length = 0.9f,
                                             .distance = 0.35f,
                                             .pitch = 22.0f,
                                             .strikeEvent = "AttackCast",
                                             .strikeAt = 0.45f});
        // Looping keeps the strike repeating for as long as "Attack" stays set, since only
        // clearing that flag or dying leaves the state. It has to be set before the clip is moved
        // into the controller below.
        strike.loop = true;
        int attack = c->AddState("Attack", c->AddClip(std::move(strike)));
        int dead = c->AddState("Dead", c->AddClip(clips::DeathTopple("Dead", b,
                                                                     {.length = 0.9f,
                                                                      .angle = 75.0f,
                                                                      .axis = {1, 0, 0},
                                                                      .fallTime = 0.45f,
                                                                      .event = "Explosion",
                                                                      .eventAt = 0.5f})));
        AddEnemyStates(*c, idle, walk, attack, dead);
        return std::shared_ptr<const AnimatorController>(std::move(c));
    }();
    return controller;
}

// Fills the returned struct with pointers into the new model, so they are good only while those
// objects exist. The four heads are all collected here and none is picked; headsWithoutHair
// repeats the ones whose flag is false, so that whoever picks a head can tell when to hide the
// hair.
ToiletModel RigToilet(GameObject& root)
{
    ToiletModel m;
    root.SetLayer(layers::Get(layers::kEnemy));
    const ModelInstance model = InstantiateModel(root, "Toilet");
    m.body = &model.Node("Body");
    for (int i = 0; i < kHeadCount; ++i) {
        GameObject* h = &model.Node("Head " + std::to_string(i));
        m.heads.push_back(h);
        if (!kHeadHasHair[i])
            m.headsWithoutHair.push_back(h);
    }
    m.hair = &model.Node("Hair");
    m.deadToilet = &model.Node("DeadToilet");
    // The burst sits on the splash node instead of the root, so it replays when that node becomes
    // active, not each time the whole enemy does.
    m.splash = AddBurst(model, model.Node("Splash"));
    // The wreck starts hidden, so a living enemy does not show it.
    m.deadToilet->SetActive(false);
    m.attackCaster = &model.Bone("AttackCaster"); // placed by the brain's strike
    m.hpBarTarget = &model.Bone("HpBarTarget");
    m.collider = AddFittedCollider<CapsuleCollider>(model, root);
    auto* shadow = root.AddComponent<BlobShadow>();
    shadow->radius = 0.45f;
    m.animator = root.AddComponent<Animator>();
    m.animator->SetController(ToiletAnimatorController());
    return m;
}

std::shared_ptr<const AnimatorController> BossAnimatorController()
{
    static const std::shared_ptr<const AnimatorController> controller = [] {
        auto c = std::make_shared<AnimatorController>("Boss");
        c->AddBool("Move");
        c->AddBool("Attack");
        c->AddBool("Dead");
        // Only the body and head are animated here; the leg motion comes from the controller on
        // the "SpiderLegs" node.
        clips::BodyBones b = ToiletBones(*c, false);
        int idle = c->AddState("Idle", c->AddClip(clips::Idle("Idle", b, {.length = 2.0f, .bob = 0.05f})));
        int walk = c->AddState(
            "Walk", c->AddClip(clips::Oscillate("Walk", b.body, {0, 0, 4}, 0.8f, 1.0f, {0, 0.06f, 0})));
        AnimationClip strike = clips::Lunge("Attack", b,
                                            {.length = 1.1f,
                                             .distance = 0.6f,
                                             .pitch = 16.0f,
                                             .strikeEvent = "AttackCast",
                                             .strikeAt = 0.45f});
        strike.loop = true;
        int attack = c->AddState("Attack", c->AddClip(std::move(strike)));
        // The event position is written as 0.65 over the clip's length of 1.2, about 0.54, so a
        // change to the length must be made in the divisor too.
        int dead = c->AddState("Dead", c->AddClip(clips::DeathTopple("Dead", b,
                                                                     {.length = 1.2f,
                                                                      .angle = 25.0f,
                                                                      .axis = {0, 0, 1},
                                                                      .fallTime = 0.5f,
                                                                      .drop = 0.6f,
                                                                      .event = "Explosion",
                                                                      .eventAt = 0.65f / 1.2f})));
        AddEnemyStates(*c, idle, walk, attack, dead);
        return std::shared_ptr<const AnimatorController>(std::move(c));
    }();
    return controller;
}

std::shared_ptr<const AnimatorController> SpiderLegsAnimatorController()
{
    static const std::shared_ptr<const AnimatorController> controller = [] {
        auto c = std::make_shared<AnimatorController>("SpiderLegs");
        c->AddBool("Move");
        std::vector<int> feet;
        // These names must match the target bones that the leg chains are given in RigBoss. The
        // walk moves only the targets, and a mismatch would leave the legs without a gait.
        for (int i = 0; i < kBossLegs; ++i)
            feet.push_back(c->AddBone("Foot " + std::to_string(i) + " Target"));
        int idle = c->AddState("Idle", c->AddClip(AnimationClip{"Idle", 1.0f, true, {}, {}}));
        // A tripod gait: legs 0, 3, 4 swing while 1, 2, 5 stand, each foot lifting along an arc and
        // sliding back while planted, so the body seems to walk over its feet.
        AnimationClip walk;
        walk.name = "Walk";
        walk.length = 0.8f;
        // Captures the foot list by value, because the clip outlives the local vector.
        walk.sample = [feet](const ClipSample& s, Pose& pose) {
            constexpr float stride = 0.7f, lift = 0.45f;
            for (int i = 0; i < static_cast<int>(feet.size()); ++i) {
                // The two groups run half a cycle apart, so one is on the ground while the other
                // swings. The leg numbers are fixed here, so a different leg count or order in the
                // model needs a new grouping.
                bool groupA = i == 0 || i == 3 || i == 4;
                // Wraps the shifted phase back below 1: at time 0.8 the second group has 1.3,
                // which becomes 0.3, and so is swinging while the first is planted.
                float ph = std::fmod(s.normalizedTime + (groupA ? 0.0f : 0.5f), 1.0f);
                float z, y = 0.0f;
                if (ph < 0.5f) {
                    float u = ph / 0.5f;
                    // The swing carries the foot from -0.35 to 0.35 and the other half brings it
                    // back, so the two meet at 0.35 and the loop closes at -0.35 without a jump.
                    // At time 0.25 the first group is mid-swing, at z 0 and height 0.45, while the
                    // second passes z 0 on the ground.
                    z = -stride * 0.5f + stride * u;
                    y = lift * platform::pmath::Sin(u * 3.14159265f);
                } else {
                    // Covers 0.7 in half of the 0.8 s clip, or 1.75 units a second at normal
                    // speed. If the body travels much faster or slower than that, the planted feet
                    // appear to slide.
                    z = stride * 0.5f - stride * ((ph - 0.5f) / 0.5f);
                }
                pose.Translate(feet[static_cast<size_t>(i)], {0, y, z});
            }
        };
        int move = c->AddState("Walk", c->AddClip(std::move(walk)));
        c->AddTransition(idle, move, 0.15f).When("Move");
        c->AddTransition(move, idle, 0.2f).WhenNot("Move");
        return std::shared_ptr<const AnimatorController>(std::move(c));
    }();
    return controller;
}

BossModel RigBoss(GameObject& root)
{
    BossModel m;
    root.SetLayer(layers::Get(layers::kEnemy));
    const ModelInstance model = InstantiateModel(root, "Boss");
    m.body = &model.Node("Body");
    m.rigBuilder = root.AddComponent<RigBuilder>();
    GameObject& rig = model.Node("LegsRig");
    auto* layer = rig.AddComponent<RigLayer>();
    m.rigBuilder->AddLayer(layer);
    // Each pass sets up one leg from its hip, knee and foot bones, with a hint bone for the
    // direction in which the knee bends. The legs, footTargets and legChains lists are filled
    // together, so the same index means the same leg in all three.
    for (int i = 0; i < kBossLegs; ++i) {
        const std::string leg = "Leg " + std::to_string(i);
        auto* chain = rig.AddComponent<TwoBoneIKConstraint>();
        chain->root = &model.Bone(leg);
        chain->mid = &model.Bone(leg + " Knee");
        chain->tip = &model.Bone(leg + " Foot");
        chain->target = &model.Bone("Foot " + std::to_string(i) + " Target");
        chain->hint = &model.Bone(leg + " Hint");
        // The foot follows only the position of its target, not its rotation, as the gait moves
        // the targets without turning them.
        chain->targetRotationWeight = 0.0f;
        layer->AddConstraint(chain);
        m.legs.push_back(&model.Bone(leg));
        m.footTargets.push_back(&model.Bone("Foot " + std::to_string(i) + " Target"));
        m.legChains.push_back(chain);
    }
    // This animator is separate from the one on the root, and both controllers declare their own
    // "Move", so a walking boss needs the flag set on both.
    m.legsAnimator = model.Node("SpiderLegs").AddComponent<Animator>();
    m.legsAnimator->SetController(SpiderLegsAnimatorController());
    m.attackCaster = &model.Bone("AttackCaster"); // placed by the brain's strike
    m.hpBarTarget = &model.Bone("HpBarTarget");
    m.collider = AddFittedCollider<CapsuleCollider>(model, root);
    auto* shadow = root.AddComponent<BlobShadow>();
    shadow->radius = 1.6f;
    m.animator = root.AddComponent<Animator>();
    m.animator->SetController(BossAnimatorController());
    return m;
}

} // namespace game
