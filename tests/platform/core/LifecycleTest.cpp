/*
 * Pins down the order in which the engine calls components, mostly by letting small recording
 * components write into one shared event list. A test builds objects, runs whole frames with Step,
 * and compares the list with the exact sequence expected. Clearing the list between steps
 * separates what creation causes from what a frame causes. Other tests read counters or engine
 * state instead, to cover deferred destruction, scene loads, fixed steps, time scaling, focus and
 * phase hooks.
 */
#include "platform/core/Engine.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

using namespace platform;
using testsupport::EngineFixture;
using testsupport::Recorder;

namespace {

class Probe : public Component {
public:
    Probe(Recorder& r, std::string n) : rec(r), name(std::move(n)) {}
    // A reference to the fixture's recorder, so that probes on different objects write into one
    // list and their relative order can be compared.
    Recorder& rec;
    std::string name;

    void Awake() override { rec.Add(name + ".Awake"); }
    void OnEnable() override { rec.Add(name + ".OnEnable"); }
    void Start() override { rec.Add(name + ".Start"); }
    void Update() override { rec.Add(name + ".Update"); }
    void LateUpdate() override { rec.Add(name + ".LateUpdate"); }
    void OnDisable() override { rec.Add(name + ".OnDisable"); }
    void OnDestroy() override { rec.Add(name + ".OnDestroy"); }
};

// Creates another probe from its Update, once.
class Spawner : public Component {
public:
    explicit Spawner(Recorder& r) : rec(r) {}
    Recorder& rec;
    bool done = false;
    void Update() override
    {
        if (done)
            return;
        // Set before the component is added, so the spawner adds one probe in total; a second one
        // would put extra events into the next frame's list.
        done = true;
        gameObject().AddComponent<Probe>(rec, "late");
    }
};

class LifecycleTest : public EngineFixture {};

TEST_F(LifecycleTest, AwakeEnableAtCreationThenStartBeforeFirstUpdate)
{
    GameObject* go = GameObject::Create("a");
    go->AddComponent<Probe>(rec, "p");
    // Checked before any Step: both calls happen inside AddComponent, not in the next frame.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    rec.Clear();
    Step();
    EXPECT_EQ(rec.events, (std::vector<std::string>{"p.Start", "p.Update", "p.LateUpdate"}));
}

TEST_F(LifecycleTest, ComponentCreatedDuringUpdateStartsNextFrame)
{
    GameObject* go = GameObject::Create("a");
    go->AddComponent<Spawner>(rec);
    Step();
    // The late probe was added in the middle of the Update phase, yet it gets neither Start nor
    // Update nor LateUpdate in that frame.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
    rec.Clear();
    Step();
    EXPECT_EQ(rec.events, (std::vector<std::string>{"late.Start", "late.Update", "late.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectWaitsForFirstActivation)
{
    GameObject* go = GameObject::Create("a");
    // Has to come before AddComponent: on an active object the probe would awake at once.
    go->SetActive(false);
    go->AddComponent<Probe>(rec, "p");
    Step();
    EXPECT_TRUE(rec.events.empty());
    go->SetActive(true);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(rec.events.back(), "p.OnEnable");
    // Two activations but one Awake; the second brings OnEnable alone.
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "p.Awake"), 1);
}

TEST_F(LifecycleTest, UpdatesRunInCreationOrderWhateverOrderTheyStartedIn)
{
    // "a" waits inactive while "b" and "c" start and run; once "a" starts it still updates first, and a
    // component that starts from an inactive parent in the same frame as another keeps its place too.
    GameObject* a = GameObject::Create("a");
    a->SetActive(false);
    a->AddComponent<Probe>(rec, "a");
    GameObject* holder = GameObject::Create("holder");
    holder->SetActive(false);
    GameObject* b = GameObject::Create("b", &holder->transform());
    b->AddComponent<Probe>(rec, "b");
    GameObject::Create("c")->AddComponent<Probe>(rec, "c");
    // The probes are created in the order a, b, c but start in the order c, b, a: this frame
    // starts c, the next b, and the one after that a. An engine that appended components as they
    // start would update them backwards.
    Step();
    holder->SetActive(true);
    Step();
    a->SetActive(true);
    rec.Clear();
    Step();
    // The phases do not interleave: the updates of all three finish before the first LateUpdate.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"a.Start", "a.Update", "b.Update", "c.Update",
                                                    "a.LateUpdate", "b.LateUpdate", "c.LateUpdate"}));
    // Going inactive and back keeps the place as well.
    a->SetActive(false);
    Step();
    a->SetActive(true);
    rec.Clear();
    Step();
    // There is no "a.Start" this time, as Start is not repeated when an object becomes active
    // again.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"a.Update", "b.Update", "c.Update", "a.LateUpdate",
                                                    "b.LateUpdate", "c.LateUpdate"}));
}

