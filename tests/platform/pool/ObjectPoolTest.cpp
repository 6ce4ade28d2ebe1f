#include "platform/pool/ObjectPool.h"

#include "support/EngineFixture.h"

#include <fmt/format.h>

#include <string>

using namespace platform;

namespace {

/// Records its lifecycle and pool calls, with where its object is at each pool call.
class Probe final : public Component, public IPoolable {
public:
    testsupport::Recorder* rec = nullptr;
    std::string label;

private:
    void Awake() override { rec->Add(label + " awake"); }
    void OnEnable() override { rec->Add(fmt::format("{} enable at {}", label, transform().position().x)); }
    void OnDisable() override { rec->Add(label + " disable"); }
    void OnSpawn() override { rec->Add(Where("spawn")); }
    void OnDespawn() override { rec->Add(Where("despawn")); }
    std::string Where(const char* what) const
    {
        const Transform* p = transform().parent();
        return fmt::format("{} {} active={} parent={} at {}", label, what, gameObject().activeInHierarchy(),
                           p ? p->gameObject().name() : "-", transform().position().x);
    }
};

class PoolTest : public testsupport::EngineFixture {
protected:
    PoolTest()
    {
        ObjectPool::Install(engine);
        bullet.name = "Bullet";
        bullet.build = [this](GameObject& root) {
            auto* p = root.AddComponent<Probe>();
            p->rec = &rec;
            p->label = "root";
            GameObject* trail = GameObject::Create("Trail", &root.transform());
            trail->SetActive(false); // an inactive child still hears the pool
            auto* c = trail->AddComponent<Probe>();
            c->rec = &rec;
            c->label = "trail";
        };
        holder = GameObject::Create("Holder");
    }
    ObjectPool& pool() { return ObjectPool::Get(); }
    GameObject* SpawnAt(float x, Transform* parent = nullptr)
    {
        return Pool::Spawn(bullet, Vector3(x, 0.0f, 0.0f), Quaternion(1.0f, 0.0f, 0.0f, 0.0f),
                           parent ? parent : &holder->transform());
    }

