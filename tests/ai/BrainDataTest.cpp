/*
 * Checks brain data from three sides: the shipped file must load and hold distances that let its
 * enemies fight, malformed text must be refused with an error that points at the faulty field, and
 * the list of state types must agree with the classes it creates. The first test loads through the
 * library's own file loader and reads the finished brains. The second feeds text through a
 * DataReader into a library and then searches the reader's error. The third needs no brain data,
 * and no test here runs an enemy or a frame.
 */
#include "ai/AIBrains.h"
#include "ai/AIStates.h"
#include "platform/data/DataReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <typeinfo>

// A state's index in the brain's list is the id its conditions refer to, so the checks pin
// positions as well as classes: 1 walks, 2 attacks and, for the boss alone, 3 steps round.
// Reordering the states in the data breaks this test even if every condition is renumbered to
// match.
TEST(BrainData, ShippedBrainsWaitWalkUpAndStrike)
{
    // One library serves both names, so the two brains come from a single load.
    game::BrainLibrary library;
    std::string error;
    ASSERT_TRUE(library.LoadFile(error)) << error;
    for (const char* name : {"Toilet", "Boss"}) {
        SCOPED_TRACE(name);
        auto brain = library.FindBrain(name);
        ASSERT_NE(brain, nullptr);
        const auto& t = brain->Transitions();
        const bool boss = std::string(name) == "Boss";
        ASSERT_EQ(t.size(), boss ? 4u : 3u);
        // The wait state is looked up through the default id and not a fixed index. The pointer
        // form of dynamic_cast gives null for another class, which the expectation turns into a
        // failure.
        EXPECT_NE(dynamic_cast<const game::StateWait*>(&t[brain->DefaultStateId()].GetState()), nullptr);
        EXPECT_NE(dynamic_cast<const game::PlayerStateMoveToTarget*>(&t[1].GetState()), nullptr);
        const auto* attack = dynamic_cast<const game::StateAttack*>(&t[2].GetState());
        ASSERT_NE(attack, nullptr);
        // The attack must reach past where the walk stops, or the enemy would stand and never strike.
        const game::AgentProperties* walk = t[1].GetAgentProperties();
        // A state without navigation settings of its own walks with the brain's defaults, so the
        // stopping distance has to be resolved the same way here.
        const float stop = (walk ? *walk : brain->DefaultAgentProperties()).StoppingDistance();
        EXPECT_GT(attack->attackRange, stop);
        // The checked at() throws on an empty condition list, so an attack with no way onward
        // fails the test instead of reading past the end.
        EXPECT_EQ(t[2].Transitions().at(0).StateId(), 1); // and it keeps at it
        // The strike that the attack raises lands as far as the range that starts it.
        EXPECT_GE(brain->strike.Reach(), attack->attackRange);
        if (!boss)
            continue;
        // The boss, while closing in, first asks whether the fight has stalled with the player in its reach.
        const auto* step = dynamic_cast<const game::StateStepRound*>(&t[3].GetState());
        // Fatal on null, because the next line reads through the pointer.
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->reach, attack->attackRange);
        ASSERT_EQ(t[1].Transitions().size(), 2u);
        EXPECT_EQ(t[1].Transitions()[0].StateId(), 3);
        EXPECT_FALSE(t[1].Transitions()[0].HasExit());
        // Stepping round leads back to the walk, which closes the loop between states 1 and 3.
        EXPECT_EQ(t[3].Transitions().at(0).StateId(), 1);
    }
}

