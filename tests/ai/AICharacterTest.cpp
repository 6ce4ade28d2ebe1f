/*
 * Steps characters through their state machine frame by frame and checks the order in which states
 * are entered, ticked, asked and left, then turning, death and loot. Each test builds a brain from
 * entries of state, conditions and navigation, makes enemies from it and calls Step, whose first
 * frame also runs start-up. The recording states log to the fixture's shared rec, so the logged
 * order is the evidence of control flow. Counters are read through Clone, because a character runs
 * its own copies of the brain's states.
 */
#include "AiTestSupport.h"

#include "platform/core/Time.h"
#include "platform/pool/ObjectPool.h"

using namespace aitest;

using AICharacterTest = AiFixture;

TEST_F(AICharacterTest, StartUpEntersTheDefaultStateAndRegisters)
{
    auto brain = MakeBrain({{Recording("A", &rec), {}, nullptr}, {Recording("B", &rec), {}, nullptr}}, 1);
    TestCharacter* enemy = MakeEnemy(brain);
    // Must be set before the first Step: start-up runs there, and the current hit points are
    // expected to match it afterwards.
    enemy->maxHp = 42.0f;
    Step(1);
    ASSERT_TRUE(enemy->IsInitialized());
    EXPECT_EQ(enemy->ActiveStateId(), 1);
    EXPECT_FLOAT_EQ(enemy->CurrHp(), 42.0f);
    EXPECT_EQ(enemy->ActiveState()->name, "- B");
    ASSERT_EQ(enemies.Enemies().size(), 1u);
    EXPECT_EQ(enemies.Enemies()[0], enemy);
    // The default state is entered with no exit before it; start-up runs just before the first update,
    // so it ticks in that same frame. The active state's name carries the dash.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"B:enter", "- B:tick"}));
    Step(1);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"B:enter", "- B:tick", "- B:tick"}));
}

TEST_F(AICharacterTest, FirstQualifyingConditionWinsAndLaterCandidatesAreNotAsked)
{
    // A condition pairs the index of a candidate state with a flag that makes it wait until the
    // active state is complete. Both candidates here would answer true, so only list order
    // decides.
    auto brain = MakeBrain({{Recording("Idle", &rec), {{1, false}, {2, false}}, nullptr},
                            {Recording("First", &rec, true), {}, nullptr},
                            {Recording("Second", &rec, true), {}, nullptr}});
    TestCharacter* enemy = MakeEnemy(brain);
    Step(1);
    EXPECT_EQ(enemy->ActiveStateId(), 1);
    // The dash is on the name during tick and exit but not yet during enter, so a state is marked
    // active after its enter and unmarked after its exit.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"Idle:enter", "- Idle:tick", "First:ask", "- Idle:exit",
                                                    "First:enter"}));
    EXPECT_EQ(Clone<RecordingState>(*enemy, 2).asks, 0);
    // The state entered in a tick gets its first update in the next one.
    EXPECT_EQ(Clone<RecordingState>(*enemy, 1).ticks, 0);
    Step(1);
    EXPECT_EQ(Clone<RecordingState>(*enemy, 1).ticks, 1);
}

TEST_F(AICharacterTest, GatedConditionWaitsForCompletionWithoutAskingItsCandidate)
{
    auto idle = Recording("Idle", &rec);
    // With the flag true, Next would qualify at once if it were asked, so staying in state 0 for
    // five frames shows that the gate holds it back.
    auto brain = MakeBrain({{idle, {{1, true}}, nullptr}, {Recording("Next", &rec, true), {}, nullptr}});
    TestCharacter* enemy = MakeEnemy(brain);
    Step(5);
    EXPECT_EQ(enemy->ActiveStateId(), 0);
    EXPECT_EQ(Clone<RecordingState>(*enemy, 1).asks, 0);

    // Completion opens the gate on the next rule check.
    Clone<RecordingState>(*enemy, 0).completeOnTick = true;
    Step(1);
    EXPECT_EQ(enemy->ActiveStateId(), 1);
    // One ask in total: Idle's tick completes it, and the rule check in that same frame asks Next
    // and switches.
    EXPECT_EQ(Clone<RecordingState>(*enemy, 1).asks, 1);
}

