// The models made from their files and rigged: each is made without a warning and carries the bones,
// parameters, events and parts the game's components look for.

#include "content/EffectRig.h"
#include "content/Effects.h"
#include "content/EnemyRig.h"
#include "content/GameData.h"
#include "content/GameTemplates.h"
#include "content/ModelFiles.h"
#include "content/ModelKit.h"
#include "content/PlayerRig.h"
#include "content/PropModels.h"
#include "platform/anim/Animator.h"
#include "platform/anim/RigBuilder.h"
#include "platform/anim/RigLayer.h"
#include "platform/anim/TwoBoneIKConstraint.h"
#include "platform/app/EngineServices.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace platform;

/// Collects the names of the animation events delivered to its object.
struct EventSink : Component, AnimationEventReceiver {
    // In order of delivery with repeats kept, so a test can count how often an event fired. The
    // names are stored as own strings, independent of how long the view passed in stays valid.
    std::vector<std::string> names;
    bool OnAnimationEvent(std::string_view name) override
    {
        names.emplace_back(name);
        return true;
    }
};

// Loads the data and the model files before each test and unloads them after it, because they are
// kept outside the fixture. Tests build an object through Build, step some frames and read the
// handles the rigging returned.
class ModelsTest : public testsupport::EngineFixture {
protected:
    ModelsTest()
    {
        std::string error;
        EXPECT_TRUE(InstallEngineServices(engine, {}, error)) << error;
        // The models come from their files, meshes and all, as in a run that draws.
        EXPECT_TRUE(game::LoadGameData(error) && game::LoadModelFiles(error)) << error;
    }
    ~ModelsTest() override { game::UnloadModelFiles(); }
    GameObject* Build(const char* name, std::function<void(GameObject&)> fill)
    {
        // Held in a member, so the template lives on after this call. The fill function runs
        // inside Instantiate, so a model struct it assigns by reference is ready once Build
        // returns.
        tmpl = Template{name, std::move(fill)};
        return Instantiate(tmpl);
    }
    // Counts everything logged at warning level or above, so errors show up here too.
    int Warnings() const { return engine.logger.CountAtLeast(LogLevel::Warning); }

    Template tmpl;
};

bool HasParameter(const AnimatorController& c, const char* name, AnimatorParameterType type)
{
    // A negative index means there is no such parameter, so it is tested before it is used. A
    // parameter of the right name but another type does not count.
    int i = c.FindParameter(name);
    return i >= 0 && c.parameters()[static_cast<size_t>(i)].type == type;
}

bool HasEvent(const AnimatorController& c, const char* name)
{
    // Looks only at the events written in the clips. Whether one is delivered is tested with an
    // EventSink.
    for (const AnimationClip& clip : c.clips())
        for (const AnimationEvent& e : clip.events)
            if (e.functionName == name)
                return true;
    return false;
}

