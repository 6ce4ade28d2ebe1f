/*
 * Turns an image's rect, sprite and packed colour into textured triangles. Populate chooses the
 * sprite and texture, then emits one quad, hands over to PopulateSliced for up to nine quads, or
 * to PopulateFilled for a cropped quad or a triangle fan. Rect coordinates run upward while v runs
 * down the texture, so each path pairs the rect's top edge with the smaller v.
 */
#include "platform/ui/Image.h"

#include "platform/math/PortableMath.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiMesh.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Shrinks one side to the sprite's aspect and centres the result: a square sprite in a 200 x 100
// rect gets width 100 and moves 50 to the right. Empty sizes return the rect unchanged, which also
// avoids dividing by zero.
Rect FitAspect(const Rect& r, const Sprite& s)
{
    if (s.width <= 0 || s.height <= 0 || r.width <= 0.0f || r.height <= 0.0f)
        return r;
    float aspect = static_cast<float>(s.width) / static_cast<float>(s.height);
    Rect out = r;
    if (r.width / r.height > aspect) {
        out.width = r.height * aspect;
        out.x = r.x + (r.width - out.width) * 0.5f;
    } else {
        out.height = r.width / aspect;
        out.y = r.y + (r.height - out.height) * 0.5f;
    }
    return out;
}

} // namespace

void Image::SetNativeSize()
{
    if (!sprite)
        return;
    RectTransform& rt = rectTransform();
    Vector2 n = sprite->nativeSize();
    rt.SetSizeWithCurrentAnchors(RectAxis::Horizontal, n.x);
    rt.SetSizeWithCurrentAnchors(RectAxis::Vertical, n.y);
}

void Image::Populate(UiMeshWriter& out)
{
    // Without a sprite the writer's white one stands in, so a plain colour can be filled like a
    // picture.
    const Sprite* s = sprite ? sprite : out.whiteSprite();
    uint32_t rgba = PackedColor(out);
    // Alpha sits in the top byte; a fully transparent image adds no triangles.
    if ((rgba >> 24) == 0)
        return;
    Rect r = rectTransform().rect();
    if (!s) {
        out.SetTexture(nullptr);
        out.Quad(r, 0.0f, 0.0f, 1.0f, 1.0f, rgba);
        return;
    }
    out.SetTexture(s->texture);
    switch (type) {
    case ImageType::Simple:
        out.Quad(preserveAspect ? FitAspect(r, *s) : r, s->u0(), s->v0(), s->u1(), s->v1(), rgba);
        break;
    case ImageType::Sliced:
        // Without borders there are no corners to keep, so a single quad does.
        if (s->HasBorder())
            PopulateSliced(out, r, *s, rgba);
        else
            out.Quad(r, s->u0(), s->v0(), s->u1(), s->v1(), rgba);
        break;
    case ImageType::Filled:
        PopulateFilled(out, preserveAspect ? FitAspect(r, *s) : r, *s, rgba);
        break;
    }
}

void Image::PopulateSliced(UiMeshWriter& out, const Rect& r, const Sprite& s, uint32_t rgba)
{
    // Border pixels divided by this give canvas units, so doubling the multiplier halves the
    // corners. Zero or negative multipliers count as 1.
    float ppu = s.pixelsPerUnit * (pixelsPerUnitMultiplier > 0.0f ? pixelsPerUnitMultiplier : 1.0f);
    float left = s.border.x / ppu, bottom = s.border.y / ppu, right = s.border.z / ppu,
          top = s.border.w / ppu;
    // A rect smaller than its corners shrinks the corners in proportion rather than folding them over.
    if (left + right > r.width && left + right > 0.0f) {
        // Borders of 30 and 30 in a width of 40 give k = 2/3 and become 20 each; the middle column
        // is then empty.
        float k = r.width / (left + right);
        left *= k;
        right *= k;
    }
    if (bottom + top > r.height && bottom + top > 0.0f) {
        float k = r.height / (bottom + top);
        bottom *= k;
        top *= k;
    }
    const float xs[4] = {r.x, r.x + left, r.x + r.width - right, r.x + r.width};
    const float ys[4] = {r.y, r.y + bottom, r.y + r.height - top, r.y + r.height};
    const float tw = static_cast<float>(s.texture->width), th = static_cast<float>(s.texture->height);
    // Texture cuts use the unscaled border, so shrunken corners still show their whole artwork.
    const float us[4] = {s.x / tw, (s.x + s.border.x) / tw, (s.x + s.width - s.border.z) / tw,
                         (s.x + s.width) / tw};
    // v runs down the texture: the rect's bottom edge is the sprite's last row.
    const float vs[4] = {(s.y + s.height) / th, (s.y + s.height - s.border.y) / th, (s.y + s.border.w) / th,
                         s.y / th};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !fillCenter)
                continue;
            Rect cell{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            // Skips columns and rows that have no extent, such as a side without a border.
            if (cell.width <= 0.0f || cell.height <= 0.0f)
                continue;
            out.Quad(cell, us[i], vs[j + 1], us[i + 1], vs[j], rgba);
        }
    }
}

