/*
 * Lays out a label's text inside its rectangle and writes it as textured quads. Layout parses the
 * markup into _chars, BreakLines measures and wraps them into _lines, and PlaceGlyphs turns those
 * into positioned _glyphs, which Populate draws. The results are kept until an input recorded in
 * the layout key changes. BreakLines may run several times while a fitting size is sought, and
 * PlaceGlyphs relies on the last run having used the same scale.
 */
#include "platform/ui/Text.h"

#include "platform/ui/Font.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiMesh.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr float kFitSlack = 0.5f; ///< [Units: canvas units] rounding room when testing whether text fits

// A newline is not a space here, because BreakLines handles it as a line end of its own.
bool IsSpace(uint32_t cp)
{
    return cp == ' ' || cp == '\t';
}

} // namespace

void Text::SetText(std::string_view text)
{
    // Setting equal text leaves the version alone, so doing it repeatedly costs no new layout. The
    // layout key compares this version instead of the string.
    if (text == _text)
        return;
    _text.assign(text.data(), text.size());
    ++_textVersion;
}

// The label's own font wins over the current UI system's default; without either the result is
// null and Layout fails.
Font* Text::ResolveFont() const
{
    if (font)
        return font;
    UiSystem* ui = UiSystem::Current();
    return ui ? ui->DefaultFont() : nullptr;
}

// Wraps greedily at scale `k`, which multiplies tagged sizes as well: with k = 0.5 a character of
// size 60 is measured at 30. Returns whether the widest line and the total height both fit, so an
// unwrapped line that is too wide also counts as not fitting.
bool Text::BreakLines(const Font& f, float k, const Rect& r)
{
    _lines.clear();
    const int n = static_cast<int>(_chars.size());
    _xs.resize(static_cast<size_t>(n));
    _advances.resize(static_cast<size_t>(n));
    const bool wrapping = wrap && r.width > 0.0f;
    const float limit = r.width + kFitSlack;

    // Closes the half-open range [start, end). Its width stops at the last character that is not a
    // space, so trailing spaces do not shift centred or right-aligned text.
    auto endLine = [&](int start, int end) {
        Line line;
        line.start = start;
        line.end = end;
        for (int j = end - 1; j >= start; --j) {
            if (!IsSpace(_chars[static_cast<size_t>(j)].codepoint)) {
                line.width = _xs[static_cast<size_t>(j)] + _advances[static_cast<size_t>(j)];
                break;
            }
        }
        for (int j = start; j < end; ++j)
            line.maxSize = std::max(line.maxSize, _chars[static_cast<size_t>(j)].size * k);
        if (line.maxSize <= 0.0f) {
            // An empty line takes the size in force where it breaks.
            float s = end < n ? _chars[static_cast<size_t>(end)].size
                      : n > 0 ? _chars[static_cast<size_t>(n - 1)].size
                              : static_cast<float>(fontSize);
            line.maxSize = s * k;
        }
        _lines.push_back(line);
    };

    int lineStart = 0;
    int i = 0;
    float pen = 0.0f;
    uint32_t prev = 0;
    int lastSpace = -1;
    while (i < n) {
        const StyledChar& c = _chars[static_cast<size_t>(i)];
        // The newline belongs to neither line. Pen, kerning partner and remembered space all
        // restart, since none may carry over to the next line.
        if (c.codepoint == '\n') {
            endLine(lineStart, i);
            lineStart = i + 1;
            i = lineStart;
            pen = 0.0f;
            prev = 0;
            lastSpace = -1;
            continue;
        }
        const float s = c.size * k;
        // prev is 0 at the start of a line, where there is no pair to kern.
        const float kern = prev ? f.Kerning(prev, c.codepoint) * s : 0.0f;
        const float adv = f.Advance(c.codepoint) * s;
        const float x = pen + kern;
        // Spaces may hang over the edge without forcing a break. Requiring i > lineStart puts at
        // least one character on each wrapped line; without it a rect narrower than a glyph would
        // loop forever.
        if (wrapping && !IsSpace(c.codepoint) && x + adv > limit && i > lineStart) {
            // Breaks at the last space, which is dropped, and goes back to measure the following
            // word again from pen 0. With advances of 10 and a width of 45, "aa bb" overflows at
            // the second b (50 > 45.5), so "aa" is closed and i returns to the first b.
            if (lastSpace >= lineStart) {
                endLine(lineStart, lastSpace);
                lineStart = lastSpace + 1;
            } else {
                endLine(lineStart, i); // one word wider than the rect: break inside it
                lineStart = i;
            }
            i = lineStart;
            pen = 0.0f;
            prev = 0;
            lastSpace = -1;
            continue;
        }
        _xs[static_cast<size_t>(i)] = x;
        _advances[static_cast<size_t>(i)] = adv;
        pen = x + adv;
        prev = c.codepoint;
        if (IsSpace(c.codepoint))
            lastSpace = i;
        ++i;
    }
    // Text that ends in a newline gets a final empty line here, while empty text produces no lines
    // at all.
    if (n > 0)
        endLine(lineStart, n);

    float widest = 0.0f, total = 0.0f;
    const float lineHeight = f.lineHeight();
    for (const Line& line : _lines) {
        widest = std::max(widest, line.width);
        // Each line is as tall as its largest character demands, so one enlarged word spaces out
        // only its own line.
        total += lineHeight * line.maxSize * lineSpacing;
    }
    _layoutSize = {widest, total};
    _totalHeight = total;
    return widest <= r.width + kFitSlack && total <= r.height + kFitSlack;
}