    Template bullet;
    GameObject* holder = nullptr;
};

TEST_F(PoolTest, ReusesARestingInstanceWithoutCreating)
{
    GameObject* first = SpawnAt(1.0f);
    Pool::Despawn(first);
    const int objects = engine.scene.ObjectCount();
    EXPECT_EQ(pool().InUseCount(bullet), 0);
    EXPECT_EQ(pool().FreeCount(bullet), 1);

    GameObject* second = SpawnAt(2.0f);
    EXPECT_EQ(second, first);
    EXPECT_EQ(engine.scene.ObjectCount(), objects);
    EXPECT_TRUE(second->activeSelf());
    EXPECT_EQ(&second->transform().parent()->gameObject(), holder);
    EXPECT_FLOAT_EQ(second->transform().position().x, 2.0f);

    GameObject* third = SpawnAt(3.0f); // none free: a new one
    EXPECT_NE(third, first);
    std::vector<PoolStats> stats;
    pool().GetStats(stats);
    ASSERT_EQ(stats.size(), 1u);
    EXPECT_EQ(stats[0].name, "Bullet");
    EXPECT_EQ(stats[0].inUse, 2);
    EXPECT_EQ(stats[0].free, 0);
    EXPECT_EQ(stats[0].created, 2);
}

TEST_F(PoolTest, CallsOnSpawnAfterPlacingAndOnDespawnAfterParkingInOrder)
{
    GameObject* obj = SpawnAt(1.0f);
    Pool::Despawn(obj);
    SpawnAt(5.0f);
    const std::vector<std::string> expected = {
        // First spawn: a fresh instance, woken by Instantiate; then every poolable hears OnSpawn.
        "root awake",
        "root enable at 1",
        "root spawn active=true parent=Holder at 1",
        "trail spawn active=false parent=Root at 1",
        // Despawn: deactivated, parked under the pool's container, then told.
        "root disable",
        "root despawn active=false parent=ObjectPool at 1",
        "trail despawn active=false parent=Root at 1",
        // Reuse: placed before OnEnable, so OnEnable and OnSpawn see the new pose.
        "root enable at 5",
        "root spawn active=true parent=Holder at 5",
        "trail spawn active=false parent=Root at 5",
    };
    for (std::string& e : rec.events) // the trail's parent is the instance, named after its template
        if (auto at = e.find("parent=Bullet"); at != std::string::npos)
            e.replace(at, 13, "parent=Root");
    EXPECT_EQ(rec.events, expected);
}

TEST_F(PoolTest, PrewarmedInstancesWakeAtTheirFirstSpawn)
{
    pool().Prewarm(bullet, 3);
    EXPECT_EQ(pool().FreeCount(bullet), 3);
    EXPECT_TRUE(rec.events.empty()); // built under the inactive container: no Awake yet
    const int objects = engine.scene.ObjectCount();

    SpawnAt(4.0f);
    EXPECT_EQ(engine.scene.ObjectCount(), objects);
    ASSERT_GE(rec.events.size(), 3u);
    EXPECT_EQ(rec.events[0], "root awake");
    EXPECT_EQ(rec.events[1], "root enable at 4");
    EXPECT_EQ(pool().FreeCount(bullet), 2);
    pool().Prewarm(bullet, 2); // already enough resting
    EXPECT_EQ(engine.scene.ObjectCount(), objects);
}

TEST_F(PoolTest, DelayedDespawnWaitsForScaledTime)
{
    Step(1); // time = 1/60
    GameObject* obj = SpawnAt(1.0f);
    Pool::Despawn(obj, 0.1f); // due at 7/60
    Step(5);
    EXPECT_FALSE(pool().IsResting(obj));
    Step(1);
    EXPECT_TRUE(pool().IsResting(obj));
    EXPECT_FALSE(obj->activeSelf());

    GameObject* again = SpawnAt(2.0f);
    ASSERT_EQ(again, obj);
    Time::SetTimeScale(0.0f);
    Pool::Despawn(again, 0.1f);
    Step(120);
    EXPECT_FALSE(pool().IsResting(again)); // no game time passes at scale 0
    Time::SetTimeScale(2.0f);
    Step(2); // 2 frames of 2/60: 0.067 s
    EXPECT_FALSE(pool().IsResting(again));
    Step(1);
    EXPECT_TRUE(pool().IsResting(again));
    EXPECT_EQ(pool().PendingDespawnCount(), 0);
}

TEST_F(PoolTest, DelayedDespawnIsDroppedWhenTheObjectIsDespawnedOrDestroyedMeanwhile)
{
    GameObject* obj = SpawnAt(1.0f);
    Pool::Despawn(obj, 0.1f);
    Pool::Despawn(obj);                 // now
    GameObject* reused = SpawnAt(2.0f); // the same instance, in use again
    ASSERT_EQ(reused, obj);
    Step(30);
    EXPECT_FALSE(pool().IsResting(reused)) << "the old timer despawned the instance's next use";

    Pool::Despawn(reused, 0.1f);
    Pool::Despawn(reused, 1.0f); // the later request replaces the earlier one
    Step(12);
    EXPECT_FALSE(pool().IsResting(reused));
    Step(60);
    EXPECT_TRUE(pool().IsResting(reused));

    GameObject* doomed = SpawnAt(3.0f);
    Pool::Despawn(doomed, 0.05f);
    GameObject::Destroy(doomed);
    Step(10); // the timer must not touch the freed object (the sanitizer build checks)
    EXPECT_EQ(pool().PendingDespawnCount(), 0);
}

TEST_F(PoolTest, DespawningTwiceOrDespawningAStrangerAreHandled)
{
    GameObject* obj = SpawnAt(1.0f);
    Pool::Despawn(obj);
    rec.Clear();
    Pool::Despawn(obj);
    Pool::Despawn(obj, 0.5f);
    Step(60);
    EXPECT_TRUE(rec.events.empty());
    EXPECT_EQ(pool().FreeCount(bullet), 1);

    GameObject* stranger = GameObject::Create("Stranger");
    const int warnings = engine.logger.CountAtLeast(LogLevel::Warning);
    Pool::Despawn(stranger);
    EXPECT_EQ(engine.logger.CountAtLeast(LogLevel::Warning), warnings + 1);
    Ref<GameObject> ref(stranger);
    Step(1);
    EXPECT_FALSE(ref) << "a despawned stranger is destroyed";
}

TEST_F(PoolTest, NeverHandsOutADeadInstance)
{
    // A resting instance destroyed behind the pool's back, in the same frame and after it.
    GameObject* a = SpawnAt(1.0f);
    GameObject* b = SpawnAt(2.0f);
    Pool::Despawn(a);
    Pool::Despawn(b);
    GameObject::Destroy(b); // still answers until the frame ends
    GameObject* c = SpawnAt(3.0f);
    EXPECT_EQ(c, a);
    Ref<GameObject> refB(b);
    Step(1);
    EXPECT_FALSE(refB);
    Pool::Despawn(c);
    GameObject::Destroy(c);
    Step(1);
    EXPECT_EQ(pool().FreeCount(bullet), 0);
    Ref<GameObject> fresh(SpawnAt(4.0f));
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->activeInHierarchy());
}