// Draws the filled fraction by cropping the texture along with the rect, so the picture is
// uncovered rather than squeezed. SetFillAmount keeps the fraction within 0..1; the ends are
// handled first, as nothing or one full quad.
void Image::PopulateFilled(UiMeshWriter& out, const Rect& r, const Sprite& s, uint32_t rgba)
{
    const float f = _fillAmount;
    if (f <= 0.0f)
        return;
    const float u0 = s.u0(), v0 = s.v0(), u1 = s.u1(), v1 = s.v1();
    if (f >= 1.0f) {
        out.Quad(r, u0, v0, u1, v1, rgba);
        return;
    }
    switch (fillMethod) {
    case FillMethod::Horizontal: {
        Rect q = r;
        q.width = r.width * f;
        // Any origin other than Right fills from the left. At 0.25 a 200-wide rect draws 50 units
        // with the first quarter of the u range.
        if (fillOrigin == FillOrigin::Right) {
            q.x = r.x + r.width - q.width;
            out.Quad(q, u1 - (u1 - u0) * f, v0, u1, v1, rgba);
        } else {
            out.Quad(q, u0, v0, u0 + (u1 - u0) * f, v1, rgba);
        }
        break;
    }
    case FillMethod::Vertical: {
        Rect q = r;
        q.height = r.height * f;
        // Any origin other than Top fills from the bottom, which is the v1 end of the sprite.
        if (fillOrigin == FillOrigin::Top) {
            q.y = r.y + r.height - q.height;
            out.Quad(q, u0, v0, u1, v0 + (v1 - v0) * f, rgba);
        } else {
            out.Quad(q, u0, v1 - (v1 - v0) * f, u1, v1, rgba);
        }
        break;
    }
    case FillMethod::Radial360: {
        // A fan from the centre over the swept part of the rect: the first ray, every corner inside the
        // sweep, then the last ray.
        const Vector2 c = r.center();
        const float hw = r.width * 0.5f, hh = r.height * 0.5f;
        if (hw <= 0.0f || hh <= 0.0f)
            return;
        // Degrees counter-clockwise from the +x axis.
        float start = 0.0f;
        switch (fillOrigin) {
        case FillOrigin::Bottom:
            start = -90.0f;
            break;
        case FillOrigin::Right:
            start = 0.0f;
            break;
        case FillOrigin::Top:
            start = 90.0f;
            break;
        case FillOrigin::Left:
            start = 180.0f;
            break;
        }
        const float dir = fillClockwise ? -1.0f : 1.0f; // y up: clockwise turns toward negative angles
        const float sweep = 360.0f * f;
        // Finds where a ray from the centre leaves the rect: the nearer of its hits on the
        // vertical and horizontal sides. With half sizes 100 and 50, a 45 degree ray meets the top
        // first, at (50, 50) from the centre. The 1e30 stands for a side the ray runs parallel to.
        auto boundary = [&](float deg) {
            float rad = deg * Deg2Rad;
            Vector2 d{pmath::Cos(rad), pmath::Sin(rad)};
            float tx = std::fabs(d.x) > 1e-6f ? hw / std::fabs(d.x) : 1e30f;
            float ty = std::fabs(d.y) > 1e-6f ? hh / std::fabs(d.y) : 1e30f;
            return c + d * std::min(tx, ty);
        };
        auto uvOf = [&](Vector2 p) {
            return Vector2(u0 + (p.x - r.x) / r.width * (u1 - u0), v1 - (p.y - r.y) / r.height * (v1 - v0));
        };
        // A rect corner and its angle from the first ray, in degrees along the sweep.
        struct Corner {
            float along;
            Vector2 p;
        } corners[4];
        int n = 0;
        const Vector2 cs[4] = {
            {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
        for (const Vector2& p : cs) {
            float a = pmath::Atan2(p.y - c.y, p.x - c.x) * Rad2Deg;
            // Adding 720 keeps fmod's argument positive, so the result lies in 0..360. Clockwise
            // from Top, the upper-right corner of a square gives -(45 - 90) = 45.
            float along = std::fmod(dir * (a - start) + 720.0f, 360.0f);
            // Strict bounds leave out a corner lying on the first or last ray, which already
            // supplies that vertex.
            if (along > 0.0f && along < sweep)
                corners[n++] = {along, p};
        }
        // The corners were gathered in rect order, but the fan needs them in sweep order or its
        // triangles would overlap.
        for (int i = 1; i < n; ++i) // at most four: insertion sort
            for (int j = i; j > 0 && corners[j - 1].along > corners[j].along; --j)
                std::swap(corners[j - 1], corners[j]);
        uint32_t centre = out.Vertex(c, uvOf(c), rgba);
        Vector2 prev = boundary(start);
        uint32_t prevIndex = out.Vertex(prev, uvOf(prev), rgba);
        // The extra pass at i == n closes the fan on the last ray. A quarter sweep of a square
        // from Top passes one corner and makes two triangles.
        for (int i = 0; i <= n; ++i) {
            Vector2 p = i < n ? corners[i].p : boundary(start + dir * sweep);
            uint32_t index = out.Vertex(p, uvOf(p), rgba);
            out.Triangle(centre, prevIndex, index);
            prevIndex = index;
        }
        break;
    }
    }
}

} // namespace platform