TEST_F(ModelsTest, PlayerHasItsBonesRigAndRagdoll)
{
    game::PlayerModel m;
    // The 2 asks for two guns, which is checked on m.guns further down.
    GameObject* root = Build("Player", [&](GameObject& r) { m = game::RigPlayer(r, 2); });
    Step(30);
    EXPECT_EQ(Warnings(), 0);

    const AnimatorController& c = *m.animator->controller();
    EXPECT_TRUE(HasParameter(c, "Move", AnimatorParameterType::Bool));
    EXPECT_TRUE(HasParameter(c, "Move X", AnimatorParameterType::Float));
    EXPECT_TRUE(HasParameter(c, "Move Y", AnimatorParameterType::Float));
    // Each bone name in the controller must have found its transform, or the clips would have
    // nothing to move for it.
    for (int i = 0; i < static_cast<int>(c.bones().size()); ++i)
        EXPECT_NE(m.animator->GetBone(i), nullptr) << c.bones()[static_cast<size_t>(i)];

    // Stops the test on another count, since layers 0 and 2 are read by index next.
    ASSERT_EQ(m.rigBuilder->LayerCount(), 4);
    EXPECT_EQ(m.rigBuilder->GetLayer(0)->weight, 0.0f); // the recoil layer rests at 0
    EXPECT_EQ(m.rigBuilder->GetLayer(2)->weight, 0.0f); // the aim layer fades in at play
    // Both hands reach their grips on the gun.
    for (auto* chain : {m.leftHand, m.rightHand})
        EXPECT_LT(glm::length(chain->tip->position() - chain->target->position()), 0.06f);

    // Ragdoll: at least two bodies, the hips second, all kinematic with their colliders off.
    ASSERT_GE(m.ragdollBodies.size(), 2u);
    // Compared as whole lists, so the order counts as well as the members; the hips at index 1
    // depend on that order.
    std::vector<Rigidbody*> found;
    root->GetComponentsInChildren(found, true);
    EXPECT_EQ(found, m.ragdollBodies);
    EXPECT_EQ(m.ragdollBodies[1]->gameObject().name(), "Hips");
    // Searches below m.model and not from the root, so colliders elsewhere on the player are not
    // held to this.
    std::vector<Collider*> colliders;
    m.model->GetComponentsInChildren(colliders, true);
    for (Collider* col : colliders)
        EXPECT_FALSE(col->enabled()) << col->gameObject().name();

    // Both guns are built, but only the first starts active.
    ASSERT_EQ(m.guns.size(), 2u);
    EXPECT_TRUE(m.guns[0].object->activeSelf());
    EXPECT_FALSE(m.guns[1].object->activeSelf());
    for (const game::GunModel& g : m.guns) {
        EXPECT_GT(g.muzzle->localPosition().z, 0.2f);
        EXPECT_TRUE(g.leftHandIK && g.rightHandIK);
    }
    // About 1.8 m tall: the top of the head.
    Transform* head = game::kit::FindDeep(root->transform(), "Head");
    ASSERT_NE(head, nullptr);
    // The player stands at the origin, so the top of the head's world bounds is its height; 1.7 to
    // 1.9 m passes.
    float top = head->gameObject().GetComponent<MeshRenderer>()->worldBounds().max().y;
    EXPECT_NEAR(top, 1.8f, 0.1f);
}

TEST_F(ModelsTest, ToiletHasHeadsParametersAndStrikeEvent)
{
    game::ToiletModel m;
    GameObject* root = Build("Toilet", [&](GameObject& r) { m = game::RigToilet(r); });
    // Added to the root after the rigging, as the animation events are expected to arrive there.
    auto* sink = root->AddComponent<EventSink>();
    Step(2);
    EXPECT_EQ(Warnings(), 0);

    const AnimatorController& c = *m.animator->controller();
    for (const char* p : {"Move", "Attack", "Dead"})
        EXPECT_TRUE(HasParameter(c, p, AnimatorParameterType::Bool)) << p;
    EXPECT_TRUE(HasEvent(c, "AttackCast"));
    EXPECT_TRUE(HasEvent(c, "Explosion"));
    ASSERT_GE(m.heads.size(), 3u);
    // At least one head must be bald and at least one not, so the count lies from 1 to one less
    // than all heads.
    EXPECT_GE(m.headsWithoutHair.size(), 1u);
    EXPECT_LT(m.headsWithoutHair.size(), m.heads.size()); // some heads have hair
    EXPECT_NE(m.hair, nullptr);
    EXPECT_FALSE(m.deadToilet->activeSelf());
    // The bowl and tank stand about a metre tall; the heads reach about 1.5 m.
    EXPECT_LT(m.body->GetComponent<MeshRenderer>()->worldBounds().max().y, 1.25f);
    for (GameObject* h : m.heads)
        EXPECT_NEAR(h->GetComponent<MeshRenderer>()->worldBounds().max().y, 1.45f, 0.1f);

    // Attacking strikes once per swing; dying fires the burst once.
    m.animator->SetBool("Attack", true);
    Step(60);
    // Only a lower limit is checked, because the swing may repeat while Attack stays set.
    int strikes = 0;
    for (const std::string& n : sink->names)
        strikes += n == "AttackCast" ? 1 : 0;
    EXPECT_GE(strikes, 1);
    // Attack is still set, so death has to win over it.
    m.animator->SetBool("Dead", true);
    Step(90);
    // Exactly one over the 90 frames: a death clip that looped could fire the burst again.
    int bursts = 0;
    for (const std::string& n : sink->names)
        bursts += n == "Explosion" ? 1 : 0;
    EXPECT_EQ(bursts, 1);
}

