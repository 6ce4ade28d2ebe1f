/*
 * Sorts SDL events by type and writes them into an InputState as key states and pointer events.
 * The left mouse button and the fingers share one set of slots: a press takes an id, moves look it
 * up, a release gives it back, and Push runs only for an id of zero or more. CancelAll empties
 * those slots and lifts the keys when no releases will come. Positions are converted to pixels
 * before they reach the slots or the InputState.
 */
#include "platform/app/InputLayer.h"

#include "platform/sdl/SdlCalls.h"

namespace platform {

namespace {
// Scancodes, not key codes: WASD stay where the fingers expect them on any keyboard layout.
bool MapKey(SDL_Scancode code, Key& out)
{
    // Writes out only when it returns true, so Handle leaves its Key unread for a scancode not
    // listed here.
    switch (code) {
    case SDL_SCANCODE_W:
        out = Key::W;
        return true;
    case SDL_SCANCODE_A:
        out = Key::A;
        return true;
    case SDL_SCANCODE_S:
        out = Key::S;
        return true;
    case SDL_SCANCODE_D:
        out = Key::D;
        return true;
    case SDL_SCANCODE_UP:
        out = Key::Up;
        return true;
    case SDL_SCANCODE_DOWN:
        out = Key::Down;
        return true;
    case SDL_SCANCODE_LEFT:
        out = Key::Left;
        return true;
    case SDL_SCANCODE_RIGHT:
        out = Key::Right;
        return true;
    case SDL_SCANCODE_SPACE:
        out = Key::Space;
        return true;
    case SDL_SCANCODE_RETURN:
        out = Key::Enter;
        return true;
    case SDL_SCANCODE_ESCAPE:
        out = Key::Escape;
        return true;
    case SDL_SCANCODE_F1:
        out = Key::F1;
        return true;
    case SDL_SCANCODE_F2:
        out = Key::F2;
        return true;
    default:
        return false;
    }
}

void Push(InputState& input, int id, PointerPhase phase, Vector2 position)
{
    PointerEvent e;
    e.pointerId = id;
    e.phase = phase;
    e.position = position;
    input.PushPointer(e);
}

// SDL reports the mouse on whole window units; the centre of that unit is where the pointer is.
Vector2 MousePixels(int x, int y, const ScreenMetrics& m)
{
    // Unit 0 goes into the mapping as 0.5 and the last unit of an 800 wide window as 799.5, so
    // both ends lie half a unit inside the window.
    return WindowPointToPixels(float(x) + 0.5f, float(y) + 0.5f, m);
}
} // namespace

void InputLayer::ConfigureHints()
{
    const SdlCalls& sdl = Sdl();
    sdl.SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    sdl.SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

bool InputLayer::Handle(const SDL_Event& event, const ScreenMetrics& metrics, InputState& input)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        Key key;
        if (MapKey(event.key.keysym.scancode, key))
            input.SetKey(key, event.type == SDL_KEYDOWN);
        return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // Events SDL made up from a touch would be a second press for the same tap.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
            return true;
        Vector2 p = MousePixels(event.button.x, event.button.y, metrics);
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            // The slot takes the position too, because CancelAll has only the slots to tell it
            // where a held pointer was last.
            int id = _slots.Acquire(PointerSlots::kMouseKey, p);
            if (id >= 0)
                Push(input, id, PointerPhase::Down, p);
        } else {
            int id = _slots.Release(PointerSlots::kMouseKey);
            if (id >= 0)
                Push(input, id, PointerPhase::Up, p);
        }
        return true;
    }
    case SDL_MOUSEMOTION: {
        if (event.motion.which == SDL_TOUCH_MOUSEID)
            return true;
        Vector2 p = MousePixels(event.motion.x, event.motion.y, metrics);
        // Moves count only while the button is held: a hovering mouse is no finger.
        int id = _slots.Find(PointerSlots::kMouseKey, &p);
        if (id >= 0)
            Push(input, id, PointerPhase::Move, p);
        return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
        if (event.tfinger.touchId == SDL_MOUSE_TOUCHID)
            return true;
        // SDL gives finger positions as fractions of the window, 0.5 being the middle, so they
        // need another mapping than the mouse's window units and no half-unit shift.
        Vector2 p = TouchPointToPixels(event.tfinger.x, event.tfinger.y, metrics);
        int64_t key = static_cast<int64_t>(event.tfinger.fingerId);
        if (event.type == SDL_FINGERDOWN) {
            int id = _slots.Acquire(key, p);
            if (id >= 0)
                Push(input, id, PointerPhase::Down, p);
        } else if (event.type == SDL_FINGERUP) {
            int id = _slots.Release(key);
            if (id >= 0)
                Push(input, id, PointerPhase::Up, p);
        } else {
            int id = _slots.Find(key, &p);
            if (id >= 0)
                Push(input, id, PointerPhase::Move, p);
        }
        return true;
    }
    // Claimed as input for the caller, though the InputState gets nothing from them.
    case SDL_MOUSEWHEEL:
    case SDL_TEXTINPUT:
        return true;
    default:
        return false;
    }
}

void InputLayer::CancelAll(InputState& input)
{
    _slots.ReleaseAll([&](int id, Vector2 last) { Push(input, id, PointerPhase::Cancel, last); });
    // Walks the whole enum rather than the keys seen going down, since no list of held keys is
    // kept here.
    for (int k = 0; k < static_cast<int>(Key::Count); ++k)
        input.SetKey(static_cast<Key>(k), false);
}

} // namespace platform
