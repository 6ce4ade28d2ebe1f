/*
 * Exercises the event bus: registering listeners by name, raising with and without a value,
 * removing listeners, and the bus's own lifetime. Listeners append to a local vector, so each test
 * compares the exact sequence of calls. The static Instance() creates the bus when there is none,
 * while the static stop and raise calls leave it absent. The tests also read the bus's events
 * list, where a name has one entry with its listener count.
 */
#include "session/EventManager.h"

#include "support/GameFixture.h"

#include <string>
#include <vector>

using namespace game;

namespace {

class EventManagerTest : public testsupport::GameFixture {};

// Records which callback ran. heard must point at a vector before an On method is called, since
// they write through it unchecked; a listener that is only ever removed can leave it null.
struct Listener {
    std::vector<std::string>* heard = nullptr;
    void OnFirst() { heard->push_back("first"); }
    void OnSecond() { heard->push_back("second"); }
    void OnValue(int v) { heard->push_back("value " + std::to_string(v)); }
};

TEST_F(EventManagerTest, ListenersRunInRegistrationOrderAndStopListeningRemovesOne)
{
    std::vector<std::string> heard;
    Listener a{&heard};
    EventManager* bus = EventManager::Instance();
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->gameObject().name(), "EventManager");
    EXPECT_TRUE(bus->gameObject().IsKeptAcrossLoads());
    // OnSecond is registered before OnFirst on purpose: the expected "second", "first" can then
    // come only from registration order, not from the names or the order of declaration.
    bus->StartListening(EventConstants::START_DIALOGUE, &a, &Listener::OnSecond);
    bus->StartListening(EventConstants::START_DIALOGUE, &a, &Listener::OnFirst);
    platform::EventToken lambda =
        bus->StartListening(EventConstants::START_DIALOGUE, [&heard] { heard.push_back("lambda"); });
    bus->TriggerEvent(EventConstants::START_DIALOGUE);
    EXPECT_EQ(heard, (std::vector<std::string>{"second", "first", "lambda"}));
    ASSERT_EQ(bus->events.size(), 1u);
    EXPECT_EQ(bus->events[0].key, "StartDialogue");
    EXPECT_EQ(bus->events[0].listenersCount, 3);

    heard.clear();
    // Removal matches both object and method, so OnFirst of the same object stays. The lambda has
    // no such pair to match and is removed through the token its registration returned.
    EventManager::StopListening(EventConstants::START_DIALOGUE, &a, &Listener::OnSecond);
    EventManager::StopListening(EventConstants::START_DIALOGUE, lambda);
    EventManager::StopListening("startdialogue", &a, &Listener::OnFirst); // names are case-sensitive
    bus->TriggerEvent(EventConstants::START_DIALOGUE);
    EXPECT_EQ(heard, (std::vector<std::string>{"first"}));
    EXPECT_EQ(bus->events[0].listenersCount, 1);
    // The entry stays when its last listener leaves; a name nobody registered raises nothing.
    EventManager::StopListening(EventConstants::START_DIALOGUE, &a, &Listener::OnFirst);
    EXPECT_EQ(bus->ListenerCount(EventConstants::START_DIALOGUE), 0);
    ASSERT_EQ(bus->events.size(), 1u);
    bus->TriggerEvent("Nobody");
    EXPECT_EQ(bus->events.size(), 1u);
}

TEST_F(EventManagerTest, RaiseWithClearingCallsOnceAndForgetsTheName)
{
    std::vector<std::string> heard;
    Listener a{&heard};
    EventManager* bus = EventManager::Instance();
    bus->StartListening(EventConstants::END_DIALOGUE, &a, &Listener::OnFirst);
    bus->StartListening<int>("Score", &a, &Listener::OnValue);
    bus->TriggerEvent(EventConstants::END_DIALOGUE, true);
    // The name was cleared by the raise before, so this one finds no listener. "Score" behaves
    // alike: 7 is heard and 8 is not.
    bus->TriggerEvent(EventConstants::END_DIALOGUE, true);
    bus->TriggerEvent<int>("Score", 7, true);
    bus->TriggerEvent<int>("Score", 8, true);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "value 7"}));
    EXPECT_TRUE(bus->events.empty());
    // A listener that clears its own name while the raise runs: every listener of that raise still runs.
    heard.clear();
    // Limits the listener to one nested raise. When the inner raise calls it again, it only
    // records itself.
    bool nested = false;
    bus->StartListening("Chain", [bus, &heard, &nested] {
        heard.push_back("clearing");
        if (!nested) {
            nested = true;
            bus->TriggerEvent("Chain", true);
        }
    });
    bus->StartListening("Chain", [&heard] { heard.push_back("after"); });
    // The outer raise records "clearing", the inner one "clearing" and "after" and then clears the
    // name. Control returns to the outer raise, which still records its own "after", giving four
    // entries.
    bus->TriggerEvent("Chain");
    // The nested raise runs both listeners and clears; the outer raise still finishes its own snapshot.
    EXPECT_EQ(heard, (std::vector<std::string>{"clearing", "clearing", "after", "after"}));
    EXPECT_EQ(bus->ListenerCount("Chain"), 0);
}

