// Steady-state cost of the animation phase: characters walking on a 2D blend tree with step events, each
// holding a weapon with two-bone IK arms and a multi-position weapon constraint. Reports time per frame
// and heap allocations per frame (expected 0 after warm-up).

#include "platform/anim/Animator.h"
#include "platform/anim/MultiPositionConstraint.h"
#include "platform/anim/ProceduralClips.h"
#include "platform/anim/RigBuilder.h"
#include "platform/anim/TwoBoneIKConstraint.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "support/AllocCounter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace platform;

namespace {

// Steers the blend tree in a circle and takes the walk's step events, as the player's mover would.
struct Driver : Component, AnimationEventReceiver {
    // Update dereferences this, so MakeCharacter assigns it right after adding the component,
    // before any frame runs.
    Animator* animator = nullptr;
    float phase = 0.0f;
    int steps = 0;
    void Update() override
    {
        // A fixed step per frame, independent of frame time: a full circle takes about 314 frames
        // (2 pi / 0.02), so the blend weights keep changing throughout the measurement.
        phase += 0.02f;
        animator->SetBool("Move", true);
        animator->SetFloat("Move X", std::cos(phase));
        animator->SetFloat("Move Y", std::sin(phase));
    }
    bool OnAnimationEvent(std::string_view name) override
    {
        // The text must equal the stepEvent given to the walk clips in MakeController; otherwise
        // the count stays at 0.
        steps += name == "OnStep" ? 1 : 0;
        return true;
    }
};

// Builds one read-only controller that all characters share. Bones are added first because the
// clips are made from their indices, and clips come before the states that refer to them.
std::shared_ptr<const AnimatorController> MakeController()
{
    auto c = std::make_shared<AnimatorController>();
    c->AddBool("Move");
    c->AddFloat("Move X");
    c->AddFloat("Move Y");
    clips::BodyBones b;
    // These four names are also the names of the transforms made in MakeCharacter; rename them
    // together, or the clips lose the parts they move.
    b.body = c->AddBone("Body");
    b.head = c->AddBone("Head");
    b.leftLeg = c->AddBone("LegL");
    b.rightLeg = c->AddBone("LegR");
    int idleClip = c->AddClip(clips::Idle("Idle", b));
    int idle = c->AddState("Idle", idleClip);
    auto walkClip = [&](const char* name, Vector2 dir) {
        return c->AddClip(clips::Walk(name, b, {.direction = dir, .stepEvent = "OnStep"}));
    };
    // Idle sits at the centre and the four walks at unit distance. Driver's point stays on the
    // unit circle: near phase 0 it is close to (1, 0), almost pure Right, and at pi/4 it is about
    // (0.71, 0.71), midway between Right and Fwd.
    int walk = c->AddBlendTree2D("Walk", "Move X", "Move Y",
                                 {{idleClip, 0, {0, 0}},
                                  {walkClip("Fwd", {0, 1}), 0, {0, 1}},
                                  {walkClip("Back", {0, -1}), 0, {0, -1}},
                                  {walkClip("Right", {1, 0}), 0, {1, 0}},
                                  {walkClip("Left", {-1, 0}), 0, {-1, 0}}});
    // Driver sets Move on every update, so this transition is taken early in the warm-up and the
    // one back to Idle does not fire during the measurement.
    c->AddTransition(idle, walk, 0.15f).When("Move");
    c->AddTransition(walk, idle, 0.15f).WhenNot("Move");
    return c;
}

// The position is relative to the parent, and the returned transform can serve as the parent of
// the next call, which is how the arm chains are built.
Transform* Child(Transform* parent, const char* name, Vector3 local)
{
    Transform* t = &GameObject::Create(name, parent)->transform();
    t->SetLocalPosition(local);
    return t;
}

// The transforms are created before the rig because the constraints keep plain pointers to them;
// these must stay alive as long as the rig runs.
void MakeCharacter(const std::shared_ptr<const AnimatorController>& controller, Vector3 at)
{
    GameObject* root = GameObject::Create("Character");
    root->transform().SetPosition(at);
    Transform* body = Child(&root->transform(), "Body", {0, 1, 0});
    Child(body, "Head", {0, 0.8f, 0});
    Child(&root->transform(), "LegL", {-0.2f, 0.9f, 0});
    Child(&root->transform(), "LegR", {0.2f, 0.9f, 0});
    Transform* weapon = Child(body, "Weapon", {0, 0.3f, 0.5f});
    Transform* aimPivot = Child(body, "AimPivot", {0, 0.35f, 0.55f});
    // The grips are children of the weapon, so they follow it when its constraint moves it, and
    // the hands that target them have to follow as well.
    Transform* grips[2] = {Child(weapon, "GripL", {-0.1f, 0, 0.1f}),
                           Child(weapon, "GripR", {0.1f, 0, -0.1f})};

    auto* animator = root->AddComponent<Animator>();
    animator->SetController(controller);
    auto* driver = root->AddComponent<Driver>();
    driver->animator = animator;

    auto* rig = root->AddComponent<RigBuilder>();
    RigLayer* layer = rig->AddLayer(GameObject::Create("Rig", &root->transform())->AddComponent<RigLayer>());
    // The weapon's constraint goes into the layer ahead of the arms', because their targets hang
    // from the weapon. Keep this order when adding constraints.
    auto* mp = layer->AddConstraint(
        GameObject::Create("WeaponC", &layer->transform())->AddComponent<MultiPositionConstraint>());
    mp->constrainedObject = weapon;
    mp->sourceObjects = {{aimPivot, 1.0f}};
    mp->offset = {0, 0.01f, -0.05f};
    // Side 0 is left and side 1 is right, matching the order of grips. Each arm hangs straight
    // down at rest, with two segments of 0.35 that give a reach of 0.7.
    for (int side = 0; side < 2; ++side) {
        Transform* shoulder = Child(body, side ? "ArmR" : "ArmL", {side ? 0.4f : -0.4f, 0.6f, 0});
        Transform* elbow = Child(shoulder, "Elbow", {0, -0.35f, 0});
        Transform* hand = Child(elbow, "Hand", {0, -0.35f, 0});
        auto* ik = layer->AddConstraint(
            GameObject::Create("IK", &layer->transform())->AddComponent<TwoBoneIKConstraint>());
        ik->root = shoulder;
        ik->mid = elbow;
        ik->tip = hand;
        ik->target = grips[side];
    }
}

void BM_AnimationPhase(benchmark::State& state)
{
    EngineConfig config;
    config.logToStderr = false;
    Engine engine(config);
    auto controller = MakeController();
    const int count = static_cast<int>(state.range(0));
    // Ten characters to a row, 2 units apart both ways: number 57 stands at x = 14, z = 10.
    for (int i = 0; i < count; ++i)
        MakeCharacter(controller, {static_cast<float>(i % 10) * 2.0f, 0, static_cast<float>(i / 10) * 2.0f});
    for (int i = 0; i < 120; ++i) // warm-up: bind bones, grow every list to its size
        engine.Frame(1.0f / 60.0f);

    // One scope covers the whole timed loop, so it opens only after the warm-up and the totals
    // depend on how many iterations run; the per-frame counter is the one to compare between runs.
    benchsupport::AllocScope allocs;
    int64_t frames = 0;
    for (auto _ : state) {
        engine.Frame(1.0f / 60.0f);
        ++frames;
    }
    const auto allocated = static_cast<double>(allocs.Count()); // before the counters map allocates
    const auto mallocs = static_cast<double>(allocs.Mallocs());
    state.counters["allocs"] = allocated;
    state.counters["mallocs"] = mallocs;
    state.counters["allocs/frame"] = allocated / static_cast<double>(frames);
    state.counters["characters"] = count;
    // One item is one character animated for one frame, so the item rate can be compared between
    // crowd sizes: 1,000 frames of 100 characters are 100,000 items.
    state.SetItemsProcessed(frames * count);
}
BENCHMARK(BM_AnimationPhase)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
