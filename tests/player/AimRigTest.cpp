/*
 * Tests the player's recoil and rig layer fades, and the speed limit on a falling ragdoll. The
 * fixture builds a body with three rig layers and puts a position constraint on the middle one,
 * whose offset PlayerRigBuilder moves for the kick. Layers are found by the order they were added:
 * 0 fades with the recoil, 1 holds the constraint and 2 fades in when play starts. Timings count
 * frames of 1/60 s, so Step(3) is 0.05 s.
 */
#include "platform/anim/MultiPositionConstraint.h"
#include "platform/anim/RigBuilder.h"
#include "platform/anim/RigLayer.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "player/PlayerRigBuilder.h"
#include "player/RagdollController.h"
#include "support/GameFixture.h"
#include "support/SessionStandIns.h"

using namespace game;
using platform::Vector3;

namespace {

class AimRigTest : public testsupport::GameFixture {
protected:
    AimRigTest()
    {
        session.state = GameState::Menu;
        platform::GameObject* body = platform::GameObject::Create("Body");
        rig = body->AddComponent<platform::RigBuilder>();
        for (int i = 0; i < 3; ++i) {
            platform::RigLayer* layer =
                platform::GameObject::Create("Layer", &body->transform())->AddComponent<platform::RigLayer>();
            // ShowLayer starts a fade only from zero, so a layer with any other starting weight
            // would never fade in.
            layer->weight = 0.0f;
            rig->AddLayer(layer);
        }
        constraint = rig->GetLayer(1)->gameObject().AddComponent<platform::MultiPositionConstraint>();
        rig->GetLayer(1)->AddConstraint(constraint);
        builder = body->AddComponent<PlayerRigBuilder>();
        builder->weaponConstraint = constraint;
        Step();
    }
    testsupport::StandInSession session; // in the menu until a test starts the level
    platform::RigBuilder* rig = nullptr;
    platform::MultiPositionConstraint* constraint = nullptr;
    PlayerRigBuilder* builder = nullptr;
};

TEST_F(AimRigTest, RecoilKicksUpAndBackThenRestarts)
{
    builder->Recoil(1.0f);
    Step(3); // 0.05 s: past the 0.04 s peak
    EXPECT_LT(constraint->offset.z, 0.0f);
    Step(3); // 0.1 s: the offset is back, the recoil layer still fading
    EXPECT_NEAR(glm::length(constraint->offset), 0.0f, 1e-4f);
    EXPECT_GT(rig->GetLayer(0)->weight, 0.5f);
    Step(20); // 0.43 s: done
    EXPECT_NEAR(rig->GetLayer(0)->weight, 0.0f, 1e-4f);
    // The second shot restarts the same kick from its beginning.
    builder->Recoil(1.0f);
    // Still short of the 0.04 s peak, so the offset may be at most 0.02 up and 0.09 back; the 1e-5
    // allows for rounding.
    Step(2); // 0.033 s, on the way up
    EXPECT_GT(constraint->offset.y, 0.0f);
    EXPECT_LE(constraint->offset.y, 0.02f + 1e-5f);
    EXPECT_GE(constraint->offset.z, -0.09f - 1e-5f);
}

TEST_F(AimRigTest, PlayFadesInLayerTwoOnlyFromZero)
{
    session.ChangeState(GameState::Game);
    Step(20);
    EXPECT_NEAR(rig->GetLayer(2)->weight, 1.0f, 1e-4f);
    rig->GetLayer(2)->weight = 0.4f;
    builder->ShowLayer(2); // already partly in: nothing
    Step(20);
    EXPECT_FLOAT_EQ(rig->GetLayer(2)->weight, 0.4f);
}

TEST_F(AimRigTest, RagdollFallsWithACappedSpeed)
{
    platform::GameObject* root = platform::GameObject::Create("Ragdoll");
    root->transform().SetPosition(Vector3(0.0f, 1.0f, 0.0f));
    for (int i = 0; i < 2; ++i) {
        platform::GameObject* bone = platform::GameObject::Create("Bone", &root->transform());
        // Centres 0.5 apart with radii of 0.2 leave a gap of 0.1, so the bones do not start out
        // overlapping.
        bone->transform().SetLocalPosition(Vector3(0.0f, 0.5f * static_cast<float>(i), 0.0f));
        bone->AddComponent<platform::SphereCollider>()->SetRadius(0.2f);
        bone->AddComponent<platform::Rigidbody>()->SetMass(10.0f);
    }
    // Added after the bones, because it has collected their bodies, made them kinematic and
    // disabled their colliders by the next line, with no frame in between.
    auto* ragdoll = root->AddComponent<RagdollController>();
    ASSERT_EQ(ragdoll->Rigidbodies().size(), 2u);
    EXPECT_TRUE(ragdoll->Rigidbodies()[1]->isKinematic());
    EXPECT_FALSE(ragdoll->Rigidbodies()[1]->GetComponent<platform::Collider>()->enabled());
    ragdoll->AddForce(Vector3(1.0f, 0.0f, 0.0f) * 4.0f);
    EXPECT_FALSE(ragdoll->Rigidbodies()[1]->isKinematic());
    for (int i = 0; i < 30; ++i) {
        Step();
        // Thirty frames are half a second, in which free fall at 9.8 m/s² alone would reach about
        // 4.9, well over this limit of 3.6.
        EXPECT_LE(glm::length(ragdoll->Rigidbodies()[1]->velocity()), 3.0f + 0.6f) << i;
    }
}

} // namespace