TEST_F(LifecycleTest, TemplateAwakesAfterTheWholeHierarchyIsBuilt)
{
    // A component's Awake must see its siblings and children, as they are all built before activation.
    struct SeesChild : Component {
        bool sawChild = false;
        void Awake() override { sawChild = transform().childCount() == 1; }
    };
    Template t{"thing", [&](GameObject& root) {
                   // Added before the child exists on purpose: an Awake run straight away would
                   // count 0 children and leave sawChild false.
                   root.AddComponent<SeesChild>();
                   GameObject::Create("child", &root.transform())->AddComponent<Probe>(rec, "child");
                   EXPECT_TRUE(rec.events.empty());
               }};
    GameObject* go = Instantiate(t, {1, 2, 3});
    EXPECT_TRUE(go->GetComponent<SeesChild>()->sawChild);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"child.Awake", "child.OnEnable"}));
    EXPECT_EQ(go->transform().position(), Vector3(1, 2, 3));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameChildrenFirst)
{
    GameObject* parent = GameObject::Create("parent");
    parent->AddComponent<Probe>(rec, "parent");
    GameObject* child = GameObject::Create("child", &parent->transform());
    child->AddComponent<Probe>(rec, "child");
    // Taken while the parent is alive. After the frame the pointer is no longer usable, but the
    // handle can still be asked whether its object lives.
    ObjectHandle h = parent->handle();
    Step();
    // Drops the Awake, OnEnable and Start events, so the list below holds just the frame of the
    // destruction.
    rec.Clear();

    struct Killer : Component {
        GameObject* victim = nullptr;
        void Update() override
        {
            if (victim) {
                GameObject::Destroy(victim);
                // The object is freed at the end of this frame, so the pointer must not be kept
                // for a later Update.
                victim = nullptr;
            }
        }
    };
    GameObject::Create("killer")->AddComponent<Killer>()->victim = parent;
    Step(); // Killer starts and destroys in this frame's Update; the victim still updates and late-updates
    EXPECT_EQ(rec.events, (std::vector<std::string>{"parent.Update", "child.Update", "parent.LateUpdate",
                                                    "child.LateUpdate", "child.OnDisable", "child.OnDestroy",
                                                    "parent.OnDisable", "parent.OnDestroy"}));
    EXPECT_FALSE(IsAlive(h));
    EXPECT_EQ(engine.scene.Find("parent"), nullptr);
}

TEST_F(LifecycleTest, GetComponentFindsExactAndBaseTypesUntilDestroyAndCountsTheChanges)
{
    struct Base : Component {};
    struct Leaf final : Base {};
    struct Other final : Component {};
    GameObject* go = GameObject::Create("a");
    // The tests compare versions for inequality only; by how much a change moves the number is
    // left open.
    const uint32_t v0 = go->componentsVersion();
    Base* base = go->AddComponent<Base>();
    Leaf* leaf = go->AddComponent<Leaf>();
    EXPECT_NE(go->componentsVersion(), v0);
    // Leaf also counts as a Base, so two components match here; the one added first is returned.
    EXPECT_EQ(go->GetComponent<Base>(), base);
    EXPECT_EQ(go->GetComponent<Leaf>(), leaf);
    EXPECT_EQ(go->GetComponent<Other>(), nullptr);
    std::vector<Base*> bases;
    go->GetComponents(bases);
    EXPECT_EQ(bases, (std::vector<Base*>{base, leaf}));

    const uint32_t v1 = go->componentsVersion();
    GameObject::Destroy(leaf);
    EXPECT_NE(go->componentsVersion(), v1);
    EXPECT_EQ(go->GetComponent<Leaf>(), nullptr); // gone from the answers at once, freed at the frame's end
    Step();
    EXPECT_EQ(go->GetComponent<Leaf>(), nullptr);
    EXPECT_EQ(go->GetComponent<Base>(), base);
}

TEST_F(LifecycleTest, DisabledComponentSkipsUpdateButObjectStaysActive)
{
    GameObject* go = GameObject::Create("a");
    Probe* p = go->AddComponent<Probe>(rec, "p");
    Step();
    rec.Clear();
    p->SetEnabled(false);
    Step();
    EXPECT_EQ(rec.events, (std::vector<std::string>{"p.OnDisable"}));
    EXPECT_TRUE(go->activeInHierarchy());
}