// The first four cases also lack a strike, yet each expects its own fault in the error, so the
// missing strike must not hide them. A new case has to keep the rest of its text valid, or give a
// fault that is reported ahead of the others.
TEST(BrainData, BadBrainsNameTheField)
{
    // The pointer is matched as part of the error text, so it may carry some of the message too,
    // as the attack range case does to pin the computed limit.
    struct Case {
        const char* name;
        const char* text;
        const char* pointer;
    };
    const Case cases[] = {
        {"unknown state class",
         R"({"AgentProperties": [{"name": "A", "speed": 1, "angularSpeed": 1, "stoppingDistance": 1}],
             "AIBrains": [{"name": "B", "defaultAgentProperties": "A", "defaultStateId": 0,
                           "transitions": [{"state": {"type": "StateDance"}, "transitions": []}]}]})",
         "/AIBrains/0/transitions/0/state/type"},
        {"condition past the states",
         R"({"AgentProperties": [{"name": "A", "speed": 1, "angularSpeed": 1, "stoppingDistance": 1}],
             "AIBrains": [{"name": "B", "defaultAgentProperties": "A", "defaultStateId": 0,
                           "transitions": [{"state": {"type": "StateWait", "waitDuration": [1, 2]},
                                            "transitions": [{"stateId": 3, "hasExit": true}]}]}]})",
         "/AIBrains/0/transitions/0/transitions/0/stateId"},
        {"unknown navigation settings",
         R"({"AgentProperties": [{"name": "A", "speed": 1, "angularSpeed": 1, "stoppingDistance": 1}],
             "AIBrains": [{"name": "B", "defaultAgentProperties": "Z", "defaultStateId": 0,
                           "transitions": [{"state": {"type": "StateDie"}, "transitions": []}]}]})",
         "/AIBrains/0/defaultAgentProperties"},
        {"wait range reversed",
         R"({"AgentProperties": [{"name": "A", "speed": 1, "angularSpeed": 1, "stoppingDistance": 1}],
             "AIBrains": [{"name": "B", "defaultAgentProperties": "A", "defaultStateId": 0,
                           "transitions": [{"state": {"type": "StateWait", "waitDuration": [2, 1]},
                                            "transitions": []}]}]})",
         "/AIBrains/0/transitions/0/state/waitDuration"},
        {"no strike",
         R"({"AgentProperties": [{"name": "A", "speed": 1, "angularSpeed": 1, "stoppingDistance": 1}],
             "AIBrains": [{"name": "B", "defaultAgentProperties": "A", "defaultStateId": 0,
                           "transitions": [{"state": {"type": "StateDie"}, "transitions": []}]}]})",
         "/AIBrains/0/strike"},
        {"strike short of the attack range", // 0.25 + 1.3 + 0.35 = 1.9 m
         R"({"AgentProperties": [{"name": "A", "speed": 1, "angularSpeed": 1, "stoppingDistance": 1}],
             "AIBrains": [{"name": "B", "defaultAgentProperties": "A", "defaultStateId": 0,
                           "strike": {"origin": [0, 0.7, 0.25], "radius": 0.35, "length": 1.3},
                           "transitions": [{"state": {"type": "StateWait", "waitDuration": [1, 2]},
                                            "transitions": [{"stateId": 1, "hasExit": true}]},
                                           {"state": {"type": "StateAttack", "attackRange": 2.5,
                                                      "attackDuration": 1}, "transitions": []}]}]})",
         "/AIBrains/0/transitions/1/state/attackRange: expected at most 1.9"},
        {"strike origin of two numbers",
         R"({"AgentProperties": [{"name": "A", "speed": 1, "angularSpeed": 1, "stoppingDistance": 1}],
             "AIBrains": [{"name": "B", "defaultAgentProperties": "A", "defaultStateId": 0,
                           "strike": {"origin": [0, 0.7], "radius": 0.35, "length": 1.3},
                           "transitions": [{"state": {"type": "StateDie"}, "transitions": []}]}]})",
         "/AIBrains/0/strike/origin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto reader = platform::DataReader::FromText(c.text, "assets/data/brains.json");
        // A fresh library for each case keeps anything left by one failed load out of the next.
        game::BrainLibrary library;
        EXPECT_FALSE(library.Load(reader));
        EXPECT_NE(reader.Error().find(c.pointer), std::string::npos) << reader.Error();
    }
}

// The list of state types is the one place a class gets its data name: making a state by a listed name gives
// that class, and the state answers the same name.
TEST(BrainData, EveryListedStateTypeIsMadeAndNamedByItsEntry)
{
    // Inserting into the set returns false for a name already there, which is how a duplicate
    // entry shows up.
    std::set<std::string> names;
    for (const game::StateType& t : game::StateTypes()) {
        SCOPED_TRACE(t.name);
        EXPECT_TRUE(names.insert(t.name).second) << "listed twice";
        std::unique_ptr<game::State> state = game::CreateState(t.name);
        ASSERT_NE(state, nullptr);
        // Comparing typeid on the dereferenced state demands the exact class; a dynamic_cast would
        // also accept a class derived from it.
        EXPECT_TRUE(typeid(*state) == *t.type);
        EXPECT_STREQ(state->TypeName(), t.name);
        // The clone is asked as well, since a Clone inherited from a base class would build the
        // base and answer with the wrong name.
        EXPECT_STREQ(state->Clone()->TypeName(), t.name);
    }
    // Adding or removing a state type means changing this count.
    EXPECT_EQ(names.size(), 11u);
    EXPECT_EQ(game::CreateState("StateSleep"), nullptr);
    EXPECT_EQ(game::FindStateType("statewait"), nullptr); // names are case-sensitive
}