TEST_F(ModelsTest, BossStandsOnItsLegsAndWalksThem)
{
    game::BossModel m;
    GameObject* root = Build("Boss", [&](GameObject& r) { m = game::RigBoss(r); });
    auto* sink = root->AddComponent<EventSink>();
    Step(5);
    EXPECT_EQ(Warnings(), 0);
    // The boss has two animators: the body's takes Dead and carries the Explosion event, the legs'
    // takes Move.
    EXPECT_TRUE(HasParameter(*m.animator->controller(), "Dead", AnimatorParameterType::Bool));
    EXPECT_TRUE(HasParameter(*m.legsAnimator->controller(), "Move", AnimatorParameterType::Bool));
    EXPECT_TRUE(HasEvent(*m.animator->controller(), "Explosion"));
    ASSERT_GE(m.legChains.size(), 4u);
    // Each leg's tip must lie within 0.1 m of its target, which shows that the leg chains reach
    // the feet's places.
    for (auto* chain : m.legChains)
        EXPECT_LT(glm::length(chain->tip->position() - chain->target->position()), 0.1f);

    // Walking lifts some feet off the ground.
    m.legsAnimator->SetBool("Move", true);
    Step(20);
    // Takes the highest foot target at this one moment, 20 frames into the walk; feet still on the
    // ground do not matter.
    float highest = 0.0f;
    for (Transform* t : m.footTargets)
        highest = std::max(highest, t->position().y);
    EXPECT_GT(highest, 0.1f);
    // The legs are still told to walk, so the death has to play through on the body's animator
    // regardless.
    m.animator->SetBool("Dead", true);
    Step(90);
    EXPECT_EQ(std::count(sink->names.begin(), sink->names.end(), "Explosion"), 1);
    EXPECT_NEAR(m.height, 3.5f, 0.01f);
}

TEST_F(ModelsTest, EffectsPlayOnEachActivation)
{
    // Three templates that differ only in the effect's name, so the same steps check each of them.
    Template flash{"Flash", [](GameObject& r) { game::RigEffect(r, "MuzzleFlash"); }};
    Template impact{"Impact", [](GameObject& r) { game::RigEffect(r, "Impact"); }};
    Template boom{"Explosion", [](GameObject& r) { game::RigEffect(r, "Explosion"); }};
    for (const Template* t : {&flash, &impact, &boom}) {
        SCOPED_TRACE(t->name);
        GameObject* go = Instantiate(*t);
        auto* fx = go->GetComponent<game::BurstEffect>();
        ASSERT_NE(fx, nullptr);
        Step(1);
        EXPECT_TRUE(fx->IsPlaying());
        // Long enough for each burst to run out by itself, so the restart below starts from a
        // finished effect.
        Step(120);
        EXPECT_FALSE(fx->IsPlaying());
        // Switching the object off and on must restart the burst at once: no frame is stepped
        // before the check. Objects that are used again depend on this.
        go->SetActive(false);
        go->SetActive(true);
        EXPECT_TRUE(fx->IsPlaying());
    }
    EXPECT_EQ(Warnings(), 0);
}

TEST_F(ModelsTest, BulletTrailFollowsAndClearsOnReuse)
{
    game::BulletModel b;
    GameObject* go = Build("Bullet", [&](GameObject& r) { b = game::RigBullet(r); });
    // Keeps physics from moving the bullet, so the positions set below are the whole path.
    b.body->SetKinematic(true);
    // Moves it from z 0 to 4.5 in steps of 0.5, one frame each, so the trail gets a new place to
    // record every frame.
    for (int i = 0; i < 10; ++i) {
        go->transform().SetPosition({0, 1, 0.5f * static_cast<float>(i)});
        Step(1);
    }
    EXPECT_GT(b.ribbon->PointCount(), 2);
    // The ribbon has to be longer than a single 0.5 m step, so it must span several of the
    // recorded places.
    EXPECT_GT(b.ribbon->mesh()->bounds.max().z - b.ribbon->mesh()->bounds.min().z, 0.5f);
    // Reuse must leave a single point. Old points would draw a streak from the last flight to the
    // new start.
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(b.ribbon->PointCount(), 1);
    EXPECT_EQ(Warnings(), 0);
}

