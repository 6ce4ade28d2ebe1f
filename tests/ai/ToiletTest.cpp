/*
 * Exercises the toilet enemies and the parts they carry: damage and death, model swaps on
 * animation events, the shared head list, the spider legs and the strike probe. Enemies are built
 * through the fixture with a brain that only waits, so what changes comes from the calls a test
 * makes. Start-up runs on the first stepped frame, so tests set fields, step once and then act.
 * The physics tests also sync transforms before they cast, and the head test resets a list shared
 * between instances.
 */
#include "AiTestSupport.h"

#include "ai/AIStates.h"
#include "ai/AttackCaster.h"
#include "ai/BossToilet.h"
#include "ai/RandomHeads.h"
#include "ai/SimpleToilet.h"
#include "ai/SpiderLegs.h"
#include "platform/audio/AudioManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

#include <algorithm>
#include <set>

using namespace aitest;

class ToiletTest : public AiFixture {
protected:
    // The lone wait state has no conditions, so the brain never leaves it. The maximum set here
    // counts because start-up, which fills the current hit points from it, runs only on the next
    // frame.
    template <class T> T* Toilet(float hp)
    {
        T* t = MakeEnemy<T>(MakeBrain({{std::make_shared<game::StateWait>(), {}, nullptr}}));
        t->maxHp = hp;
        return t;
    }
    // Counts over the whole request list, which nothing here clears, so the result is a running
    // total and not the sounds since the last call.
    int Sounds(std::string_view name) const
    {
        const auto& r = platform::AudioManager::Get().Requests();
        return static_cast<int>(std::count_if(r.begin(), r.end(), [&](const platform::AudioRequest& q) {
            return q.kind == platform::AudioRequest::Kind::Sound && q.name == name;
        }));
    }
};

