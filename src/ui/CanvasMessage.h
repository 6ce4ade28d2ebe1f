#pragma once
// A floating line of text in the message area ("not enough money."): it shows at once, rises, fades and
// returns to its pool; or, given the name of a game event, it rests after rising until that event comes.

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/pool/IPoolable.h"

#include <string>
#include <string_view>

namespace platform {
class CanvasGroup;
class Text;
} // namespace platform

namespace game {

class CanvasMessage;

/// Where waiting messages hear their events: the game event bus plugs an adapter in with
/// CanvasMessage::SetEventSource. A raise of the name must call CanvasMessage::Hide.
class IMessageEventSource {
public:
    virtual ~IMessageEventSource() = default;
    virtual void StartListening(std::string_view eventName, CanvasMessage& message) = 0;
    virtual void StopListening(std::string_view eventName, CanvasMessage& message) = 0;
};

/// A pooled floating message. Without an event it lives 1.3 s: 0.8 s rising 30 units at full alpha,
/// then 0.5 s rising 20 more while it fades out.
class CanvasMessage final : public platform::Component, public platform::IPoolable {
public:
    static constexpr float kRiseSeconds = 0.8f; ///< [Units: s]
    static constexpr float kRise = 30.0f;       ///< [Units: canvas units]
    static constexpr float kHideSeconds = 0.5f; ///< [Units: s]
    static constexpr float kHideRise = 20.0f;   ///< [Units: canvas units]

    /// Shows `message` at `localPosition` (canvas units in the parent) and starts rising. With a
    /// non-empty `waitEventToHide` it stays after rising until that event is raised (or forever).
    void Initialize(std::string_view message, platform::Vector3 localPosition,
                    std::string_view waitEventToHide);
    /// Stops rising where it stands, rises 20 more while fading out, then returns to the pool. A second
    /// call while hiding does nothing; it stops listening for its event.
    void Hide();

    const std::string& WaitEventToHide() const { return _waitEventToHide; }
    bool IsHiding() const { return _hiding; }

    /// The bus that waiting messages listen on (not owned; null: none, and a message given an event name
    /// then hides after rising, with a warning, instead of waiting for a raise nobody can make).
    static void SetEventSource(IMessageEventSource* source) { _eventSource = source; }

protected:
    void OnSpawn() override;
    void OnDespawn() override {}
    void OnDestroy() override; ///< a message destroyed while waiting leaves its event's listeners

private:
    platform::Text* _text = nullptr;
    platform::CanvasGroup* _canvasGroup = nullptr;
    std::string _waitEventToHide;
    bool _listening = false;
    bool _hiding = false;
    static IMessageEventSource* _eventSource;
};

} // namespace game
