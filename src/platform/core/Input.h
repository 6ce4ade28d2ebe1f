#pragma once
// The player's input for one frame, with no window types: pointer events (touch and mouse as one pointer
// source), key states and the screen size. The window layer, the bot, replays and tests all feed it;
// the UI consumes the pointer events in the Input phase. Positions are pixels, origin bottom-left, y up.

#include "platform/math/Math.h"

#include <array>
#include <cstdint>
#include <vector>

namespace platform {

enum class PointerPhase : uint8_t { Down, Move, Up, Cancel };

struct PointerEvent {
    int pointerId = 0; ///< 0 for the mouse and the first finger
    PointerPhase phase = PointerPhase::Down;
    Vector2 position{0.0f}; ///< [Units: px] origin bottom-left
};

enum class Key : uint8_t { W, A, S, D, Up, Down, Left, Right, Space, Enter, Escape, F1, F2, Count };

/// Margins inside each edge of the screen [Units: px].
struct ScreenInsets {
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float left = 0.0f;
    bool operator==(const ScreenInsets&) const = default;
};

class InputState {
public:
    /// Queues a pointer event for the next frame's Input phase.
    void PushPointer(const PointerEvent& e) { _pending.push_back(e); }
    void SetKey(Key k, bool down) { _keys[static_cast<size_t>(k)] = down; }
    bool GetKey(Key k) const { return _keys[static_cast<size_t>(k)]; }
    /// The keyboard's steering axes from WASD and the arrows, each in -1..1.
    Vector2 KeyAxes() const;

    /// Pointer events of this frame (moved from the queue at the start of the Input phase).
    const std::vector<PointerEvent>& PointerEvents() const { return _frame; }
    /// Drops the events queued for the next frame (a replay feeds its own instead).
    void DiscardPending() { _pending.clear(); }
    void BeginFrame()
    {
        _frame.swap(_pending);
        _pending.clear();
    }

    int screenWidth = 540;  ///< [Units: px]
    int screenHeight = 960; ///< [Units: px]
    /// [Units: px] the edges of the screen the UI keeps out of (a phone's notch and home bar); zero on the
    /// desktop.
    ScreenInsets safeArea;

private:
    std::vector<PointerEvent> _pending, _frame;
    std::array<bool, static_cast<size_t>(Key::Count)> _keys{};
};

inline Vector2 InputState::KeyAxes() const
{
    float x = (GetKey(Key::D) || GetKey(Key::Right) ? 1.0f : 0.0f) -
              (GetKey(Key::A) || GetKey(Key::Left) ? 1.0f : 0.0f);
    float y = (GetKey(Key::W) || GetKey(Key::Up) ? 1.0f : 0.0f) -
              (GetKey(Key::S) || GetKey(Key::Down) ? 1.0f : 0.0f);
    return {x, y};
}

} // namespace platform
