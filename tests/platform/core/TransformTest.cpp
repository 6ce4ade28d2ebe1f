#include "platform/core/Engine.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

class TransformTest : public testsupport::EngineFixture {};

void ExpectVec(const Vector3& a, const Vector3& b, float tol = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(TransformTest, WorldPoseComposesDownTheHierarchy)
{
    GameObject* parent = GameObject::Create("p");
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetRotation(Euler(0, 90, 0));
    parent->transform().SetLocalScale({2, 2, 2});
    GameObject* child = GameObject::Create("c", &parent->transform());
    child->transform().SetLocalPosition({0, 0, 1});
    ExpectVec(child->transform().position(), {12, 0, 0});
    ExpectVec(child->transform().forward(), {1, 0, 0});

    child->transform().SetPosition({0, 0, 0});
    ExpectVec(child->transform().localPosition(), {0, 0, -5});
    ExpectVec(parent->transform().InverseTransformPoint({12, 0, 0}), {0, 0, 1});
}

TEST_F(TransformTest, WorldToLocalFollowsEveryChangeAboveAndBelow)
{
    // The inverse is kept between reads: each kind of change (own pose, a parent's, a grandparent's,
    // reparenting, several changes between two reads) must still give the exact inverse of the world matrix.
    GameObject* root = GameObject::Create("root");
    GameObject* mid = GameObject::Create("mid", &root->transform());
    GameObject* leaf = GameObject::Create("leaf", &mid->transform());
    GameObject* other = GameObject::Create("other");
    other->transform().SetPosition({-3, 1, 2});
    Transform& t = leaf->transform();
    auto expectInverse = [&] {
        const Matrix4 want = glm::inverse(t.localToWorldMatrix());
        const Matrix4& got = t.worldToLocalMatrix();
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                EXPECT_EQ(got[c][r], want[c][r]) << "column " << c << " row " << r;
        ExpectVec(t.InverseTransformPoint(t.TransformPoint({1, 2, 3})), {1, 2, 3});
    };
    expectInverse();
    t.SetLocalPosition({0, 1, 0});
    expectInverse();
    mid->transform().SetRotation(Euler(0, 45, 0));
    expectInverse();
    root->transform().SetLocalScale({2, 1, 2});
    root->transform().SetPosition({5, 0, 0}); // two changes between reads
    expectInverse();
    t.SetParent(&other->transform(), false);
    expectInverse();
    other->transform().Rotate({10, 0, 0});
    expectInverse();
}

TEST_F(TransformTest, ReparentingKeepsWorldPoseAndSiblingOrder)
{
    GameObject* a = GameObject::Create("a");
    a->transform().SetPosition({0, 5, 0});
    GameObject* b = GameObject::Create("b");
    b->transform().SetPosition({1, 1, 1});
    b->transform().SetParent(&a->transform());
    ExpectVec(b->transform().position(), {1, 1, 1});
    ExpectVec(b->transform().localPosition(), {1, -4, 1});

    GameObject* c = GameObject::Create("c", &a->transform());
    EXPECT_EQ(c->transform().GetSiblingIndex(), 1);
    c->transform().SetAsFirstSibling();
    EXPECT_EQ(a->transform().GetChild(0), &c->transform());
    EXPECT_EQ(a->transform().Find("b"), &b->transform());
}

TEST_F(TransformTest, ReparentingUnderAnInactiveParentDeactivates)
{
    struct Probe : Component {
        int disables = 0;
        void OnDisable() override { ++disables; }
    };
    GameObject* off = GameObject::Create("off");
    off->SetActive(false);
    GameObject* go = GameObject::Create("go");
    Probe* p = go->AddComponent<Probe>();
    go->transform().SetParent(&off->transform());
    EXPECT_FALSE(go->activeInHierarchy());
    EXPECT_EQ(p->disables, 1);
}

} // namespace

// Physics and the renderer keep the version they last synced at and skip a transform while it matches, so
// every change of a world pose after a read must show as a new version, however the changes are batched.
TEST_F(TransformTest, VersionChangesForEveryObservedPoseChange)
{
    GameObject* root = GameObject::Create("root");
    GameObject* a = GameObject::Create("a", &root->transform());
    GameObject* b = GameObject::Create("b", &a->transform());
    GameObject* c = GameObject::Create("c", &b->transform());
    GameObject* other = GameObject::Create("other");
    Transform& rt = root->transform();
    Transform& at = a->transform();
    Transform& bt = b->transform();
    Transform& ct = c->transform();

    // Read deep down while the whole chain is dirty, then change ancestors top-down without reading.
    uint32_t vc = ct.version();
    uint32_t vb = bt.version();
    at.SetLocalPosition({1, 0, 0});
    bt.SetLocalPosition({0, 1, 0});
    EXPECT_NE(ct.version(), vc);
    EXPECT_NE(bt.version(), vb);

    // Again after the reads, with no pose computed in between, and bottom-up.
    vc = ct.version();
    vb = bt.version();
    const uint32_t vr = rt.version();
    bt.SetLocalPosition({0, 2, 0});
    rt.SetLocalPosition({0, 0, 3});
    EXPECT_NE(ct.version(), vc);
    EXPECT_NE(bt.version(), vb);
    EXPECT_NE(rt.version(), vr);
    ExpectVec(ct.position(), {1, 2, 3});

    // A pose computed, then a chain of changes that skips re-marking: the cached world pose must follow.
    vc = ct.version();
    rt.SetLocalPosition({0, 0, 4});
    at.SetLocalPosition({2, 0, 0});
    bt.SetLocalRotation(Euler(0, 90, 0));
    ct.SetLocalPosition({0, 0, 1});
    EXPECT_NE(ct.version(), vc);
    ExpectVec(ct.position(), {3, 2, 4});

    // Reparenting the middle of a dirty chain changes the versions below it.
    at.SetLocalPosition({5, 0, 0});
    vc = ct.version();
    bt.SetParent(&other->transform(), false);
    EXPECT_NE(ct.version(), vc);
    vc = ct.version();
    other->transform().SetLocalPosition({0, 7, 0});
    EXPECT_NE(ct.version(), vc);
    ExpectVec(ct.position(), {1, 9, 0});
}
