#pragma once
// Multicast events. Raise calls the listeners present when the raise began, in subscription order: one
// removed during the raise and not yet called is still called; one added during it waits for the next
// raise. Removing a listener that is not there does nothing; adding one twice adds it twice.
// Adding, removing and raising never allocate once the listener list has grown to its size.

#include "platform/core/InplaceFunction.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace platform {

/// Identifies a listener added with a callable, for its removal.
struct EventToken {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

template <class... Args> class Event {
public:
    using Callback = InplaceFunction<void(Args...), 48>;

    /// Adds a callable; keep the token to remove it.
    EventToken Add(Callback fn)
    {
        EventToken t{++_nextId};
        _listeners.push_back(Entry{std::move(fn), t.id, nullptr, {}, 0});
        return t;
    }
    /// Adds a member function of `obj`; removed with Remove(obj, method).
    template <class T> void Add(T* obj, void (T::*method)(Args...))
    {
        Entry e{Callback([obj, method](Args... a) { (obj->*method)(a...); }), ++_nextId, obj, {}, 0};
        std::memcpy(e.method, &method,
                    sizeof(method) <= sizeof(e.method) ? sizeof(method) : sizeof(e.method));
        _listeners.push_back(std::move(e));
    }
    /// Removes the first listener with this token that is still present.
    void Remove(EventToken token)
    {
        for (Entry& e : _listeners) {
            if (e.id == token.id && e.removedStamp == 0) {
                MarkRemoved(e);
                return;
            }
        }
    }
    /// Removes the first listener that is `obj`'s `method` and is still present.
    template <class T> void Remove(T* obj, void (T::*method)(Args...))
    {
        unsigned char key[sizeof(Entry::method)] = {};
        std::memcpy(key, &method, sizeof(method) <= sizeof(key) ? sizeof(method) : sizeof(key));
        for (Entry& e : _listeners) {
            if (e.object == obj && e.removedStamp == 0 && std::memcmp(e.method, key, sizeof key) == 0) {
                MarkRemoved(e);
                return;
            }
        }
    }
    /// Removes every listener whose object is `obj`.
    void RemoveAll(const void* obj)
    {
        for (Entry& e : _listeners)
            if (e.object == obj && e.removedStamp == 0)
                MarkRemoved(e);
    }
    /// Removes every listener.
    void Clear()
    {
        for (Entry& e : _listeners)
            if (e.removedStamp == 0)
                MarkRemoved(e);
    }
    /// Calls the listeners present now, in subscription order.
    void Raise(Args... args)
    {
        const uint64_t stamp = ++_stamp;
        const size_t n = _listeners.size();
        ++_depth;
        for (size_t i = 0; i < n; ++i) {
            // Entries may move when a listener adds another: index, never hold a reference across the call.
            const uint64_t removed = _listeners[i].removedStamp;
            if (removed != 0 && removed < stamp)
                continue;
            Callback fn =
                _listeners[i].fn; // a copy: the listener may remove itself and the list compact later
            fn(args...);
        }
        if (--_depth == 0 && _pendingRemovals > 0)
            Compact();
    }
    void operator()(Args... args) { Raise(args...); }
    /// Listeners present now.
    int Count() const
    {
        int n = 0;
        for (const Entry& e : _listeners)
            n += e.removedStamp == 0 ? 1 : 0;
        return n;
    }
    bool Empty() const { return Count() == 0; }

private:
    struct Entry {
        Callback fn;
        uint64_t id;
        const void* object;
        unsigned char method[16];
        uint64_t removedStamp; ///< 0 while present; else the stamp at removal
    };
    void MarkRemoved(Entry& e)
    {
        e.removedStamp = ++_stamp;
        ++_pendingRemovals;
        if (_depth == 0)
            Compact();
    }
    void Compact()
    {
        size_t w = 0;
        for (size_t r = 0; r < _listeners.size(); ++r) {
            if (_listeners[r].removedStamp == 0) {
                if (w != r)
                    _listeners[w] = std::move(_listeners[r]);
                ++w;
            }
        }
        _listeners.erase(_listeners.begin() + static_cast<std::ptrdiff_t>(w), _listeners.end());
        _pendingRemovals = 0;
    }

    std::vector<Entry> _listeners;
    uint64_t _nextId = 0;
    uint64_t _stamp = 0;
    int _depth = 0;
    int _pendingRemovals = 0;
};

/// Holds one subscription and removes it when it goes away.
template <class... Args> class Subscription {
public:
    Subscription() = default;
    Subscription(Event<Args...>& ev, typename Event<Args...>::Callback fn)
        : _event(&ev), _token(ev.Add(std::move(fn)))
    {}
    Subscription(Subscription&& o) noexcept : _event(o._event), _token(o._token) { o._event = nullptr; }
    Subscription& operator=(Subscription&& o) noexcept
    {
        if (this != &o) {
            Reset();
            _event = o._event;
            _token = o._token;
            o._event = nullptr;
        }
        return *this;
    }
    ~Subscription() { Reset(); }
    void Reset()
    {
        if (_event)
            _event->Remove(_token);
        _event = nullptr;
    }

private:
    Event<Args...>* _event = nullptr;
    EventToken _token;
};

} // namespace platform
