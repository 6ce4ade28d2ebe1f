/*
 * Scales and flips window and touch positions into the engine's pointer space, and keeps a fixed
 * table in which a slot's index is the pointer id.
 */
#include "platform/app/PointerMapping.h"

namespace platform {

namespace {
float Scale(int drawable, int window)
{
    return window > 0 && drawable > 0 ? float(drawable) / float(window) : 1.0f;
}
} // namespace

Vector2 WindowPointToPixels(float x, float y, const ScreenMetrics& m)
{
    float sx = Scale(m.drawableWidth, m.windowWidth);
    float sy = Scale(m.drawableHeight, m.windowHeight);
    // With a 540x960 window and a 1080x1920 drawable both scales are 2, so (270, 240) becomes
    // (540, 1920 - 480) = (540, 1440).
    return {x * sx, float(m.drawableHeight) - y * sy};
}

Vector2 TouchPointToPixels(float nx, float ny, const ScreenMetrics& m)
{
    return {nx * float(m.drawableWidth), (1.0f - ny) * float(m.drawableHeight)};
}

int PointerSlots::Acquire(int64_t key, Vector2 position)
{
    if (Find(key) >= 0)
        return -1;
    for (int i = 0; i < kCapacity; ++i)
        if (!_held[i]) {
            _held[i] = true;
            _keys[i] = key;
            _last[i] = position;
            return i;
        }
    return -1;
}

int PointerSlots::Find(int64_t key, const Vector2* position)
{
    // Release leaves the old key in its slot, so a key match counts only while the slot is held.
    for (int i = 0; i < kCapacity; ++i)
        if (_held[i] && _keys[i] == key) {
            if (position)
                _last[i] = *position;
            return i;
        }
    return -1;
}

int PointerSlots::Release(int64_t key)
{
    int id = Find(key);
    if (id >= 0)
        _held[id] = false;
    return id;
}

int PointerSlots::HeldCount() const
{
    int n = 0;
    for (bool h : _held)
        n += h ? 1 : 0;
    return n;
}

} // namespace platform
