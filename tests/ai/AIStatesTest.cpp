/*
 * Checks the concrete states: when each rule holds, when each completes, and what leaving it
 * resets. A state under test is either the brain's default, so that the first frame enters and
 * ticks it, or an extra entry that no condition leads to, so that its rule can be asked directly
 * on the clone. The player is the global g_player with g_hasPlayer, which tests set before
 * stepping or asking. Most timings use quarter-second frames, so durations turn into exact tick
 * counts. Enemies start off any navigation mesh, which states that move treat as having arrived.
 */
#include "ai/AIStates.h"

#include "AiTestSupport.h"

using namespace aitest;

namespace {

constexpr float kQuarter = 0.25f; // frame step that sums exactly in floats

} // namespace

class AIStatesTest : public AiFixture {
protected:
    /// An enemy at the origin whose brain is `state` alone (plus `more`), `state` the default.
    template <class S>
    TestCharacter* EnemyWith(std::shared_ptr<S> state, std::vector<StateEntry> more = {},
                             std::vector<std::pair<int, bool>> conditions = {})
    {
        // The conditions belong to the default state at index 0. The entries in more follow in
        // order, so the first of them is state 1 in Clone and in condition pairs.
        std::vector<StateEntry> entries{{state, conditions, nullptr}};
        for (StateEntry& s : more)
            entries.push_back(std::move(s));
        return MakeEnemy(MakeBrain(std::move(entries)));
    }
    /// Frames of kQuarter until `done` holds (the first frame runs the start-up and the first tick).
    template <class F> int FramesUntil(TestCharacter*, F done)
    {
        // Gives up after 20 frames, which is 5 s of game time, and returns -1, a value that no
        // expected tick count matches. Stepping before asking means done first runs after
        // start-up.
        for (int frame = 1; frame <= 20; ++frame) {
            Step(1, kQuarter);
            if (done())
                return frame;
        }
        return -1;
    }
};