TEST_F(ToiletTest, OrdinaryEnemiesLoseRoundedDamageTheBossExactDamage)
{
    // simpleLoss is what the ordinary enemy should lose; the boss is expected to lose the damage
    // itself. For 2.5 the ordinary enemy goes from 100 to 98 and the boss to 97.5.
    struct Case {
        const char* name;
        float damage;
        float simpleLoss;
    };
    const Case cases[] = {
        {"under a half", 0.4f, 0.0f},
        {"half rounds down to even", 2.5f, 2.0f},
        {"half rounds up to even", 3.5f, 4.0f},
        {"one and a half", 1.5f, 2.0f},
        {"whole", 7.0f, 7.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new pair for each case, so every loss is measured from full hit points.
        auto* simple = Toilet<game::SimpleToilet>(100.0f);
        auto* boss = Toilet<game::BossToilet>(100.0f);
        Step(1);
        simple->GetHit(nullptr, platform::Vector3(0.0f), c.damage);
        boss->GetHit(nullptr, platform::Vector3(0.0f), c.damage);
        EXPECT_FLOAT_EQ(simple->CurrHp(), 100.0f - c.simpleLoss);
        EXPECT_FLOAT_EQ(boss->CurrHp(), 100.0f - c.damage);
    }
}

// Covers a hit beyond the remaining points, one that lands exactly on zero, and late hits on the
// dead. 25 damage on 10 points must leave 0, not -15.
TEST_F(ToiletTest, TheKillingHitLeavesZeroAndDeathRunsOnce)
{
    auto* overkill = Toilet<game::SimpleToilet>(10.0f);
    auto* twice = Toilet<game::SimpleToilet>(10.0f);
    auto* boss = Toilet<game::BossToilet>(10.0f);
    Step(1);
    ASSERT_EQ(enemies.Enemies().size(), 3u);

    overkill->GetHit(nullptr, platform::Vector3(0.0f), 25.0f);
    EXPECT_FLOAT_EQ(overkill->CurrHp(), 0.0f);
    twice->GetHit(nullptr, platform::Vector3(0.0f), 5.0f);
    EXPECT_FALSE(twice->IsDead());
    twice->GetHit(nullptr, platform::Vector3(0.0f), 5.0f);
    EXPECT_TRUE(twice->IsDead());
    twice->GetHit(nullptr, platform::Vector3(0.0f), 5.0f); // ignored
    boss->GetHit(nullptr, platform::Vector3(0.0f), 12.5f);
    boss->GetHit(nullptr, platform::Vector3(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(boss->CurrHp(), 0.0f);

    // Read without stepping a frame: the dead must leave the registry within the killing hit.
    EXPECT_TRUE(enemies.Enemies().empty());
    // One sound for each of three enemies. Two of them are hit again after death, so a death that
    // ran twice would push the count above three.
    EXPECT_EQ(Sounds("Death"), 3);
    EXPECT_EQ(Sounds("Explosion"), 3);
    // A dead enemy's brain no longer ticks.
    auto& wait = *static_cast<game::StateWait*>(twice->InitializedTransitions()[0].get());
    const float timer = wait.WaitTimer();
    Step(5);
    EXPECT_FLOAT_EQ(wait.WaitTimer(), timer);
}

// The fixture's registry returns null for the enemy values, and start-up must then leave the
// numbers set on the model alone.
TEST_F(ToiletTest, WithoutATableRowTheModelsOwnNumbersStand)
{
    auto* simple = Toilet<game::SimpleToilet>(33.0f);
    simple->damage = {4.0f, 6.0f};
    Step(1);
    EXPECT_FLOAT_EQ(simple->maxHp, 33.0f);
    EXPECT_FLOAT_EQ(simple->CurrHp(), 33.0f);
    EXPECT_FLOAT_EQ(simple->damage.x, 4.0f);
}

TEST_F(ToiletTest, AnimationEventsSwapTheModels)
{
    auto* simple = Toilet<game::SimpleToilet>(10.0f);
    platform::GameObject* alive = platform::GameObject::Create("Alive", &simple->transform());
    platform::GameObject* dead = platform::GameObject::Create("Dead", &simple->transform());
    dead->SetActive(false);
    simple->aliveModels = {alive};
    simple->deadToilet = dead;
    Step(1);
    // The return value tells whether the event name was recognised, so an unknown one answers
    // false and changes nothing tested here.
    EXPECT_FALSE(simple->OnAnimationEvent("Footstep"));
    EXPECT_TRUE(simple->OnAnimationEvent("Explosion"));
    EXPECT_FALSE(alive->activeSelf());
    EXPECT_TRUE(dead->activeSelf());
}

// Six models draw from one shared list of three heads. Each run of three must hold three different
// heads, but a head may repeat across the border, as in 0, 2, 1, 1, 0, 2.
TEST_F(ToiletTest, HeadsAreHandedOutOncePerCycle)
{
    // The list outlives a single model, so it is reset here and again at the end to keep earlier
    // picks out of this test and these out of later ones.
    game::RandomHeads::ResetSharedList();
    std::vector<int> picks;
    for (int i = 0; i < 6; ++i) {
        platform::GameObject* model = platform::GameObject::Create("Model");
        // Kept inactive while the heads and hair are filled in, because the choice is made on
        // activation and would otherwise see empty lists.
        model->SetActive(false);
        auto* heads = model->AddComponent<game::RandomHeads>();
        for (int h = 0; h < 3; ++h)
            heads->heads.push_back(platform::GameObject::Create("Head", &model->transform()));
        heads->hair = platform::GameObject::Create("Hair", &model->transform());
        // Head 2 is the one that must hide the hair, which the check in the loop below relies on.
        heads->headsWithoutHair = {heads->heads[2]};
        model->SetActive(true); // created: a head is chosen
        picks.push_back(heads->CurrentNumber());
        int shown = 0;
        for (platform::GameObject* h : heads->heads)
            shown += h->activeSelf() ? 1 : 0;
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(heads->hair->activeSelf(), heads->CurrentNumber() != 2);
    }
    EXPECT_EQ(std::set<int>(picks.begin(), picks.begin() + 3).size(), 3u);
    EXPECT_EQ(std::set<int>(picks.begin() + 3, picks.end()).size(), 3u);
    game::RandomHeads::ResetSharedList();
}

TEST_F(ToiletTest, SpiderLegsPinTheirFeetAndRunOneControlRoutine)
{
    platform::GameObject* body = platform::GameObject::Create("Body");
    platform::GameObject* legObj = platform::GameObject::Create("Leg", &body->transform());
    platform::GameObject* foot = platform::GameObject::Create("Foot");
    foot->transform().SetPosition({1.0f, 0.0f, 2.0f});
    auto* leg = legObj->AddComponent<game::SpiderLeg>();
    leg->target = &foot->transform();
    auto* legs = body->AddComponent<game::SpiderLegsController>();
    legs->legs = {leg};
    legs->controlRate = 0.1f;
    Step(1);
    // Start-up already sets the legs going, as the walking test below relies on, so this second
    // call must not begin another routine beside the first.
    legs->Activate();
    EXPECT_TRUE(legs->IsActive());

    body->transform().SetPosition({0.0f, 0.0f, 3.0f}); // the body walks on; the foot stays planted
    // Drags the foot away on purpose; the leg must put it back where it was planted within one
    // frame.
    foot->transform().SetPosition({5.0f, 5.0f, 5.0f});
    Step(1);
    EXPECT_NEAR(platform::Distance(foot->transform().position(), {1.0f, 0.0f, 2.0f}), 0.0f, 1e-5f);

    Step(59); // one second: ten periods of one routine, not twenty
    // One second over a period of 0.1 s gives ten ticks; nine is allowed for because periods end
    // on whole frames.
    EXPECT_GE(legs->Ticks(), 9);
    EXPECT_LE(legs->Ticks(), 10);
    legs->Deactivate();
    EXPECT_FALSE(legs->IsActive());
    const int ticks = legs->Ticks();
    // Half a second, room for five more ticks if the routine were still running.
    Step(30);
    EXPECT_EQ(legs->Ticks(), ticks);
}

TEST_F(ToiletTest, TheStrikeProbeSweepsForwardAsFarAsItReaches)
{
    platform::GameObject* wall = platform::GameObject::Create("Wall");
    wall->transform().SetPosition({0.0f, 0.0f, 1.5f});
    auto* box = wall->AddComponent<platform::BoxCollider>();
    platform::GameObject* probe = platform::GameObject::Create("Probe");
    auto* caster = probe->AddComponent<game::AttackCaster>();
    // The radius adds to the sweep: 1.5 + 0.3 gets to 1.8 m and 0.5 + 0.3 to 0.8 m, with the
    // wall's centre at 1.5 m.
    caster->radius = 0.3f;
    caster->mask = platform::kAllLayers;
    Step(1);
    // Casts see the physics world's own copy of the poses, so the positions set above have to be
    // pushed into it first.
    platform::Physics::SyncTransforms();

    struct Case {
        const char* name;
        platform::Vector3 direction;
        float maxDistance;
        bool hits;
    };
    const Case cases[] = {
        {"in reach", {0.0f, 0.0f, 1.0f}, 1.5f, true},
        {"short of it", {0.0f, 0.0f, 1.0f}, 0.5f, false},
        {"facing away", {0.0f, 0.0f, -1.0f}, 1.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        caster->maxDistance = c.maxDistance;
        platform::Collider* hit = nullptr;
        EXPECT_EQ(caster->Cast(c.direction, hit), c.hits);
        EXPECT_EQ(hit, c.hits ? box : nullptr);
        // The stored hit must be cleared on a miss: the second case follows a hit, and a stale
        // collider would show up here.
        EXPECT_EQ(caster->raycastHit.collider, c.hits ? box : nullptr);
    }
}

TEST_F(ToiletTest, AStrikeOnAnythingButThePlayerDoesNothing)
{
    auto* simple = Toilet<game::SimpleToilet>(10.0f);
    platform::GameObject* probe = platform::GameObject::Create("Probe", &simple->transform());
    simple->attackCaster = probe->AddComponent<game::AttackCaster>();
    simple->attackCaster->mask = platform::kAllLayers;
    simple->attackCaster->maxDistance = 2.0f;
    platform::GameObject* other = platform::GameObject::Create("OtherEnemy");
    other->transform().SetPosition({0.0f, 0.0f, 1.2f});
    other->AddComponent<platform::BoxCollider>();
    Step(1);
    platform::Physics::SyncTransforms();
    EXPECT_TRUE(simple->OnAnimationEvent("AttackCast")); // answered, and nothing to hurt
    // Proves that the cast did strike the other object; without it the test would also pass on a
    // probe that touched nothing.
    EXPECT_NE(simple->attackCaster->raycastHit.collider, nullptr);
}

// Walks a body 3 m over four feet set at x and z of plus or minus 1. No more than two feet may be
// in the air at once, and all of them must end near their place beside the body.
TEST_F(ToiletTest, SpiderFeetStepAfterTheWalkingBodyInTwoGroups)
{
    platform::GameObject* body = platform::GameObject::Create("Body");
    auto* legs = body->AddComponent<game::SpiderLegsController>();
    legs->stepLength = 0.5f;
    for (int i = 0; i < 4; ++i) {
        platform::GameObject* legObj = platform::GameObject::Create("Leg", &body->transform());
        platform::GameObject* foot = platform::GameObject::Create("Foot");
        foot->transform().SetPosition({i < 2 ? -1.0f : 1.0f, 0.0f, i % 2 == 0 ? 1.0f : -1.0f});
        auto* leg = legObj->AddComponent<game::SpiderLeg>();
        leg->target = &foot->transform();
        legs->legs.push_back(leg);
    }
    Step(1);
    int maxStepping = 0;
    for (int frame = 0; frame < 180; ++frame) { // 3 s at 1 m/s along +z
        // Moved before the step, so the last frame puts the body at 180 / 60 = 3 m.
        body->transform().SetPosition({0.0f, 0.0f, static_cast<float>(frame + 1) / 60.0f});
        Step(1);
        int stepping = 0;
        for (game::SpiderLeg* leg : legs->legs) {
            stepping += leg->IsStepping() ? 1 : 0;
            EXPECT_GE(leg->target->position().y, -1e-4f); // feet never dip under the ground
        }
        maxStepping = std::max(maxStepping, stepping);
    }
    EXPECT_LE(maxStepping, 2);
    Step(30); // the body has stopped: the last steps land
    for (size_t i = 0; i < legs->legs.size(); ++i) {
        SCOPED_TRACE(i);
        const platform::Vector3 foot = legs->legs[i]->target->position();
        // Even legs rest 1 m ahead of the body and odd ones 1 m behind, so at z 4 and 2. A foot
        // may lag by up to a step length without stepping, hence the tolerance of 0.51 m.
        const float restZ = 3.0f + (i % 2 == 0 ? 1.0f : -1.0f);
        EXPECT_NEAR(foot.z, restZ, legs->stepLength + 0.01f); // kept up with the body
        EXPECT_NEAR(foot.y, 0.0f, 1e-4f);
    }
}
