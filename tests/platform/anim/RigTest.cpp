/*
 * Runs the rig constraints through whole engine frames and checks where the bones end up in world
 * space. A test builds bones and target points, puts a rig builder with one layer on the parent
 * object, and attaches constraints to that layer. A constraint is registered first and given its
 * bones and sources afterwards, so these must be set before the next Step. Step then advances the
 * frames and the checks read the resulting transforms. The two-bone tests share a leg whose bones
 * are each 1 long, so the tip can be at most 2 from the upper bone.
 */
#include "AnimTestSupport.h"

#include "platform/anim/MultiAimConstraint.h"
#include "platform/anim/MultiPositionConstraint.h"
#include "platform/anim/RigBuilder.h"
#include "platform/anim/TwoBoneIKConstraint.h"
#include "support/EngineFixture.h"

#include <cmath>

using namespace platform;

namespace {

// Rejects infinities as well as NaN, in any one component.
bool Finite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

/// Upper bone at `local` under `parent`, lower bone 1 unit below it, tip 1 unit below that; the knee
/// starts bent forward by `kneeDegrees`.
struct Chain {
    Transform* root;
    Transform* mid;
    Transform* tip;
};
// `name` goes to the upper bone alone; the others are always "Knee" and "Foot". The default "Leg"
// and "Knee" are the same names the animated test registers as bones, so renaming them here means
// renaming them there.
Chain MakeChain(Transform* parent, const Vector3& local, float kneeDegrees, std::string_view name = "Leg")
{
    Chain c;
    c.root = &GameObject::Create(name, parent)->transform();
    c.root->SetLocalPosition(local);
    c.mid = &GameObject::Create("Knee", c.root)->transform();
    c.mid->SetLocalPosition({0, -1, 0});
    c.mid->SetLocalRotation(Euler(kneeDegrees, 0, 0));
    c.tip = &GameObject::Create("Foot", c.mid)->transform();
    c.tip->SetLocalPosition({0, -1, 0});
    return c;
}

struct Rig {
    RigBuilder* builder;
    RigLayer* layer;
};
Rig MakeRig(GameObject& on)
{
    Rig r;
    r.builder = on.AddComponent<RigBuilder>();
    // The layer object sits under `on`, next to the bones, so the rig belongs to the same
    // hierarchy as the limb it moves.
    r.layer = r.builder->AddLayer(GameObject::Create("Layer", &on.transform())->AddComponent<RigLayer>());
    return r;
}

TwoBoneIKConstraint* AddIK(RigLayer& layer, const Chain& c, Transform* target, Transform* hint = nullptr)
{
    auto* ik = layer.AddConstraint(
        GameObject::Create("IK", &layer.transform())->AddComponent<TwoBoneIKConstraint>());
    ik->root = c.root;
    ik->mid = c.mid;
    ik->tip = c.tip;
    ik->target = target;
    ik->hint = hint;
    // With no weight on the target's rotation, the tests judge the tip by position alone.
    ik->targetRotationWeight = 0.0f;
    return ik;
}

// The point has no parent, so it stays put in the world when the body moves. The looping tests
// destroy their points themselves, since destroying the body does not cover them.
Transform* MakePoint(const Vector3& world, std::string_view name = "Target")
{
    Transform* t = &GameObject::Create(name)->transform();
    t->SetPosition(world);
    return t;
}

class RigTest : public testsupport::EngineFixture {};

} // namespace