TEST_F(AIStatesTest, WaitCompletesOnTheTickItsStepsReachTheDraw)
{
    struct Case {
        const char* name;
        platform::Vector2 range;
        int ticksToComplete;
    };
    // Equal ends pin the random draw. One second takes 1.0 / 0.25 = 4 ticks, and a zero wait still
    // takes 1, because completion is only reached in a tick.
    const Case cases[] = {{"one second", {1.0f, 1.0f}, 4}, {"no wait", {0.0f, 0.0f}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto wait = std::make_shared<game::StateWait>();
        wait->waitDuration = c.range;
        TestCharacter* enemy = EnemyWith(wait);
        EXPECT_EQ(FramesUntil(enemy, [&] { return Clone<game::StateWait>(*enemy, 0).IsComplete(); }),
                  c.ticksToComplete);
    }
}

TEST_F(AIStatesTest, WaitDrawsWithinItsRangePerCharacter)
{
    auto wait = std::make_shared<game::StateWait>();
    wait->waitDuration = {0.5f, 1.5f};
    // Both enemies share one StateWait, so different timers can only come from each clone making
    // its own draw.
    TestCharacter* a = EnemyWith(wait);
    TestCharacter* b = EnemyWith(wait);
    Step(1);
    const float ta = Clone<game::StateWait>(*a, 0).WaitTimer();
    const float tb = Clone<game::StateWait>(*b, 0).WaitTimer();
    EXPECT_GE(ta, 0.5f);
    EXPECT_LE(ta, 1.5f);
    EXPECT_NE(ta, tb);
}

TEST_F(AIStatesTest, AttackRuleNeedsALivePlayerStrictlyInRange)
{
    auto attack = std::make_shared<game::StateAttack>();
    attack->attackRange = 2.0f;
    // The attack state sits at index 1 with no condition pointing to it, so the character stays in
    // the wait and only the calls below ask the rule.
    TestCharacter* enemy = EnemyWith(std::make_shared<game::StateWait>(), {{attack, {}, nullptr}});
    Step(1);
    auto& clone = Clone<game::StateAttack>(*enemy, 1);
    struct Case {
        const char* name;
        platform::Vector3 player;
        bool dead;
        bool present;
        bool holds;
    };
    // At (1.5, 1.5, 0) the distance is the square root of 4.5, about 2.12, which is beyond 2
    // although the horizontal part of 1.5 is within it. The last two rows keep the player well in
    // range, so only death or absence can make the rule fail.
    const Case cases[] = {
        {"inside", {1.99f, 0.0f, 0.0f}, false, true, true},
        {"exactly at range", {2.0f, 0.0f, 0.0f}, false, true, false},
        {"straight-line distance counts height", {1.5f, 1.5f, 0.0f}, false, true, false},
        {"dead player", {0.5f, 0.0f, 0.0f}, true, true, false},
        {"no player", {0.5f, 0.0f, 0.0f}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No frame passes between the cases, so the rule has to read the player's position, death
        // and presence at the moment it is asked.
        g_player.position = c.player;
        g_player.isDead = c.dead;
        g_hasPlayer = c.present;
        EXPECT_EQ(clone.ChekRules(), c.holds);
    }
}

TEST_F(AIStatesTest, AttackRunsItsDurationThenStaysCompleteUntilLeft)
{
    struct Case {
        const char* name;
        float duration;
        int ticksToComplete;
    };
    const Case cases[] = {{"zero duration", 0.0f, 1}, {"half a second", 0.5f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case ends by logging StopAttack, which would otherwise lead this case's
        // log.
        rec.Clear();
        auto attack = std::make_shared<game::StateAttack>();
        attack->attackDuration = c.duration;
        g_player.position = {0.0f, 0.0f, 3.0f};
        TestCharacter* enemy = EnemyWith(attack);
        EXPECT_EQ(FramesUntil(enemy, [&] { return Clone<game::StateAttack>(*enemy, 0).IsComplete(); }),
                  c.ticksToComplete);
        // A single Attack and no StopAttack: completing does not end the attack by itself, only
        // leaving the state does.
        EXPECT_EQ(rec.events, (std::vector<std::string>{"Attack"}));
        auto& clone = Clone<game::StateAttack>(*enemy, 0);
        // Two further ticks past the duration must not clear the completion, since a gated
        // condition may only get its turn later.
        Step(2, kQuarter);
        EXPECT_TRUE(clone.IsComplete());
        clone.ExitState();
        EXPECT_FALSE(clone.IsComplete());
        EXPECT_EQ(rec.events.back(), "StopAttack");
    }
}

TEST_F(AIStatesTest, AttackTurnsTowardThePlayer)
{
    auto attack = std::make_shared<game::StateAttack>();
    // Outlasts the 30 frames stepped below, so the enemy is still attacking, and so still turning,
    // when its facing is read.
    attack->attackDuration = 5.0f;
    g_player.position = {4.0f, 0.0f, 0.0f};
    TestCharacter* enemy = EnemyWith(attack);
    enemy->rotateSpeed = 2.0f;
    Step(30);
    EXPECT_GT(enemy->transform().forward().x, 0.99f);
}

TEST_F(AIStatesTest, ChaseHoldTargetCountsOnlyTheTicksItIsAsked)
{
    // Idle asks Hold each tick; Hold, once complete, hands back to Idle (which always holds).
    auto hold = std::make_shared<game::StateChaseHoldTarget>();
    // At 0.25 s a frame, 1.0 s to hold is four asks and 0.5 s of chase is two ticks.
    hold->timeToChase = 1.0f;
    hold->chaseTime = 0.5f;
    auto idle = Recording("Idle", nullptr, true);
    TestCharacter* enemy =
        MakeEnemy(MakeBrain({{idle, {{1, false}}, nullptr}, {hold, {{0, true}}, nullptr}}));
    // Hold is entered by the ask on frame 4 and first ticked on frame 5. Its second tick, on frame
    // 6, completes it, and the gated condition returns to Idle in that same frame. Idle asks again
    // from frame 7, so the fourth new ask enters Hold on frame 10.
    std::vector<int> states;
    for (int frame = 0; frame < 13; ++frame) {
        Step(1, kQuarter);
        states.push_back(enemy->ActiveStateId());
    }
    // Four asks of 0.25 s to hold (the first in the start-up frame), two ticks of 0.25 s inside, then a
    // full second of asks again after the exit re-armed it.
    EXPECT_EQ(states, (std::vector<int>{0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0}));
}

TEST_F(AIStatesTest, MoveForwardDelayAccumulatesAcrossAsksAndNeverResets)
{
    auto fwd = std::make_shared<game::StateMoveFwd>();
    fwd->moveDelay = 0.5f;
    auto instant = std::make_shared<game::StateMoveFwd>();
    instant->moveDelay = 0.0f;
    TestCharacter* enemy =
        EnemyWith(std::make_shared<game::StateWait>(), {{fwd, {}, nullptr}, {instant, {}, nullptr}});
    // Besides running start-up, this leaves the frame time at 0.25 s, which is what each direct
    // ask below adds. The first ask of the delayed state reaches 0.25 and fails; the second
    // reaches 0.5 and holds.
    Step(1, kQuarter);
    auto& delayed = Clone<game::StateMoveFwd>(*enemy, 1);
    auto& now = Clone<game::StateMoveFwd>(*enemy, 2);
    EXPECT_TRUE(now.ChekRules());
    EXPECT_FALSE(delayed.ChekRules());
    EXPECT_TRUE(delayed.ChekRules());
    // Leaving does not clear the accumulated delay, so the next ask holds at once. This is unlike
    // the chase state above, which starts its count again on exit.
    delayed.ExitState();
    EXPECT_TRUE(delayed.ChekRules());
}

TEST_F(AIStatesTest, PatrolVisitsPointsInItsOrder)
{
    platform::Transform* points[3];
    for (int i = 0; i < 3; ++i) {
        points[i] = &platform::GameObject::Create("Point")->transform();
        points[i]->SetPosition({5.0f * static_cast<float>(i), 0.0f, 0.0f});
    }
    struct Case {
        const char* name;
        game::StatePatrol::PatrolType type;
        int pointCount;
        std::vector<int> visits;
    };
    // Ping-pong turns round at the ends without repeating them: from 0 it goes 1, 2, then back 1,
    // 0, and out again to 1. Loop wraps from 2 to 0, and a single point wraps onto itself.
    const Case cases[] = {
        {"ping-pong", game::StatePatrol::PatrolType::PingPong, 3, {1, 2, 1, 0, 1}},
        {"loop", game::StatePatrol::PatrolType::Loop, 3, {1, 2, 0, 1}},
        {"one point", game::StatePatrol::PatrolType::Loop, 1, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto patrol = std::make_shared<game::StatePatrol>();
        patrol->patrolType = c.type;
        // Equal to one frame, so each step ends exactly one rest and gives one entry in visits.
        patrol->restTime = kQuarter;
        patrol->_currPatrolPoints.assign(points, points + c.pointCount);
        // It stands at point 0 (the nearest, where it starts) off any mesh, so it has always arrived and
        // each tick of 0.25 s ends a rest.
        TestCharacter* enemy = EnemyWith(patrol);
        std::vector<int> visits;
        for (size_t i = 0; i < c.visits.size(); ++i) {
            Step(1, kQuarter);
            visits.push_back(Clone<game::StatePatrol>(*enemy, 0).CurrPointId());
        }
        EXPECT_EQ(visits, c.visits);
    }
}

TEST_F(AIStatesTest, PatrolStartsAtTheNearestPointWithTiesToTheEarlier)
{
    platform::Transform* a = &platform::GameObject::Create("A")->transform();
    platform::Transform* b = &platform::GameObject::Create("B")->transform();
    platform::Transform* c = &platform::GameObject::Create("C")->transform();
    // From the origin the distances are 9, 3 and 3. B and C tie, and B wins as the earlier in the
    // list, which gives index 1. A is first but farthest, so list order alone would give 0.
    a->SetPosition({-9.0f, 0.0f, 0.0f});
    b->SetPosition({3.0f, 0.0f, 0.0f});
    c->SetPosition({-3.0f, 0.0f, 0.0f});
    auto patrol = std::make_shared<game::StatePatrol>();
    patrol->_currPatrolPoints = {a, b, c};
    TestCharacter* enemy = EnemyWith(patrol);
    Step(1);
    EXPECT_EQ(Clone<game::StatePatrol>(*enemy, 0).CurrPointId(), 1);
}

TEST_F(AIStatesTest, MoveToTargetHeadsForThePlayerAndCompletesOnArrival)
{
    auto move = std::make_shared<game::PlayerStateMoveToTarget>();
    // The same spot the enemy stands on, so arrival needs no movement.
    g_player.position = {0.0f, 0.0f, 0.0f};
    TestCharacter* enemy = EnemyWith(move);
    Step(2);
    // Off any mesh the agent has no path: standing on the player's spot counts as arrived.
    EXPECT_TRUE(Clone<game::PlayerStateMoveToTarget>(*enemy, 0).IsComplete());
    // Called on the clone directly, without a transition, to show that exit itself clears the
    // completion.
    Clone<game::PlayerStateMoveToTarget>(*enemy, 0).ExitState();
    EXPECT_FALSE(Clone<game::PlayerStateMoveToTarget>(*enemy, 0).IsComplete());
}

TEST_F(AIStatesTest, CheckPointRuleHoldsOnlyAfterATriggerAndEntryConsumesIt)
{
    auto point = std::make_shared<game::StateChekPoint>();
    TestCharacter* enemy = EnemyWith(std::make_shared<game::StateWait>(), {{point, {}, nullptr}});
    Step(1);
    auto& clone = Clone<game::StateChekPoint>(*enemy, 1);
    EXPECT_FALSE(clone.ChekRules());
    clone.SetTriggered({1.0f, 0.0f, 1.0f});
    EXPECT_TRUE(clone.ChekRules());
    // Enters the state without going through its rule. The entry uses up the trigger, so the rule
    // fails until SetTriggered is called again.
    enemy->SetState(1);
    EXPECT_FALSE(clone.ChekRules());
    enemy->OnGetDamageEvent.Raise(); // subscribed, harmless
}

TEST_F(AIStatesTest, PlayerAttackStopsTheAgentAndRestartsItOnExit)
{
    auto attack = std::make_shared<game::PlayerStateAttack>();
    attack->attackDuration = 0.25f;
    TestCharacter* enemy = EnemyWith(attack);
    Step(1, kQuarter);
    // The agent is already stopped after the start-up frame, because entering the state and its
    // first tick both happen there.
    EXPECT_TRUE(enemy->Agent->isStopped);
    Step(1, kQuarter);
    auto& clone = Clone<game::PlayerStateAttack>(*enemy, 0);
    EXPECT_TRUE(clone.IsComplete());
    clone.ExitState();
    EXPECT_FALSE(enemy->Agent->isStopped);
    // The second frame adds no second Attack, and StopAttack comes only from the exit.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"Attack", "StopAttack"}));
    EXPECT_FALSE(clone.ChekRules());
}

TEST_F(AIStatesTest, StepRoundRuleHoldsOnlyAfterAStalemateWithThePlayerInReach)
{
    // A quarter-second frame; the stalemate is 2 s (8 frames). The rule is asked every frame.
    struct Case {
        const char* name;
        platform::Vector3 player;
        int hitOnFrame; ///< the enemy loses a hit point on this frame (0: never)
        int holdsFrom;  ///< first frame the rule holds (0: never within 20 frames)
    };
    // The count runs from start-up, and frame 1 is asked before any further time passes, so 2.0 s
    // is reached after eight more steps, on frame 9. A hit on frame 4 restarts it there, and 4 + 8
    // gives 12. At 3.0 the player is beyond the reach of 2.5, so the rule never holds.
    const Case cases[] = {
        {"unhurt with the player in reach", {1.5f, 0.0f, 0.0f}, 0, 9},
        {"a hit starts the count again", {1.5f, 0.0f, 0.0f}, 4, 12},
        {"the player out of reach", {3.0f, 0.0f, 0.0f}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto step = std::make_shared<game::StateStepRound>();
        step->reach = 2.5f;
        step->stallSeconds = 2.0f;
        g_player.position = c.player;
        TestCharacter* enemy = EnemyWith(std::make_shared<game::StateWait>(), {{step, {}, nullptr}});
        // Set before start-up so that losing one hit point leaves the enemy alive at 9.
        enemy->maxHp = 10.0f;
        Step(1, kQuarter);
        auto& clone = Clone<game::StateStepRound>(*enemy, 1);
        int holdsFrom = 0;
        // Within a frame the hit comes first, then the ask, then the step. Changing that order
        // would shift the expected frame numbers.
        for (int frame = 1; frame <= 20 && holdsFrom == 0; ++frame) {
            if (frame == c.hitOnFrame)
                enemy->SetCurrHp(enemy->CurrHp() - 1.0f);
            if (clone.ChekRules())
                holdsFrom = frame;
            Step(1, kQuarter);
        }
        EXPECT_EQ(holdsFrom, c.holdsFrom);
    }
}

TEST_F(AIStatesTest, StepRoundGoesAcrossTheLineTowardTheMiddleOfTheRoad)
{
    struct Case {
        const char* name;
        platform::Vector3 enemy;
        platform::Vector3 player;
        platform::Vector3 target;
    };
    // The target is the player's position moved 2.8 at right angles to the line between the two,
    // to the side that ends nearer x = 0. From x = 2 the choices are -0.8 and 4.8, so -0.8 wins.
    // Across the road they are z = 2.2 and 7.8 with the same x, and the tie goes to 2.2.
    const Case cases[] = {
        // Head on along the road, right of the middle: the step goes left.
        {"right of the middle", {2.0f, 0.0f, 10.0f}, {2.0f, 0.0f, 8.5f}, {-0.8f, 0.0f, 8.5f}},
        {"left of the middle", {-2.0f, 0.0f, 10.0f}, {-2.0f, 0.0f, 8.5f}, {0.8f, 0.0f, 8.5f}},
        // Side by side across the road: either way along it is as near the middle; the tie goes back.
        {"across the road", {1.0f, 0.0f, 5.0f}, {2.5f, 0.0f, 5.0f}, {2.5f, 0.0f, 2.2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto step = std::make_shared<game::StateStepRound>();
        step->stepDistance = 2.8f;
        g_player.position = c.player;
        // The step is the default state, so the first frame enters it and fixes the target from
        // these positions.
        TestCharacter* enemy = MakeEnemy(MakeBrain({{step, {}, nullptr}}), c.enemy);
        Step(1, kQuarter);
        const platform::Vector3 target = Clone<game::StateStepRound>(*enemy, 0).StepTarget();
        EXPECT_NEAR(target.x, c.target.x, 1e-4f);
        EXPECT_NEAR(target.z, c.target.z, 1e-4f);
    }
}

TEST_F(AIStatesTest, StepRoundCompletesOnArrivalAndRearmsItsCountOnExit)
{
    auto step = std::make_shared<game::StateStepRound>();
    step->reach = 5.0f;
    step->stallSeconds = 1.0f;
    // Far longer than the single frame allowed below, so completing there can only come from
    // arrival.
    step->stepSeconds = 10.0f;
    g_player.position = {0.0f, 0.0f, 2.0f};
    TestCharacter* enemy = MakeEnemy(MakeBrain({{step, {}, nullptr}}), {0.0f, 0.0f, 4.0f});
    // Off any mesh the agent has no path: it counts as arrived, so the step ends on its first tick.
    EXPECT_EQ(FramesUntil(enemy, [&] { return Clone<game::StateStepRound>(*enemy, 0).IsComplete(); }), 1);
    auto& clone = Clone<game::StateStepRound>(*enemy, 0);
    EXPECT_FALSE(clone.ChekRules());
    // Half a second passes before the exit on purpose. If leaving did not restart the count, these
    // 0.5 s plus the next 0.75 s would exceed the 1 s stall, and the rule would already hold at
    // the first check after it.
    Step(2, kQuarter);
    clone.ExitState();
    // Leaving starts a fresh stalemate count: a full stallSeconds must pass again.
    Step(3, kQuarter);
    EXPECT_FALSE(clone.ChekRules());
    // The fourth frame since the exit brings the new count to 4 * 0.25 = 1.0 s; reaching
    // stallSeconds exactly is enough.
    Step(1, kQuarter);
    EXPECT_TRUE(clone.ChekRules());
}
