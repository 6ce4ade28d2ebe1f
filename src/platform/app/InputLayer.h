#pragma once
// The input layer: SDL keyboard, mouse and touch events into the engine's InputState. Fingers and the
// mouse are one pointer source (SDL's emulation of one by the other is switched off, so one tap is one
// press). Only the app folder includes this header; SDL's event type is forward-declared.

#include "platform/app/PointerMapping.h"
#include "platform/core/Input.h"

union SDL_Event;

namespace platform {

class InputLayer {
public:
    /// Switches off SDL's touch-to-mouse and mouse-to-touch emulation; call before SDL's video starts.
    static void ConfigureHints();

    /// Feeds one SDL event into `input` (pointer events in drawable pixels, origin bottom-left; key
    /// states). Returns true when the event was keyboard, mouse or touch input.
    bool Handle(const SDL_Event& event, const ScreenMetrics& metrics, InputState& input);
    /// Ends every held pointer with a Cancel at its last position and releases every key: the window lost
    /// focus, so the ups will never come.
    void CancelAll(InputState& input);
    /// Pointers held now (mouse button or fingers down).
    int HeldPointers() const { return _slots.HeldCount(); }

private:
    PointerSlots _slots;
};

} // namespace platform