TEST_F(EventManagerTest, ListenersOfTheWrongKindAreDropped)
{
    std::vector<std::string> heard;
    Listener a{&heard};
    std::vector<std::string> warnings;
    // The capture writes to a vector local to this test, so it is replaced by an empty one before
    // the test ends; otherwise a later warning would write to a destroyed vector.
    engine.logger.SetCapture([&warnings](platform::LogLevel level, std::string_view line) {
        if (level == platform::LogLevel::Warning)
            warnings.emplace_back(line);
    });
    EventManager* bus = EventManager::Instance();
    // This first registration fixes the kind of the name as int. The next two, with no data and
    // with a float, do not match it and are dropped.
    bus->StartListening<int>(EventConstants::TUTORIAL_CAMERA, &a, &Listener::OnValue);
    bus->StartListening(EventConstants::TUTORIAL_CAMERA, &a, &Listener::OnFirst); // no-data on an int name
    bus->StartListening<float>(EventConstants::TUTORIAL_CAMERA,
                               [&heard](float) { heard.push_back("float"); });
    // Each dropped listener is told of once, by name; raising the wrong kind is quiet.
    ASSERT_EQ(warnings.size(), 2u);
    for (const std::string& w : warnings)
        EXPECT_NE(w.find("\"Tutorial_Camera\""), std::string::npos) << w;
    bus->TriggerEvent(EventConstants::TUTORIAL_CAMERA);
    bus->TriggerEvent<float>(EventConstants::TUTORIAL_CAMERA, 1.0f);
    EXPECT_TRUE(heard.empty());
    bus->TriggerEvent<int>(EventConstants::TUTORIAL_CAMERA, 3);
    EXPECT_EQ(heard, (std::vector<std::string>{"value 3"}));
    ASSERT_EQ(bus->events.size(), 1u);
    EXPECT_EQ(bus->events[0].listenersCount, 1); // the dropped listeners are not counted
    EXPECT_EQ(warnings.size(), 2u);
    engine.logger.SetCapture({});
}

TEST_F(EventManagerTest, StopListeningAndRaiseBeforeAnyBusCreateNone)
{
    Listener a;
    // Reads the static pointer directly, because Instance() would create the very bus whose
    // absence is being checked.
    ASSERT_EQ(EventManager::instance, nullptr);
    EventManager::StopListening(EventConstants::START_DIALOGUE, &a, &Listener::OnFirst);
    EventManager::StopListening<int>("Score", &a, &Listener::OnValue);
    EventManager::Raise(GameEvents::ENEMY_KILLED);
    EXPECT_EQ(EventManager::instance, nullptr);
    // A second bus in a scene removes itself; the first stays the bus and outlives a scene load.
    EventManager* first = EventManager::Instance();
    platform::GameObject* another = platform::GameObject::Create("Another");
    // The handle is taken while the object exists. After the step the object is gone, so liveness
    // has to be asked through the handle and not through the pointer.
    const platform::ObjectHandle secondObject = another->handle();
    another->AddComponent<EventManager>();
    EXPECT_EQ(EventManager::instance, first);
    Step();
    EXPECT_FALSE(platform::IsAlive(secondObject));
    // The scene's builder makes no bus, so the one found after the load has to be the object kept
    // from before.
    engine.RegisterScene(0, [] { platform::GameObject::Create("level"); });
    platform::SceneManager::LoadScene(0);
    Step(2);
    EXPECT_EQ(EventManager::Instance(), first);
}

} // namespace