TEST_F(ModelsTest, PropsBuild)
{
    // A run that draws nothing: the props' nodes and colliders alone.
    game::UnloadModelFiles();
    // The parent has no renderer of its own, so any found below it would come from the props.
    GameObject* part = GameObject::Create("Part");
    game::PlaceGround(part->transform(), 0.0f, 30.0f, "LevelPart 1");
    for (game::CoverKind k : {game::CoverKind::Crates, game::CoverKind::Barrier, game::CoverKind::Pipes})
        game::PlaceCover(part->transform(), k, 0.0f, 10.0f, 0.0f);
    game::DoorModel d = game::PlaceDoor(part->transform(), 30.0f);
    EXPECT_TRUE(d.leftDoor && d.rightDoor && d.lockCollider);
    EXPECT_EQ(d.leftDoor->gameObject().name(), "LeftDoor");
    EXPECT_EQ(d.rightDoor->localPosition(), Vector3(game::kDoorHingeX, 0, 0));
    GameObject* finish = game::BuildFinishTrigger(part->transform(), 31.0f);
    EXPECT_TRUE(finish->CompareTag("Finish"));
    std::vector<MeshRenderer*> renderers;
    part->GetComponentsInChildren<MeshRenderer>(renderers, true);
    EXPECT_TRUE(renderers.empty()) << "no file loaded, nothing to draw";

    // A drawing run: the buildings are art only, the template draws its file; a level part's props
    // draw theirs on the nodes the code made.
    std::string error;
    // The fixture's models were unloaded above, so they are loaded again for this half.
    ASSERT_TRUE(game::LoadGameData(error) && game::LoadModelFiles(error)) << error;
    GameObject* b = Instantiate(game::Templates().leftBuildings[0]);
    GameObject* park = Instantiate(game::Templates().levelParts[8]);
    // The objects built above must keep their meshes after the unload, as the checks below read
    // their bounds. The destructor unloads once more, so a repeated unload has to be harmless.
    game::UnloadModelFiles();
    ASSERT_NE(b->GetComponent<MeshRenderer>(), nullptr);
    EXPECT_TRUE(b->GetComponent<MeshRenderer>()->isStatic);
    Bounds bounds = b->GetComponent<MeshRenderer>()->worldBounds();
    EXPECT_LT(bounds.max().x, -5.0f); // clear of the left wall
    EXPECT_GE(bounds.max().y, 4.0f);
    EXPECT_LE(bounds.max().y, 12.5f);
    // The same index as the template built above, so the data and the built part describe one
    // level.
    const game::LevelPartData& data = game::Data().levels[8];
    int covers = 0;
    // Goes over the direct children only; the door's wings lie one level deeper and are checked
    // separately.
    for (Transform* child : park->transform().children()) {
        const std::string_view name = child->gameObject().name();
        auto* r = child->gameObject().GetComponent<MeshRenderer>();
        if (name == "Road" || name.starts_with("Wall") || name == "Cover" || name == "Door") {
            ASSERT_NE(r, nullptr) << name;
            EXPECT_TRUE(r->isStatic) << name;
            EXPECT_NE(child->gameObject().GetComponent<BoxCollider>(), nullptr) << name;
            // Adds 1 for a cover and 0 for the rest. The total must equal the data's list, so no
            // cover is left out or placed twice.
            covers += name == "Cover";
        }
        if (name == "Road") {
            EXPECT_NEAR(r->worldBounds().size().z, data.length, 0.01f) << "the part's own ground";
        }
    }
    EXPECT_EQ(covers, static_cast<int>(data.cover.size()));
    Transform* door = park->transform().Find("Door");
    ASSERT_NE(door, nullptr);
    // The wings turn when the door opens, so they must not be marked static like the rest, as
    // static meshes may be batched in place.
    for (const char* wing : {"LeftDoor", "RightDoor"}) {
        auto* r = door->Find(wing)->gameObject().GetComponent<MeshRenderer>();
        ASSERT_NE(r, nullptr) << wing;
        EXPECT_FALSE(r->isStatic) << wing << " swings";
    }
    EXPECT_EQ(door->childCount(), 3) << "the wings and the lock, none twice";
    Step(2);
    EXPECT_EQ(Warnings(), 0);
}

} // namespace
