#pragma once
// Where graphics write their triangles: a DrawList2D plus the current object's local-to-pixel mapping, the
// alpha inherited from its groups and the clip rect of its masks. Consecutive triangles with the same
// texture and clip share one draw command. Nothing here allocates once the list's vectors have grown.

#include "platform/render/DrawList2D.h"
#include "platform/ui/UiTypes.h"

namespace platform {

class Font;
struct Sprite;

/// [Units: px] a scissor rect; width 0 means no clipping.
struct ClipRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ClipRect&) const = default;
};

class UiMeshWriter {
public:
    explicit UiMeshWriter(DrawList2D& list) : _list(&list) {}

    // ---- set by the UI system before each graphic
    /// Maps local canvas units to pixels: px = extraScale * (m * local) + extraOffset.
    void SetTransform(const Matrix4& m, float extraScale, Vector2 extraOffset);
    void SetAlpha(float alpha) { _alpha = alpha; }
    void SetClip(const ClipRect& clip) { _clip = clip; }
    void SetDefaults(const Sprite* white, Font* font)
    {
        _white = white;
        _font = font;
    }

    // ---- read by graphics
    float alpha() const { return _alpha; } ///< the product of the group alphas above the graphic
    const Sprite* whiteSprite() const { return _white; }
    Font* defaultFont() const { return _font; }
    /// [Units: px per canvas unit] along the object's local y axis (the size text is rasterised at).
    float PixelsPerUnit() const { return _ppu; }
    /// True when local axes map to screen axes without rotation or mirroring (pixel snapping is safe).
    bool IsAxisAligned() const { return _axisAligned; }
    Vector2 ToScreen(Vector2 local) const
    {
        return {_a * local.x + _c * local.y + _tx, _b * local.x + _d * local.y + _ty};
    }

    // ---- emission
    /// Uses `texture` (null: white) for the following triangles.
    void SetTexture(const CpuTexture* texture, bool additive = false);
    uint32_t Vertex(Vector2 local, Vector2 uv, uint32_t rgba) { return VertexPx(ToScreen(local), uv, rgba); }
    uint32_t VertexPx(Vector2 px, Vector2 uv, uint32_t rgba);
    void Triangle(uint32_t a, uint32_t b, uint32_t c);
    /// A local rect with (u0, v0) at its upper-left corner and (u1, v1) at its lower-right.
    void Quad(const Rect& local, float u0, float v0, float u1, float v1, uint32_t rgba);

    DrawList2D& list() { return *_list; }

private:
    DrawList2D* _list;
    float _a = 1, _b = 0, _c = 0, _d = 1, _tx = 0, _ty = 0;
    float _ppu = 1.0f;
    bool _axisAligned = true;
    float _alpha = 1.0f;
    ClipRect _clip;
    const CpuTexture* _texture = nullptr;
    bool _additive = false;
    const Sprite* _white = nullptr;
    Font* _font = nullptr;
};

} // namespace platform