// Works in the rect's coordinates with y pointing up: `top` starts at the upper edge of the text
// block and moves down by one box per line. The characters of a line share one baseline, whatever
// their sizes.
void Text::PlaceGlyphs(const Font& f, float k, const Rect& r)
{
    _glyphs.clear();
    // Relies on the alignment values running row by row, three to a row: 5 gives column 2 and row
    // 1, right and middle.
    const int column = static_cast<int>(alignment) % 3; // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(alignment) / 3;    // 0 upper, 1 middle, 2 lower
    // For the middle row, a rect from y = 0 with height 100 and text 40 high starts at 50 + 20 =
    // 70.
    float top = row == 0   ? r.y + r.height
                : row == 1 ? r.y + r.height * 0.5f + _totalHeight * 0.5f
                           : r.y + _totalHeight;
    const float asc = f.ascent(), desc = f.descent(), lineHeight = f.lineHeight();
    for (const Line& line : _lines) {
        const float s = line.maxSize;
        const float box = lineHeight * s * lineSpacing;
        // Centre the glyphs' ascent-to-descent band in the line box, so line spacing spreads evenly.
        const float baseline = top - (box - (asc - desc) * s) * 0.5f - asc * s;
        const float x0 = column == 0   ? r.x
                         : column == 1 ? r.x + (r.width - line.width) * 0.5f
                                       : r.x + r.width - line.width;
        for (int j = line.start; j < line.end; ++j) {
            const StyledChar& c = _chars[static_cast<size_t>(j)];
            // Spaces need no quad; their advance is already part of the later characters'
            // positions.
            if (IsSpace(c.codepoint))
                continue;
            TextGlyph g;
            g.codepoint = c.codepoint;
            g.x = x0 + _xs[static_cast<size_t>(j)];
            g.y = baseline;
            g.size = c.size * k;
            g.rgba = c.rgba;
            g.baseColor = c.baseColor;
            _glyphs.push_back(g);
        }
        top -= box;
    }
}

// Returns false while no loaded font is available, and true when _glyphs match the current inputs.
bool Text::Layout()
{
    Font* f = ResolveFont();
    if (!f || !f->IsLoaded())
        return false;
    // Whatever parsing, breaking or placing reads must be in this key, or a change to it would
    // leave the old layout in place. Colours and outline are absent because Populate applies them
    // afresh.
    LayoutKey key;
    key.textVersion = _textVersion;
    key.fontGeneration = f->generation();
    key.font = f;
    key.rect = rectTransform().rect();
    key.fontSize = fontSize;
    key.bestFitMinSize = bestFitMinSize;
    key.alignment = alignment;
    key.wrap = wrap;
    key.bestFit = bestFit;
    key.richText = richText;
    key.lineSpacing = lineSpacing;
    if (_hasLayout && key == _key)
        return true;
    _key = key;
    _hasLayout = true;

    // At least 1, because the scales below divide by it.
    const float base = static_cast<float>(std::max(fontSize, 1));
    ParseRichText(_text, base, richText, _chars);
    const Rect& r = key.rect;
    int applied = std::max(fontSize, 1);
    bool fits = BreakLines(*f, 1.0f, r);
    if (bestFit && !fits && applied > bestFitMinSize) {
        // The largest whole size that fits, by bisection between the minimum and the set size.
        int lo = std::max(1, bestFitMinSize), hi = applied - 1;
        // The minimum is the fallback even when the text does not fit at that size. With a set
        // size of 40 and a minimum of 10 the first probe is 24; if it fits, the next is 32,
        // otherwise the search continues below 24.
        int best = lo;
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            if (BreakLines(*f, static_cast<float>(mid) / base, r)) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        applied = best;
        // The last probe may have been a different size, so the lines are rebuilt at the chosen
        // one before the glyphs are placed.
        BreakLines(*f, static_cast<float>(applied) / base, r);
    }
    _appliedSize = applied;
    PlaceGlyphs(*f, static_cast<float>(applied) / base, r);
    return true;
}