TEST_F(AICharacterTest, ConditionOnTheActiveStateReentersItAndReappliesItsNavigation)
{
    auto fast = MakeProperties("Fast", 4.0f);
    auto brain = MakeBrain({{Recording("Loop", &rec, true), {{0, false}}, fast}});
    TestCharacter* enemy = MakeEnemy(brain);
    Step(1);
    EXPECT_FLOAT_EQ(enemy->Agent->speed, 4.0f);
    enemy->Agent->speed = 0.5f; // anything else changing it is undone on re-entry
    // The first frame already entered, ticked and re-entered Loop, so its events are dropped to
    // leave one full cycle in the log.
    rec.Clear();
    Step(1);
    EXPECT_EQ(rec.events,
              (std::vector<std::string>{"- Loop:tick", "- Loop:ask", "- Loop:exit", "Loop:enter"}));
    // Exactly one dash: it does not pile up over repeated entries.
    EXPECT_EQ(enemy->ActiveState()->name, "- Loop");
    EXPECT_FLOAT_EQ(enemy->Agent->speed, 4.0f);
}

TEST_F(AICharacterTest, StateWithoutNavigationUsesTheBrainDefault)
{
    // B answers false at first so that A stays active for a frame and its 0.25 can be seen on the
    // agent before the switch.
    auto brain = MakeBrain({{Recording("A", &rec), {{1, false}}, MakeProperties("Slow", 0.25f)},
                            {Recording("B", &rec, false), {}, nullptr}});
    TestCharacter* enemy = MakeEnemy(brain);
    Step(1);
    EXPECT_FLOAT_EQ(enemy->Agent->speed, 0.25f);
    Clone<RecordingState>(*enemy, 1).answer = true;
    Step(1);
    EXPECT_EQ(enemy->ActiveStateId(), 1);
    EXPECT_FLOAT_EQ(enemy->Agent->speed, 1.0f);
}

TEST_F(AICharacterTest, NoTickWhenDeadOrDrivenByAnUpdateManager)
{
    auto brain = MakeBrain({{Recording("A", &rec), {{0, false}}, nullptr}});
    TestCharacter* dead = MakeEnemy(brain);
    TestCharacter* managed = MakeEnemy(brain);
    // Only the frame-driven tick is switched off. Start-up still has to run, since the clone is
    // read below.
    managed->updateType = game::AICharacter::UpdateType::UpdateManager;
    Step(1);
    dead->SetCurrHp(0.0f);
    const int ticked = Clone<RecordingState>(*dead, 0).ticks;
    rec.Clear();
    Step(3);
    // Both characters log to the same rec, so an empty log covers ticks, asks and transitions of
    // the two together.
    EXPECT_TRUE(rec.events.empty());
    EXPECT_EQ(Clone<RecordingState>(*dead, 0).ticks, ticked);
    EXPECT_EQ(Clone<RecordingState>(*managed, 0).ticks, 0);
    // Whoever drives the managed one calls its tick.
    managed->UpdateTick();
    EXPECT_EQ(Clone<RecordingState>(*managed, 0).ticks, 1);
}

TEST_F(AICharacterTest, EveryCharacterClonesTheSharedStates)
{
    auto shared = Recording("Shared", &rec);
    auto brain = MakeBrain({{shared, {}, nullptr}});
    TestCharacter* a = MakeEnemy(brain);
    TestCharacter* b = MakeEnemy(brain);
    Step(1);
    a->UpdateTick();
    a->UpdateTick();
    EXPECT_NE(&Clone<RecordingState>(*a, 0), &Clone<RecordingState>(*b, 0));
    // One tick from the frame plus two direct calls make 3, while b has only the frame's tick.
    EXPECT_EQ(Clone<RecordingState>(*a, 0).ticks, 3);
    EXPECT_EQ(Clone<RecordingState>(*b, 0).ticks, 1);
    EXPECT_EQ(shared->ticks, 0);
    // The active dash goes on the clone's name, so the shared state keeps its own even while its
    // clones are active.
    EXPECT_EQ(shared->name, "Shared");
    EXPECT_EQ(Clone<RecordingState>(*a, 0).Character(), a);
}

