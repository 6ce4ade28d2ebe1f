/*
 * Lets a message wait for a named bus event: raising the event calls Hide() on the message, and
 * the tokens kept here let a wait be cancelled.
 */
#include "content/MessageEvents.h"

#include "session/EventManager.h"

#include "platform/core/Event.h"
#include "ui/CanvasMessage.h"

#include <algorithm>
#include <string>
#include <vector>

namespace game {

namespace {

/// A waiting message listens on the bus under its event's name; the raise hides it.
class BusMessageEvents final : public IMessageEventSource {
public:
    void StartListening(std::string_view eventName, CanvasMessage& message) override
    {
        // The handler keeps a raw pointer, so a message must stop listening before it is
        // destroyed.
        CanvasMessage* target = &message;
        const platform::EventToken token =
            EventManager::Instance()->StartListening(eventName, [target] { target->Hide(); });
        _listening.push_back({std::string(eventName), target, token});
    }

    void StopListening(std::string_view eventName, CanvasMessage& message) override
    {
        // Removes one entry per call, so a pair started twice needs two stops; an unknown pair is
        // ignored.
        auto it = std::find_if(_listening.begin(), _listening.end(), [&](const Entry& e) {
            return e.message == &message && e.eventName == eventName;
        });
        if (it == _listening.end())
            return;
        EventManager::StopListening(it->eventName, it->token);
        _listening.erase(it);
    }

private:
    struct Entry {
        std::string eventName;
        CanvasMessage* message = nullptr;
        platform::EventToken token{};
    };
    std::vector<Entry> _listening;
};

} // namespace

void ConnectMessagesToEventBus()
{
    // Static because SetEventSource is given its address, which must outlive this call.
    static BusMessageEvents source;
    CanvasMessage::SetEventSource(&source);
}

} // namespace game