void Text::Populate(UiMeshWriter& out)
{
    Font* f = font ? font : out.defaultFont();
    if (!f || !f->IsLoaded() || !Layout() || _glyphs.empty())
        return;
    const float ppu = out.PixelsPerUnit();
    // The scale is divided by further down, so a vanishing one draws nothing.
    if (ppu < 1e-4f)
        return;
    const Vector4 base = color * tint();
    const float alpha = out.alpha();
    if (base.w * alpha <= 0.0f)
        return;
    const CpuTexture& atlas = f->atlas();
    out.SetTexture(&atlas);
    // Any positive outline is at least one pixel wide: a width of 0.2 at 2 pixels per unit rounds
    // to 0 and is raised to 1.
    const int outlinePx =
        outlineWidth > 0.0f ? std::max(1, static_cast<int>(std::lround(outlineWidth * ppu))) : 0;
    const bool snap = out.IsAxisAligned();
    const uint32_t fillBase = PackColor(base, alpha);
    const uint32_t outline = PackColor(outlineColor, alpha * base.w);

    // Pass 0 draws the outlines and pass 1 the fills. Finishing all outlines first keeps one
    // glyph's outline from covering its neighbour's fill; without an outline only pass 1 runs.
    for (int pass = outlinePx > 0 ? 0 : 1; pass < 2; ++pass) {
        for (const TextGlyph& g : _glyphs) {
            const float px = g.size * ppu;
            const int ps = Font::QuantizePixelSize(px);
            const GlyphRaster* gr = f->GetGlyph(g.codepoint, ps, pass == 0 ? outlinePx : 0);
            if (!gr || gr->width == 0)
                continue;
            // The bitmap is made at the quantized size `ps` and stretched to the wanted one: px =
            // 33, ps = 32 and 2 pixels per unit give about 0.516 units per bitmap pixel.
            const float toLocal = px / static_cast<float>(ps) / ppu; // bitmap pixels to local units
            const float left = g.x + static_cast<float>(gr->offsetX) * toLocal;
            // offsetY counts downwards while local y points up, hence the subtraction: an offset
            // of -12 puts the top edge 12 bitmap pixels above the baseline.
            const float top = g.y - static_cast<float>(gr->offsetY) * toLocal;
            const float w = static_cast<float>(gr->width) * toLocal;
            const float h = static_cast<float>(gr->height) * toLocal;
            Vector2 shift{0.0f};
            if (snap) {
                // Whole-pixel pen positions keep the bitmap's pixels on the screen's.
                Vector2 pen = out.ToScreen({g.x, g.y});
                // The same shift goes to all four corners, so the quad moves without changing
                // size. A pen at (10.3, 20.6) gives (-0.3, +0.4).
                shift = Vector2(std::round(pen.x), std::round(pen.y)) - pen;
            }
            const float aw = static_cast<float>(atlas.width), ah = static_cast<float>(atlas.height);
            const float u0 = static_cast<float>(gr->x) / aw, v0 = static_cast<float>(gr->y) / ah;
            const float u1 = static_cast<float>(gr->x + gr->width) / aw,
                        v1 = static_cast<float>(gr->y + gr->height) / ah;
            // A tag colour replaces the label's colour but is still multiplied by its alpha, so
            // tagged words fade together with the rest.
            const uint32_t rgba = pass == 0     ? outline
                                  : g.baseColor ? fillBase
                                                : ScalePackedAlpha(g.rgba, alpha * base.w);
            // Atlas rows run from the top, so the lower corners take v1 and the upper ones v0.
            uint32_t bl = out.VertexPx(out.ToScreen({left, top - h}) + shift, {u0, v1}, rgba);
            uint32_t br = out.VertexPx(out.ToScreen({left + w, top - h}) + shift, {u1, v1}, rgba);
            uint32_t tr = out.VertexPx(out.ToScreen({left + w, top}) + shift, {u1, v0}, rgba);
            uint32_t tl = out.VertexPx(out.ToScreen({left, top}) + shift, {u0, v0}, rgba);
            // The two triangles share the diagonal from bottom left to top right and wind the same
            // way.
            out.Triangle(bl, br, tr);
            out.Triangle(bl, tr, tl);
        }
    }
}

} // namespace platform
