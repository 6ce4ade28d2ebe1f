/*
 * Keeps a map from each event name to one typed channel, mirrored as rows of listener counts.
 * Registering creates the channel through Find on a name's first listener, then refreshes its row.
 * Only Instance brings a bus to life: raising and stopping use the bare pointer, so a late
 * unsubscribe creates nothing.
 */
#include "session/EventManager.h"

#include "platform/core/GameObject.h"

#include <algorithm>

namespace game {

EventManager* EventManager::instance = nullptr;

EventManager* EventManager::Instance()
{
    if (!instance) {
        platform::GameObject* go = platform::GameObject::Create("EventManager");
        go->AddComponent<EventManager>(); // Awake runs now and makes it the instance
    }
    return instance;
}

void EventManager::Raise(std::string_view eventName)
{
    if (instance)
        instance->TriggerEvent(eventName);
}

void EventManager::Awake()
{
    events.clear();
    // A second bus returns before it gets a map, so its other methods find a null map and do
    // nothing.
    if (instance && instance != this) {
        platform::GameObject::Destroy(&gameObject());
        return;
    }
    instance = this;
    gameObject().DontDestroyOnLoad();
    _eventDictionary = std::make_unique<std::map<std::string, Channel, std::less<>>>();
}

void EventManager::OnDestroy()
{
    // A duplicate being destroyed must not unregister the live bus.
    if (instance == this)
        instance = nullptr;
}

platform::EventToken EventManager::StartListening(std::string_view eventName,
                                                  platform::Event<>::Callback listener)
{
    platform::EventToken token;
    // When the name already holds another kind, Find gives null and the token stays
    // default-constructed.
    if (platform::Event<>* ev = Find<>(eventName, true))
        token = ev->Add(std::move(listener));
    RefreshEventsList(eventName);
    return token;
}

void EventManager::StopListening(std::string_view eventName, platform::EventToken token)
{
    if (!instance)
        return;
    if (platform::Event<>* ev = instance->Find<>(eventName, false))
        ev->Remove(token);
    instance->RefreshEventsList(eventName);
}

void EventManager::TriggerEvent(std::string_view eventName, bool clearListeners)
{
    Trigger<>(eventName, clearListeners);
}

int EventManager::ListenerCount(std::string_view eventName) const
{
    if (!_eventDictionary)
        return 0;
    auto it = _eventDictionary->find(eventName);
    // The channel holds its event as void; the stored count function casts it back to the right
    // kind.
    return it == _eventDictionary->end() ? 0 : it->second.count(it->second.event.get());
}

// The inspection list shows the listeners actually present: a listener of the wrong kind, which the bus
// drops, is not counted, and an unknown name never gets a row.
void EventManager::RefreshEventsList(std::string_view key)
{
    if (!_eventDictionary)
        return;
    // A clearing raise passes an empty key, which skips straight to the pruning below.
    if (!key.empty() && _eventDictionary->count(key)) {
        auto row =
            std::find_if(events.begin(), events.end(), [&](const EventInfo& e) { return e.key == key; });
        if (row == events.end()) {
            events.emplace_back(key);
            row = events.end() - 1;
        }
        row->listenersCount = ListenerCount(key);
    }
    std::erase_if(events, [this](const EventInfo& e) { return !_eventDictionary->count(e.key); });
}

} // namespace game