TEST_F(PoolTest, SceneLoadKillsInstancesInUseAndKeepsRestingOnes)
{
    engine.RegisterScene(0, [this] { holder = GameObject::Create("Holder"); });
    engine.BuildScene(0);
    Ref<GameObject> inScene(SpawnAt(1.0f));
    GameObject* resting = SpawnAt(2.0f);
    Pool::Despawn(resting);
    Ref<GameObject> restingRef(resting);
    Pool::Despawn(inScene.Get(), 0.5f);

    SceneManager::LoadScene(0);
    Step(1);
    EXPECT_FALSE(inScene);
    ASSERT_TRUE(restingRef) << "the pool's container is kept across loads";
    EXPECT_EQ(pool().InUseCount(bullet), 0);
    EXPECT_EQ(pool().FreeCount(bullet), 1);

    const int objects = engine.scene.ObjectCount();
    GameObject* s1 = SpawnAt(3.0f);
    GameObject* s2 = SpawnAt(4.0f);
    EXPECT_EQ(s1, restingRef.Get());
    EXPECT_GT(engine.scene.ObjectCount(), objects); // the second one is new, not the dead one
    EXPECT_TRUE(s2->IsAlive());
    Step(60); // the dead instance's timer is swept without touching it
    EXPECT_EQ(pool().PendingDespawnCount(), 0);
    EXPECT_EQ(pool().InUseCount(bullet), 2);
}

/// Spawns a child instance from its own OnSpawn and despawns it from OnDespawn: nested pool calls.
class Spawner final : public Component, public IPoolable {
public:
    const Template* childTemplate = nullptr;
    GameObject* child = nullptr;

private:
    void OnSpawn() override { child = Pool::Spawn(*childTemplate, transform().position()); }
    void OnDespawn() override { Pool::Despawn(child, 0.1f); }
};

TEST_F(PoolTest, PoolCallsFromInsideNotificationsAreSafe)
{
    Template outer{"Outer",
                   [this](GameObject& root) { root.AddComponent<Spawner>()->childTemplate = &bullet; }};
    GameObject* o = Pool::Spawn(outer);
    auto* spawner = o->GetComponent<Spawner>();
    ASSERT_NE(spawner->child, nullptr);
    EXPECT_TRUE(spawner->child->activeInHierarchy());
    Pool::Despawn(o);
    Step(10);
    EXPECT_TRUE(pool().IsResting(spawner->child));
    EXPECT_EQ(Pool::Spawn(outer), o);
}

} // namespace
