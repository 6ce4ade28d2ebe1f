#pragma once
// The input layer's arithmetic, free of window types: window coordinates (origin top-left, y down, in
// window units that may be smaller than pixels on high-DPI screens) to the engine's pointer space (drawable
// pixels, origin bottom-left, y up), and the small pointer ids that mouse and fingers share.

#include "platform/math/Math.h"

#include <array>
#include <cstdint>

namespace platform {

/// The two sizes of one window: what the window system reports events in, and what GL draws into.
struct ScreenMetrics {
    int windowWidth = 540; ///< [Units: window units] SDL's window size
    int windowHeight = 960;
    int drawableWidth = 540; ///< [Units: px] the GL drawable; larger than the window on high-DPI screens
    int drawableHeight = 960;
};

/// A window point (origin top-left, y down, window units) in drawable pixels, origin bottom-left, y up.
/// A zero-sized window (minimised) maps with a scale of 1.
Vector2 WindowPointToPixels(float x, float y, const ScreenMetrics& m);
/// A touch point normalised to the window (0..1, origin top-left, y down) in drawable pixels, y up.
Vector2 TouchPointToPixels(float nx, float ny, const ScreenMetrics& m);

/// Hands out the pointer ids of held pointers: the lowest free id, so the mouse or the first finger is 0
/// and a second finger held at the same time is 1. At most kCapacity pointers are held at once.
class PointerSlots {
public:
    static constexpr int kCapacity = 10;
    static constexpr int64_t kMouseKey = INT64_MIN; ///< the key the mouse is held under

    /// Holds a pointer under `key` (a finger id, or kMouseKey); returns its id, or -1 when it is already
    /// held or every id is taken.
    int Acquire(int64_t key, Vector2 position);
    /// The id held under `key`, or -1. Updates the last known position when `position` is given.
    int Find(int64_t key, const Vector2* position = nullptr);
    /// Lets go of `key`; returns the id it had, or -1.
    int Release(int64_t key);
    /// Number of pointers held.
    int HeldCount() const;
    /// Calls fn(id, lastPosition) for every held pointer, then lets go of all of them.
    template <class Fn> void ReleaseAll(Fn&& fn)
    {
        for (int i = 0; i < kCapacity; ++i)
            if (_held[i]) {
                _held[i] = false;
                fn(i, _last[i]);
            }
    }

private:
    std::array<int64_t, kCapacity> _keys{};
    std::array<Vector2, kCapacity> _last{};
    std::array<bool, kCapacity> _held{};
};

} // namespace platform
