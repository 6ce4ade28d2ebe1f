#pragma once
// Small value types the UI folder shares: axis-aligned rectangles and colour helpers. Colours are RGBA floats
// in 0..1, straight (not premultiplied) alpha.

#include "platform/math/Math.h"

#include <cstdint>

namespace platform {

/// An axis-aligned rectangle: (x, y) is the lower-left corner, y up.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 size() const { return {width, height}; }
    /// Edges included on the lower-left side, excluded on the upper-right, so touching rects never both hit.
    bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    bool operator==(const Rect&) const = default;
};

/// Colour from 0xRRGGBB (alpha 1) written as the palette writes it.
constexpr Vector4 ColorFromHex(uint32_t rgb, float alpha = 1.0f)
{
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
}

/// Packs a colour for Vertex2D (0xAABBGGRR) after multiplying its alpha by `alphaScale`.
inline uint32_t PackColor(const Vector4& c, float alphaScale = 1.0f)
{
    auto b = [](float v) {
        return static_cast<uint32_t>((v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v) * 255.0f + 0.5f);
    };
    return b(c.x) | (b(c.y) << 8) | (b(c.z) << 16) | (b(c.w * alphaScale) << 24);
}

/// The alpha byte of a packed colour scaled by `alphaScale`.
inline uint32_t ScalePackedAlpha(uint32_t rgba, float alphaScale)
{
    float a = static_cast<float>(rgba >> 24) * alphaScale;
    uint32_t ab = static_cast<uint32_t>((a < 0.0f ? 0.0f : a > 255.0f ? 255.0f : a) + 0.5f);
    return (rgba & 0x00FFFFFFu) | (ab << 24);
}

} // namespace platform