TEST_F(AICharacterTest, RotationTurnsAboutTheVerticalOnly)
{
    auto brain = MakeBrain({{Recording("A", &rec), {}, nullptr}});
    TestCharacter* enemy = MakeEnemy(brain);
    enemy->rotateSpeed = 1000.0f; // t clamps to 1: the facing becomes d at once
    Step(1);
    const platform::Vector3 before = enemy->transform().forward();
    enemy->RotateToPoint(platform::Vector3(0.0f, 5.0f, 0.0f)); // straight above
    EXPECT_NEAR(platform::Distance(enemy->transform().forward(), before), 0.0f, 1e-5f);
    // The height difference is dropped before turning: (3, -2, 0) flattens to (3, 0, 0), so the
    // facing becomes (1, 0, 0).
    enemy->RotateToPoint(platform::Vector3(3.0f, -2.0f, 0.0f));
    const platform::Vector3 f = enemy->transform().forward();
    EXPECT_NEAR(f.x, 1.0f, 1e-4f);
    EXPECT_NEAR(f.y, 0.0f, 1e-5f);
}

TEST_F(AICharacterTest, DeathDropsLootOneAtATimeAndUnregisters)
{
    platform::Template coin{"Coin", [](platform::GameObject&) {}};
    platform::Template gem{"Gem", [](platform::GameObject&) {}};
    auto brain = MakeBrain({{Recording("A", &rec), {}, nullptr}});
    TestCharacter* enemy = MakeEnemy(brain);
    game::PickupSlot coins;
    coins.pickup = &coin;
    coins.countMin = 2;
    coins.countMax = 4;
    // A range of 0 to 0 must drop nothing, even as a second slot next to one that does drop.
    game::PickupSlot none;
    none.pickup = &gem;
    none.countMin = 0;
    none.countMax = 0;
    enemy->loot.pickups = {coins, none};
    Step(1);
    ASSERT_EQ(enemies.Enemies().size(), 1u);

    platform::ObjectPool& pool = platform::ObjectPool::Get();
    enemy->SetCurrHp(0.0f);
    enemy->Death();
    EXPECT_TRUE(enemies.Enemies().empty());
    EXPECT_FALSE(enemy->Agent->enabled());
    EXPECT_EQ(pool.InUseCount(coin), 1); // the first one drops in the frame of the death

    // Then one every 0.05-0.1 s: never two in one 1/60 s frame.
    int last = 1;
    // Sixty frames are one second. At most three coins follow the first, at up to 0.1 s each, so
    // all are out after about 0.3 s and the final count is settled.
    for (int frame = 0; frame < 60; ++frame) {
        Step(1);
        const int now = pool.InUseCount(coin);
        EXPECT_LE(now - last, 1);
        last = now;
    }
    EXPECT_GE(last, 2);
    EXPECT_LE(last, 4);
    EXPECT_EQ(pool.InUseCount(gem), 0);
}

TEST_F(AICharacterTest, DropCountsCoverTheWholeRange)
{
    platform::Template coin{"Coin", [](platform::GameObject&) {}};
    auto brain = MakeBrain({{Recording("A", &rec), {}, nullptr}});
    platform::ObjectPool& pool = platform::ObjectPool::Get();
    // Indexed directly by the number dropped, so 4 is the highest valid index; the two ASSERTs
    // stop the test before a count outside 2 to 4 is used as one.
    bool seen[5] = {};
    for (int i = 0; i < 12; ++i) {
        TestCharacter* enemy = MakeEnemy(brain);
        game::PickupSlot slot;
        slot.pickup = &coin;
        slot.countMin = 2;
        slot.countMax = 4;
        enemy->loot.pickups = {slot};
        Step(1);
        // Coins of earlier enemies are still in use, so each enemy's drop is measured as a
        // difference.
        const int before = pool.InUseCount(coin);
        enemy->SetCurrHp(0.0f);
        enemy->Death();
        // Forty frames are about 0.67 s, longer than the roughly 0.3 s that four coins can take. A
        // shorter wait could cut a drop short and count too few.
        Step(40);
        const int dropped = pool.InUseCount(coin) - before;
        ASSERT_GE(dropped, 2);
        ASSERT_LE(dropped, 4);
        seen[dropped] = true;
    }
    EXPECT_TRUE(seen[2] && seen[3] && seen[4]);
}