TEST_F(LifecycleTest, SceneReloadKeepsPersistentObjectsAndStatics)
{
    static int builds = 0; // statics survive a load, as on the device
    // The static also outlives the test, so it is reset in case the test is repeated within one
    // process.
    builds = 0;
    engine.RegisterScene(0, [] {
        ++builds;
        GameObject::Create("level");
    });
    // The first build. It raises builds to 1 but is not counted as a load, which is why
    // SceneLoadCount ends at 1 while builds ends at 2.
    engine.BuildScene(0);
    GameObject* keeper = GameObject::Create("keeper");
    keeper->DontDestroyOnLoad();
    // Not marked itself: it must survive because its parent does.
    GameObject* keptChild = GameObject::Create("keptChild", &keeper->transform());
    ObjectHandle level = engine.scene.Find("level")->handle();

    SceneManager::LoadScene(0);
    EXPECT_TRUE(IsAlive(level)) << "the load waits for the end of the frame";
    Step();
    EXPECT_FALSE(IsAlive(level));
    EXPECT_TRUE(IsAlive(keeper->handle()));
    EXPECT_TRUE(IsAlive(keptChild->handle()));
    // The old handle is dead, so this "level" is the new object made by the second build.
    EXPECT_NE(engine.scene.Find("level"), nullptr);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(engine.SceneLoadCount(), 1);
}

TEST_F(LifecycleTest, FixedStepsRunAtMostFivePerFrameAndUseTheFixedDelta)
{
    struct Fixed : Component {
        int steps = 0;
        float seenDt = 0;
        void FixedUpdate() override
        {
            ++steps;
            seenDt = Time::deltaTime();
        }
    };
    Fixed* f = GameObject::Create("f")->AddComponent<Fixed>();
    // A delta of zero lets the component start without leaving time over that would add to the
    // step counts below.
    Step(1, 0.0f); // first frame: Start
    Step(1, 1.0f / 30.0f);
    // 1/30 s holds two fixed steps of 1/60 s. Inside FixedUpdate, Time::deltaTime() gives the
    // fixed step and not the frame's delta.
    EXPECT_EQ(f->steps, 2);
    EXPECT_FLOAT_EQ(f->seenDt, 1.0f / 60.0f);
    f->steps = 0;
    Step(1, 0.25f); // 15 steps due, 5 allowed
    EXPECT_EQ(f->steps, 5);
}

TEST_F(LifecycleTest, TimeScaleAndClamp)
{
    Step(1, 1.0f);
    // One second goes in and 1/3 comes out, while the unscaled delta keeps the full second: the
    // clamp touches the scaled value alone.
    EXPECT_NEAR(engine.time.deltaTime, 1.0f / 3.0f, 1e-6f) << "scaled delta is clamped to 1/3 s";
    EXPECT_FLOAT_EQ(engine.time.unscaledDeltaTime, 1.0f);
    Time::SetTimeScale(0.0f);
    Step(1, 0.1f);
    EXPECT_EQ(engine.time.deltaTime, 0.0f);
    EXPECT_FLOAT_EQ(engine.time.unscaledDeltaTime, 0.1f);
}

TEST_F(LifecycleTest, FocusReachesActiveComponents)
{
    struct Focus : Component {
        std::vector<bool> seen;
        void OnApplicationFocus(bool f) override { seen.push_back(f); }
    };
    Focus* f = GameObject::Create("f")->AddComponent<Focus>();
    engine.SetFocus(false);
    engine.SetFocus(false);
    engine.SetFocus(true);
    // Three calls but two notifications: repeating the current state is not passed on. The first
    // false arrives because the engine starts out focused.
    EXPECT_EQ(f->seen, (std::vector<bool>{false, true}));
}

} // namespace

namespace {

TEST_F(LifecycleTest, HooksAddedOrRemovedWhileTheirPhaseRunsAreSafe)
{
    std::vector<std::string> log;
    int second = 0;
    engine.AddHook(Phase::Tweens, [&] {
        log.push_back("first");
        // Zero stands for "not added yet", so the second frame does not add the hook again.
        if (second == 0)
            second = engine.AddHook(Phase::Tweens, [&] { log.push_back("added"); });
    });
    // The lambda captures doomed by reference, as the id is known only once AddHook has returned;
    // by the time the hook runs it holds the right value.
    int doomed = engine.AddHook(Phase::Tweens, [&] {
        log.push_back("doomed");
        engine.RemoveHook(doomed);
    });
    Step(2);
    // In frame one "first" adds a hook that must wait, and "doomed" runs and removes itself; in
    // frame two "first" runs again and "added" follows.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "doomed", "first", "added"}));
}

} // namespace
