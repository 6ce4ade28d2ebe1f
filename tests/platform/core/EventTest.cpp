/*
 * Pins down the order in which an event calls its listeners and what happens when the list changes
 * during a raise. Listeners append their name and the raised value to a shared log, and each test
 * compares the whole log. A raise works on the listeners present when it began, so additions and
 * removals made by a listener take effect from the next raise.
 */
#include "platform/core/Event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

struct Listener {
    std::vector<std::string>* log;
    std::string name;
    Event<int>* ev = nullptr;
    void On(int v) { log->push_back(name + std::to_string(v)); }
    void OnAndLeave(int v)
    {
        log->push_back(name + std::to_string(v));
        ev->Remove(this, &Listener::OnAndLeave);
    }
};

TEST(Event, RaisesInSubscriptionOrderAndAddingTwiceCallsTwice)
{
    std::vector<std::string> log;
    Event<int> ev;
    Listener a{&log, "a"}, b{&log, "b"};
    ev.Add(&a, &Listener::On);
    ev.Add(&b, &Listener::On);
    ev.Add(&a, &Listener::On);
    ev.Raise(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "a1"}));
    // Only the earliest of a's two entries goes, which leaves b in front of the later one: the
    // second raise logs b2, then a2.
    ev.Remove(&a, &Listener::On);
    log.clear();
    ev.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"b2", "a2"}));
}

TEST(Event, ListenerRemovingItselfDuringRaise)
{
    std::vector<std::string> log;
    Event<int> ev;
    Listener a{&log, "a", &ev}, b{&log, "b", &ev};
    ev.Add(&a, &Listener::OnAndLeave);
    ev.Add(&b, &Listener::On);
    ev.Raise(1);
    ev.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "b2"}));
}

TEST(Event, SnapshotRulesForRemoveAndAddDuringRaise)
{
    std::vector<std::string> log;
    Event<int> ev;
    // Declared ahead of the first listener, which captures it by reference, and filled in once the
    // second listener exists. It must be set before the first raise.
    EventToken second;
    bool added = false;
    ev.Add([&](int v) {
        log.push_back("first" + std::to_string(v));
        ev.Remove(second); // removed but present when the raise began: still called this time
        if (!added) {
            added = true;
            ev.Add([&](int w) { log.push_back("new" + std::to_string(w)); }); // waits for the next raise
        }
    });
    second = ev.Add([&](int v) { log.push_back("second" + std::to_string(v)); });
    ev.Raise(1);
    ev.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"first1", "second1", "first2", "new2"}));
}

TEST(Event, RemovingAbsentListenerDoesNothingAndSubscriptionEndsWithItsOwner)
{
    std::vector<std::string> log;
    Event<int> ev;
    Listener a{&log, "a"};
    ev.Remove(&a, &Listener::On);
    // This token was never handed out by `ev`, so removing it must change nothing.
    ev.Remove(EventToken{42});
    {
        // Leaving the block destroys the subscription and takes the listener off the event, so the
        // raise with 2 logs nothing. `ev` has to outlive `sub` for that.
        Subscription<int> sub(ev, [&](int v) { log.push_back("sub" + std::to_string(v)); });
        ev.Raise(1);
    }
    ev.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"sub1"}));
    EXPECT_EQ(ev.Count(), 0);
}

} // namespace