TEST_F(RigTest, TwoBoneIKPutsTheTipOnAReachableTarget)
{
    struct Case {
        const char* name;
        Vector3 target; // relative to the upper bone
        float knee;     // initial bend, degrees
        bool useHint;   // hint 2 units in front of the upper bone
    };
    // Target distances run from 0.3 to 1.999, all inside the reach of 2. At 0.3 the knee closes to
    // about 17 degrees between the bones; at 1.999 it is less than 4 degrees from straight. The
    // chain with 0 degrees of bend has its three joints on one line, so the pose alone gives no
    // plane to bend in.
    const Case cases[] = {
        {"down and forward", {0.5f, -1.5f, 0.3f}, -20.0f, false},
        {"out to the side, level", {1.0f, 0.0f, 0.0f}, -20.0f, false},
        {"folded almost shut", {0.0f, -0.3f, 0.0f}, -20.0f, false},
        {"from a straight chain", {0.0f, -1.2f, 0.8f}, 0.0f, false},
        {"bending toward a hint", {0.3f, -1.4f, -0.2f}, 30.0f, true},
        {"just inside full reach", {0.0f, -1.999f, 0.0f}, -5.0f, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GameObject* body = GameObject::Create("Body");
        // An offset and turned body makes the root's world and local frames differ, so a solver
        // that mixed them up would miss the target.
        body->transform().SetPositionAndRotation({1, 3, -2}, Euler(0, 30, 0));
        Chain c = MakeChain(&body->transform(), {0.2f, 0, 0}, k.knee);
        // Taken before the solve and still valid after it, because a two-bone solve turns the
        // upper bone without moving it.
        const Vector3 a = c.root->position();
        Transform* target = MakePoint(a + k.target);
        Transform* hint = k.useHint
                              ? MakePoint(a + body->transform().forward() * 2.0f - Vector3(0, 1, 0), "Hint")
                              : nullptr;
        Rig rig = MakeRig(*body);
        AddIK(*rig.layer, c, target, hint);
        // A single frame has to be enough: the tip must land at once, not creep toward the target.
        Step(1);

        ASSERT_TRUE(Finite(c.tip->position()));
        EXPECT_LT(Distance(c.tip->position(), target->position()), 1e-3f);
        // Both bones must keep length 1; otherwise the tip could reach the target by stretching
        // the leg.
        EXPECT_NEAR(Distance(c.root->position(), c.mid->position()), 1.0f, 1e-4f);
        EXPECT_NEAR(Distance(c.mid->position(), c.tip->position()), 1.0f, 1e-4f);
        if (hint) {
            // The knee lies on the hint's side of the root-to-target line.
            Vector3 n = Normalized(target->position() - a);
            // Subtracting the part along n leaves the offset at right angles to the root-to-target
            // line. The two offsets are compared as directions, and a dot product above 0.999
            // means they agree to within about 2.6 degrees.
            Vector3 kneeSide = (c.mid->position() - a) - n * glm::dot(c.mid->position() - a, n);
            Vector3 hintSide = (hint->position() - a) - n * glm::dot(hint->position() - a, n);
            EXPECT_GT(glm::dot(Normalized(kneeSide), Normalized(hintSide)), 0.999f);
        }
        GameObject::Destroy(body);
        GameObject::Destroy(&target->gameObject());
        if (hint)
            GameObject::Destroy(&hint->gameObject());
        Step(1);
    }
}

TEST_F(RigTest, TwoBoneIKStretchesTowardAnUnreachableTargetWithoutNaN)
{
    struct Case {
        const char* name;
        Vector3 target; // relative to the upper bone
        float knee;
    };
    // The targets are about 4.4, 5 and 4 away. In the last case the chain hangs straight down and
    // the target is straight up: a half turn, where the cross product of the two directions is
    // zero and gives no axis to turn about.
    const Case cases[] = {
        {"far away", {3.0f, -3.0f, 1.0f}, -20.0f},
        {"far away, chain already straight", {0.0f, -5.0f, 0.0f}, 0.0f},
        {"far away, straight the other way", {0.0f, 4.0f, 0.0f}, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GameObject* body = GameObject::Create("Body");
        Chain c = MakeChain(&body->transform(), {0, 0, 0}, k.knee);
        // The body stands at the world origin, so the relative target is also its world position.
        Transform* target = MakePoint(k.target);
        AddIK(*MakeRig(*body).layer, c, target);
        // Several frames, so that a NaN written in one and fed into the next would show up as
        // well.
        Step(3);
        ASSERT_TRUE(Finite(c.tip->position()) && Finite(c.mid->position()));
        // A straight leg ends 2 units along the target direction. For (3, -3, 1), whose length is
        // about 4.36, that is about (1.38, -1.38, 0.46).
        const Vector3 reach = Normalized(k.target) * 2.0f;
        EXPECT_LT(Distance(c.tip->position(), reach), 1e-3f);
        GameObject::Destroy(body);
        GameObject::Destroy(&target->gameObject());
        Step(1);
    }

    // A target on the upper bone itself has no direction at all: the chain folds but stays finite.
    GameObject* body = GameObject::Create("Body");
    Chain c = MakeChain(&body->transform(), {0, 0, 0}, -20.0f);
    AddIK(*MakeRig(*body).layer, c, MakePoint({0, 0, 0}));
    Step(3);
    EXPECT_TRUE(Finite(c.tip->position()) && Finite(c.mid->position()));
    EXPECT_NEAR(Distance(c.mid->position(), c.tip->position()), 1.0f, 1e-4f);
}

TEST_F(RigTest, SeveralLegsKeepTheirFeetOnWorldTargetsAsTheBodyMoves)
{
    GameObject* body = GameObject::Create("Spider");
    body->transform().SetPosition({0, 1.2f, 0});
    Rig rig = MakeRig(*body);
    std::vector<Chain> legs;
    std::vector<Transform*> feet;
    const Vector3 corners[] = {{0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, -0.5f}};
    for (const Vector3& corner : corners) {
        legs.push_back(MakeChain(&body->transform(), corner, -30.0f));
        feet.push_back(
            MakePoint(body->transform().TransformPoint(corner) * Vector3(1.6f, 0, 1.6f), "FootTarget"));
        AddIK(*rig.layer, legs.back(), feet.back());
    }
    for (int move = 0; move < 3; ++move) {
        SCOPED_TRACE(move);
        // World space keeps the path independent of the yaw added on the next line. After three
        // moves the body is at (0.3, 1.35, 0.15), turned by 30 degrees.
        body->transform().Translate({0.1f, 0.05f, 0.05f}, Space::World);
        body->transform().Rotate({0, 10, 0});
        Step(1);
        // Checks all hips before judging any foot. A change to the moves or corners that puts a
        // target beyond reach then fails as a set-up error, not as a solver error.
        for (size_t i = 0; i < legs.size(); ++i)
            ASSERT_LT(Distance(legs[i].root->position(), feet[i]->position()), 1.95f)
                << "set-up: within reach";
        for (size_t i = 0; i < legs.size(); ++i)
            EXPECT_LT(Distance(legs[i].tip->position(), feet[i]->position()), 1e-3f) << "leg " << i;
    }
}

TEST_F(RigTest, LayerWeightZeroLeavesTheAnimatedPose)
{
    // Two identical swinging legs; only the first has a rig.
    auto controller = std::make_shared<AnimatorController>();
    int hip = controller->AddBone("Leg");
    int knee = controller->AddBone("Knee");
    AnimationClip swing;
    swing.name = "Swing";
    swing.sample = [hip, knee](const ClipSample& s, Pose& pose) {
        // One full sine per clip cycle. A quarter of the way through, k is 1, so the hip is given
        // -30 degrees and the knee 30; the knee value stays between 10 and 30.
        float k = std::sin(6.2831853f * s.normalizedTime);
        pose.Rotate(hip, Vector3(-30.0f * k, 0.0f, 0.0f));
        pose.Rotate(knee, Vector3(20.0f + 10.0f * k, 0.0f, 0.0f));
    };
    controller->AddState("Swing", controller->AddClip(std::move(swing)));

    auto makeModel = [&](const Vector3& at) {
        GameObject* m = GameObject::Create("Model");
        m->transform().SetPosition(at);
        Chain c = MakeChain(&m->transform(), {0, 0, 0}, -10.0f);
        m->AddComponent<Animator>()->SetController(controller);
        return std::make_pair(m, c);
    };
    auto [rigged, chain] = makeModel({0, 2, 0});
    // The twin plays the same controller from the same start and has no rig, so it shows what the
    // animation alone produces in each frame.
    auto [twin, twinChain] = makeModel({0, 2, 0});
    (void)twin;
    Rig rig = MakeRig(*rigged);
    // About 1.54 from the upper bone at (0, 2, 0), so the leg can reach it.
    Transform* target = MakePoint({0.4f, 0.6f, 0.5f});
    AddIK(*rig.layer, chain, target);

    auto samePose = [&] {
        // Exact equality on purpose: at weight 0 the rig must leave the rotations untouched, not
        // blend them into something almost equal.
        return chain.root->localRotation() == twinChain.root->localRotation() &&
               chain.mid->localRotation() == twinChain.mid->localRotation();
    };
    rig.layer->weight = 0.0f;
    for (int i = 0; i < 10; ++i) {
        Step(1);
        ASSERT_TRUE(samePose()) << "frame " << i;
    }
    rig.layer->weight = 1.0f;
    Step(5);
    EXPECT_LT(Distance(chain.tip->position(), target->position()), 1e-3f);
    EXPECT_FALSE(samePose());
    rig.layer->weight = 0.0f;
    // One frame is enough to return to the animation, so nothing of the solved pose may carry
    // over.
    Step(1);
    EXPECT_TRUE(samePose());
}

TEST_F(RigTest, MultiPositionFollowsWeightedSourcesPlusAParentSpaceOffset)
{
    GameObject* character = GameObject::Create("Character");
    character->transform().SetRotation(Euler(0, 90, 0)); // its +z is the world's +x
    Transform* weapon = &GameObject::Create("Weapon", &character->transform())->transform();
    weapon->SetLocalPosition({0, 1, 0});
    // The world position before any constraint has run, (0, 1, 0); the blends below start from it.
    const Vector3 rest = weapon->position();
    Transform* a = MakePoint({0, 0, 0}, "A");
    Transform* b = MakePoint({4, 0, 0}, "B");
    Rig rig = MakeRig(*character);
    auto* mp = rig.layer->AddConstraint(GameObject::Create("WeaponConstraint", &rig.layer->transform())
                                            ->AddComponent<MultiPositionConstraint>());
    mp->constrainedObject = weapon;
    mp->sourceObjects = {{a, 1.0f}, {b, 3.0f}};
    mp->offset = {0.0f, 0.02f, -0.09f}; // up and back in the character's frame

    Step(1);
    // The weighted mean of x is (0 * 1 + 4 * 3) / 4 = 3. The character's +z is the world's +x, so
    // the -0.09 offset along z is taken off x, giving (2.91, 0.02, 0).
    const Vector3 goal(3.0f - 0.09f, 0.02f, 0.0f);
    EXPECT_LT(Distance(weapon->position(), goal), 1e-5f);

    // Half weight holds half way every frame: the rig does not pile up on its own output.
    rig.layer->weight = 0.5f;
    for (int i = 0; i < 5; ++i) {
        Step(1);
        // Half way is (1.455, 0.51, 0). Blending from the previous result instead of the rest pose
        // would already give x = 2.18 in the second frame.
        EXPECT_LT(Distance(weapon->position(), (rest + goal) * 0.5f), 1e-5f) << "frame " << i;
    }

    // The offset follows what game code writes; weight 0 returns the weapon to where it was.
    rig.layer->weight = 1.0f;
    mp->offset = {0.0f, 0.0f, 0.0f};
    Step(1);
    EXPECT_LT(Distance(weapon->position(), Vector3(3, 0, 0)), 1e-5f);
    // This is the constraint's own weight; the layer stays at 1, so either weight at 0 is enough
    // to release the weapon.
    mp->weight = 0.0f;
    Step(1);
    EXPECT_LT(Distance(weapon->position(), rest), 1e-5f);

    // A disabled rig builder stops every constraint: moving a source no longer moves the weapon.
    mp->weight = 1.0f;
    Step(1);
    rig.builder->SetEnabled(false);
    b->SetPosition({8, 0, 0});
    Step(2);
    // Disabling freezes the weapon at its last solved place; it does not go back to rest.
    EXPECT_LT(Distance(weapon->position(), Vector3(3, 0, 0)), 1e-5f);
    rig.builder->SetEnabled(true);
    Step(1);
    // The source moved while the rig was off counts as soon as it is on again: (0 * 1 + 8 * 3) / 4
    // = 6.
    EXPECT_LT(Distance(weapon->position(), Vector3(6, 0, 0)), 1e-5f);
}

TEST_F(RigTest, MultiAimTurnsTheAimAxisTowardTheTarget)
{
    GameObject* character = GameObject::Create("Character");
    character->transform().SetRotation(Euler(0, 45, 0));
    Transform* head = &GameObject::Create("Head", &character->transform())->transform();
    head->SetLocalPosition({0, 2, 0});
    // At the same height as the head, in direction (-0.6, 0, 0.8), so the whole turn is a yaw.
    Transform* target = MakePoint({-3, 2, 4});
    Rig rig = MakeRig(*character);
    auto* aim = rig.layer->AddConstraint(
        GameObject::Create("Aim", &rig.layer->transform())->AddComponent<MultiAimConstraint>());
    aim->constrainedObject = head;
    aim->sourceObjects = {{target, 1.0f}};
    Step(1);
    const Vector3 toTarget = Normalized(target->position() - head->position());
    EXPECT_GT(glm::dot(head->forward(), toTarget), 0.99999f);
    EXPECT_GT(head->up().y, 0.999f); // level target: the head stays upright

    rig.layer->weight = 0.5f;
    Step(1);
    // The head has no local rotation at rest, so the character's forward is its starting
    // direction. From yaw 45 to about -36.9 the full angle is about 81.9 degrees, and half weight
    // must leave about 40.9 of it.
    const float full = Angle(character->transform().forward(), toTarget);
    EXPECT_NEAR(Angle(head->forward(), toTarget), full * 0.5f, 0.1f);
}
