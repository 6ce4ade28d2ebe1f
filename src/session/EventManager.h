#pragma once
// The game's named-event bus: listeners register a callback under a text name; anyone raises the name,
// with no data or with one value. Quest goals count raises; floating messages wait for one. The bus is one
// scene object that creates itself on first use and is kept across scene loads. It owns no game state and
// reaches no other game folder.
//
//   EventManager::Instance()->StartListening(GameEvents::ENEMY_KILLED, this, &Goal::OnEvent);
//   EventManager::Raise(GameEvents::ENEMY_KILLED);              // nothing when no bus exists yet
//   EventManager::Instance()->TriggerEvent("StartDialogue", /*clearListeners*/ true);

#include "session/EventConstants.h"

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Log.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace game {

/// One row of the bus's inspection list: a registered name and its listeners.
struct EventInfo {
    std::string key;
    int listenersCount = 1;
    explicit EventInfo(std::string_view eventKey) : key(eventKey) {}
};

/// The single event bus, reached as Instance().
class EventManager final : public platform::Component {
public:
    static EventManager* instance; ///< the live bus, or null before the first use

    /// Each registered name with its listener count, in registration order (the inspector shows it).
    std::vector<EventInfo> events;

    /// The bus; creates the "EventManager" object (kept across loads) when there is none.
    static EventManager* Instance();
    /// Raises `eventName` on the bus when one exists; without a bus nobody listens, so nothing happens.
    static void Raise(std::string_view eventName);

    // Listeners of the no-data kind. A listener of the other kind than the name's event is dropped.
    platform::EventToken StartListening(std::string_view eventName, platform::Event<>::Callback listener);
    template <class O> void StartListening(std::string_view eventName, O* obj, void (O::*method)());
    static void StopListening(std::string_view eventName, platform::EventToken token);
    template <class O> static void StopListening(std::string_view eventName, O* obj, void (O::*method)());
    // Listeners of a one-value kind: every listener of a name receives the same type T.
    template <class T>
    platform::EventToken StartListening(std::string_view eventName,
                                        typename platform::Event<T>::Callback listener);
    template <class T, class O> void StartListening(std::string_view eventName, O* obj, void (O::*method)(T));
    template <class T> static void StopListening(std::string_view eventName, platform::EventToken token);
    template <class T, class O>
    static void StopListening(std::string_view eventName, O* obj, void (O::*method)(T));

    /// Calls the no-data listeners of `eventName` in registration order; with `clearListeners` they are then
    /// all removed and the name forgotten. An unknown name, or one of the other kind, raises nothing.
    void TriggerEvent(std::string_view eventName, bool clearListeners = false);
    /// The same for the one-value kind carrying T.
    template <class T>
    void TriggerEvent(std::string_view eventName, T eventData, bool clearListeners = false);

    /// Listeners present under `eventName` (0 for an unknown name).
    int ListenerCount(std::string_view eventName) const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // One name's event, of the kind its first listener had. Held by shared pointer so that a raise that
    // clears (or a listener that clears) the entry never frees the event under the running raise.
    struct Channel {
        std::type_index kind{typeid(void)};
        std::shared_ptr<void> event;
        int (*count)(const void* event) = nullptr;
    };
    template <class... A> static int CountOf(const void* ev)
    {
        return static_cast<const platform::Event<A...>*>(ev)->Count();
    }
    /// The event of kind A... under `name`, created when `create` and the name is new; null when the name
    /// holds another kind (or is absent and not created).
    template <class... A> platform::Event<A...>* Find(std::string_view name, bool create);
    template <class... A> void Trigger(std::string_view name, bool clearListeners, A... args);
    void RefreshEventsList(std::string_view key);

    std::unique_ptr<std::map<std::string, Channel, std::less<>>> _eventDictionary;
};

template <class... A> platform::Event<A...>* EventManager::Find(std::string_view name, bool create)
{
    if (!_eventDictionary)
        return nullptr;
    const std::type_index kind =
        sizeof...(A) == 0 ? std::type_index(typeid(void)) : std::type_index(typeid(platform::Event<A...>));
    auto it = _eventDictionary->find(name);
    if (it != _eventDictionary->end()) {
        if (it->second.kind == kind)
            return static_cast<platform::Event<A...>*>(it->second.event.get());
        if (create)
            platform::Log::Warning("Event bus: a listener of \"{}\" takes another kind of event than the "
                                   "name's first listener; it is dropped",
                                   name);
        return nullptr;
    }
    if (!create)
        return nullptr;
    Channel c;
    c.kind = kind;
    c.event = std::make_shared<platform::Event<A...>>();
    c.count = &CountOf<A...>;
    auto* ev = static_cast<platform::Event<A...>*>(c.event.get());
    _eventDictionary->emplace(std::string(name), std::move(c));
    return ev;
}

template <class... A> void EventManager::Trigger(std::string_view name, bool clearListeners, A... args)
{
    if (_eventDictionary) {
        auto it = _eventDictionary->find(name);
        if (it != _eventDictionary->end() && Find<A...>(name, false)) {
            std::shared_ptr<void> keep = it->second.event; // the entry may go while its listeners run
            auto* ev = static_cast<platform::Event<A...>*>(keep.get());
            ev->Raise(args...);
            if (clearListeners) {
                ev->Clear();
                auto again = _eventDictionary->find(name);
                if (again != _eventDictionary->end() && again->second.event == keep)
                    _eventDictionary->erase(again);
            }
        }
    }
    // Only a clearing raise removes names: the inspection list needs no pruning after the others.
    if (clearListeners)
        RefreshEventsList({});
}

template <class O> void EventManager::StartListening(std::string_view eventName, O* obj, void (O::*method)())
{
    if (platform::Event<>* ev = Find<>(eventName, true))
        ev->Add(obj, method);
    RefreshEventsList(eventName);
}

template <class O> void EventManager::StopListening(std::string_view eventName, O* obj, void (O::*method)())
{
    if (!instance)
        return;
    if (platform::Event<>* ev = instance->Find<>(eventName, false))
        ev->Remove(obj, method);
    instance->RefreshEventsList(eventName);
}

template <class T>
platform::EventToken EventManager::StartListening(std::string_view eventName,
                                                  typename platform::Event<T>::Callback listener)
{
    platform::EventToken token;
    if (platform::Event<T>* ev = Find<T>(eventName, true))
        token = ev->Add(std::move(listener));
    RefreshEventsList(eventName);
    return token;
}

template <class T, class O>
void EventManager::StartListening(std::string_view eventName, O* obj, void (O::*method)(T))
{
    if (platform::Event<T>* ev = Find<T>(eventName, true))
        ev->Add(obj, method);
    RefreshEventsList(eventName);
}

template <class T> void EventManager::StopListening(std::string_view eventName, platform::EventToken token)
{
    if (!instance)
        return;
    if (platform::Event<T>* ev = instance->Find<T>(eventName, false))
        ev->Remove(token);
    instance->RefreshEventsList(eventName);
}

template <class T, class O>
void EventManager::StopListening(std::string_view eventName, O* obj, void (O::*method)(T))
{
    if (!instance)
        return;
    if (platform::Event<T>* ev = instance->Find<T>(eventName, false))
        ev->Remove(obj, method);
    instance->RefreshEventsList(eventName);
}

template <class T>
void EventManager::TriggerEvent(std::string_view eventName, T eventData, bool clearListeners)
{
    Trigger<T>(eventName, clearListeners, eventData);
}

} // namespace game
