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
