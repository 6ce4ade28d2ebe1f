#include "PhysicsFixture.h"

#include "platform/physics/CharacterJoint.h"

namespace physicstest {
namespace {

using PhysicsJoint = PhysicsFixture;

/// A trunk with a limb hanging from a joint at the limb's top, like a ragdoll's hips and leg.
struct Limbs {
    Rigidbody* trunk;
    Rigidbody* limb;
    CharacterJoint* joint;
};

Limbs MakeLimbs(bool kinematic)
{
    GameObject* trunk = GameObject::Create("trunk");
    trunk->transform().SetPosition({0, 2.0f, 0});
    auto* torso = trunk->AddComponent<CapsuleCollider>();
    torso->SetRadius(0.2f);
    torso->SetHeight(0.8f);
    torso->SetCenter({0, 0.3f, 0});
    GameObject* limb = GameObject::Create("limb");
    limb->transform().SetPosition({0.1f, 1.95f, 0});
    auto* leg = limb->AddComponent<CapsuleCollider>();
    leg->SetRadius(0.09f);
    leg->SetHeight(0.9f);
    leg->SetCenter({0, -0.45f, 0});
    Limbs out{trunk->AddComponent<Rigidbody>(), limb->AddComponent<Rigidbody>(), nullptr};
    out.trunk->SetMass(30.0f);
    out.limb->SetMass(8.0f);
    out.trunk->SetKinematic(kinematic);
    out.limb->SetKinematic(kinematic);
    out.joint = limb->AddComponent<CharacterJoint>();
    out.joint->connectedBody = out.trunk;
    out.joint->axis = {0, -1, 0};
    out.joint->swingLimit = 60.0f;
    return out;
}

float PivotGap(const Limbs& l)
{
    // The joint sits at the limb's origin, 0.05 m below and 0.1 m beside the trunk's at the start.
    const Vector3 onTrunk = l.trunk->transform().TransformPoint({0.1f, -0.05f, 0});
    return glm::distance(onTrunk, l.limb->transform().position());
}

TEST_F(PhysicsJoint, ALimbFallsWithItsTrunkAndHoldsOnlyWhileBothAreSimulated)
{
    Box("floor", {0, -0.5f, 0}, {20, 1, 20});
    Limbs l = MakeLimbs(true);
    Step(5);
    EXPECT_FALSE(l.joint->IsHolding()); // kinematic: animation moves each bone on its own
    l.trunk->transform().SetPosition({0, 2.5f, 0});
    Step(2);
    EXPECT_NEAR(l.limb->transform().position().y, 1.95f, 1e-4f);

    // Free fall with a push on the trunk alone, as at a death: the limb comes along, the pivot holds.
    l.trunk->transform().SetPosition({0, 2.0f, 0});
    Step(1);
    l.trunk->SetKinematic(false);
    l.limb->SetKinematic(false);
    l.trunk->AddForce({150, 45, 0}, ForceMode::Impulse);
    float worst = 0.0f;
    for (int i = 0; i < 180; ++i) {
        Step(1);
        worst = std::max(worst, PivotGap(l));
    }
    EXPECT_TRUE(l.joint->IsHolding());
    EXPECT_LT(worst, 0.08f); // solver slack at the landing; apart they drift metres
    EXPECT_GT(l.trunk->transform().position().x, 1.0f) << "the push moved them";
    EXPECT_GT(l.limb->transform().position().x, 1.0f);

    // Back to kinematic: the joint lets go; free again, it takes hold at the pose they then have.
    l.limb->SetKinematic(true);
    Step(1);
    EXPECT_FALSE(l.joint->IsHolding());
    l.limb->SetKinematic(false);
    Step(1);
    EXPECT_TRUE(l.joint->IsHolding());
}

TEST_F(PhysicsJoint, EitherSideGoingAwayWhileHoldingIsSafe)
{
    // Destroying the connected body clears the joint's reference; destroying the joint or its own body
    // takes the constraint out of the world. Run under the sanitizers too.
    const int cases = 3;
    for (int c = 0; c < cases; ++c) {
        Limbs l = MakeLimbs(false);
        Step(2);
        ASSERT_TRUE(l.joint->IsHolding()) << c;
        if (c == 0) {
            GameObject::Destroy(&l.trunk->gameObject());
            Step(2);
            EXPECT_EQ(l.joint->connectedBody, nullptr);
            EXPECT_FALSE(l.joint->IsHolding());
            GameObject::Destroy(&l.limb->gameObject());
        } else if (c == 1) {
            GameObject::Destroy(l.joint);
            Step(2);
            GameObject::Destroy(&l.limb->gameObject());
            GameObject::Destroy(&l.trunk->gameObject());
        } else {
            l.joint->gameObject().SetActive(false);
            Step(2);
            EXPECT_FALSE(l.joint->IsHolding());
            GameObject::Destroy(&l.limb->gameObject());
            Step(1);
            GameObject::Destroy(&l.trunk->gameObject());
        }
        Step(3);
    }
}

} // namespace
} // namespace physicstest
