/*
 * Draws line, step and band charts on the CPU and saves them as PNG. A caller fills the panels
 * with series, then writing the chart renders it onto a canvas, filters and deflates the pixels
 * with zlib and puts the result in a file. Rendering finds one x range shared by the panels, then
 * gives each panel its own y range and draws grid, bands, lines and legend in that order, so later
 * marks cover earlier ones. The font is loaded once per process and shared by the charts; without
 * it they are drawn with no text.
 */
#include "sim/Plot.h"

#include "platform/math/PortableMath.h"
#include "platform/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>
#include <zlib.h>

namespace game::sim {

namespace {

constexpr Rgb kInk{40, 44, 52};
constexpr Rgb kGrid{226, 229, 234};
constexpr Rgb kAxis{150, 156, 166};

// The font is looked up on the first call only, and a failure is remembered too, so a machine
// without one does not search again for each label. Returns null in that case, and the static
// keeps ownership of the font.
platform::Font* ChartFont()
{
    static std::unique_ptr<platform::Font> font;
    static bool tried = false;
    if (!tried) {
        tried = true;
        auto f = std::make_unique<platform::Font>();
        std::string path = platform::Font::FindDefaultPath();
        if (!path.empty() && f->Load(path))
            font = std::move(f);
    }
    return font.get();
}

class Canvas {
public:
    // The 255 fill makes an opaque white sheet. Blend changes only red, green and blue, so alpha
    // stays 255 throughout.
    Canvas(int w, int h) : w(w), h(h), px(static_cast<size_t>(w) * h * 4, 255) {}

    // Pixels outside the canvas are dropped here, so the drawing methods may pass coordinates that
    // run over the edge. The channel moves towards the colour by the fraction a: a red of 47 at
    // 0.22 over white gives 255 - 208 * 0.22 = 209.24, stored as 209.
    void Blend(int x, int y, Rgb c, float a)
    {
        if (x < 0 || y < 0 || x >= w || y >= h || a <= 0.0f)
            return;
        a = std::min(a, 1.0f);
        uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
        p[0] = static_cast<uint8_t>(p[0] + (c.r - p[0]) * a);
        p[1] = static_cast<uint8_t>(p[1] + (c.g - p[1]) * a);
        p[2] = static_cast<uint8_t>(p[2] + (c.b - p[2]) * a);
    }
    // The right and bottom edges are exclusive, so passing y and y + 1 draws a rule one pixel
    // high. The ranges are clipped before looping.
    void Rect(int x0, int y0, int x1, int y1, Rgb c, float a = 1.0f)
    {
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x)
                Blend(x, y, c, a);
    }
    /// An anti-aliased segment `width` pixels wide.
    void Line(double x0, double y0, double x1, double y1, Rgb c, double width)
    {
        // Coverage falls from 1 to 0 over one pixel around the half-width. For a width of 2.4, r
        // is 1.2: pixel centres up to 0.7 from the segment are solid and those beyond 1.7
        // untouched, which is why the box is grown by r + 1.
        const double r = width * 0.5;
        int minX = static_cast<int>(std::floor(std::min(x0, x1) - r - 1));
        int maxX = static_cast<int>(std::ceil(std::max(x0, x1) + r + 1));
        int minY = static_cast<int>(std::floor(std::min(y0, y1) - r - 1));
        int maxY = static_cast<int>(std::ceil(std::max(y0, y1) + r + 1));
        const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
        for (int y = minY; y <= maxY; ++y)
            for (int x = minX; x <= maxX; ++x) {
                // The nearest point of the segment to the pixel's centre, as a fraction of its
                // length. Clamping it gives round ends, and a segment of no length becomes a dot
                // instead of dividing by zero.
                double t =
                    len2 > 0 ? std::clamp(((x + 0.5 - x0) * dx + (y + 0.5 - y0) * dy) / len2, 0.0, 1.0) : 0.0;
                double ex = x0 + t * dx - (x + 0.5), ey = y0 + t * dy - (y + 0.5);
                double d = std::sqrt(ex * ex + ey * ey);
                Blend(x, y, c, static_cast<float>(std::clamp(r + 0.5 - d, 0.0, 1.0)));
            }
    }
    /// Text with its left end (or centre, or right end) at x and its baseline at y; returns its width.
    int Text(const std::string& s, int x, int y, int size, Rgb c, int align = -1)
    {
        platform::Font* font = ChartFont();
        if (!font)
            return 0;
        int ps = platform::Font::QuantizePixelSize(static_cast<float>(size));
        // The width has to be known before the first glyph is placed, because centred and
        // right-aligned text start to the left of x. Each byte is taken as one code point, so a
        // multi-byte UTF-8 character would be drawn as several glyphs.
        double width = 0;
        for (char ch : s)
            width += font->Advance(static_cast<unsigned char>(ch)) * ps;
        double pen = align < 0 ? x : align == 0 ? x - width * 0.5 : x - width;
        for (char ch : s) {
            uint32_t cp = static_cast<unsigned char>(ch);
            if (const platform::GlyphRaster* g = font->GetGlyph(cp, ps, 0)) {
                const platform::CpuTexture& atlas = font->atlas();
                for (int j = 0; j < g->height; ++j)
                    for (int i = 0; i < g->width; ++i) {
                        // The glyph's coverage is read from the atlas's alpha channel; the colour
                        // comes from the caller.
                        uint8_t a =
                            atlas.rgba[((static_cast<size_t>(g->y + j)) * atlas.width + g->x + i) * 4 + 3];
                        Blend(static_cast<int>(pen) + g->offsetX + i, y + g->offsetY + j, c, a / 255.0f);
                    }
            }
            pen += font->Advance(cp) * ps;
        }
        font->BeginFrame();
        return static_cast<int>(width);
    }

    int w, h;
    std::vector<uint8_t> px;
};

// Whole values and those from 100 up get no decimals, smaller fractions get one, and from 10000
// the value is given in thousands: 2.5 stays "2.5", 20000 becomes "20k".
std::string TickText(double v)
{
    char buf[32];
    double a = std::abs(v);
    if (a >= 10000)
        std::snprintf(buf, sizeof buf, "%.0fk", v / 1000.0);
    else if (a == std::floor(a) || a >= 100)
        std::snprintf(buf, sizeof buf, "%.0f", v);
    else
        std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

} // namespace

void Panel::AddLine(std::vector<double> x, std::vector<double> y, Rgb color, std::string label, bool dashed)
{
    Series s;
    s.x = std::move(x);
    s.y = std::move(y);
    s.color = color;
    s.label = std::move(label);
    s.dashed = dashed;
    series.push_back(std::move(s));
}

void Panel::AddSteps(std::vector<double> x, std::vector<double> y, Rgb color, std::string label)
{
    // AddLine appends the series, so back() is the one just added. Render tests steps before
    // dashed, so the dashed flag passed here does not break up the staircase.
    AddLine(std::move(x), std::move(y), color, std::move(label), true);
    series.back().steps = true;
}

// The lower edge is stored in y and the upper in y2. Render indexes both with the positions of x,
// so the three vectors must have the same length, with x ascending.
void Panel::AddBand(std::vector<double> x, std::vector<double> lo, std::vector<double> hi, Rgb color,
                    std::string label)
{
    Series s;
    s.x = std::move(x);
    s.y = std::move(lo);
    s.y2 = std::move(hi);
    s.color = color;
    s.label = std::move(label);
    s.band = true;
    series.push_back(std::move(s));
}

Chart::Chart(int width, int height, std::string title, std::string xLabel)
    : _w(width), _h(height), _title(std::move(title)), _xLabel(std::move(xLabel))
{}

// The reference points into a vector that the next AddPanel may reallocate. Finish filling one
// panel before adding another.
Panel& Chart::AddPanel(std::string yLabel)
{
    _panels.push_back({});
    _panels.back().yLabel = std::move(yLabel);
    return _panels.back();
}

std::vector<double> NiceTicks(double lo, double hi, int count)
{
    // Written as a negation so that an empty or reversed range, or a NaN bound, also gets a width
    // of 1.
    if (!(hi > lo))
        hi = lo + 1.0;
    // The step is the smallest of 1, 2, 2.5, 5 or 10 times a power of ten that reaches the raw
    // spacing. For 0 to 105 and a count of 5, raw is 21 and mag 10, so 20 is too small and 25 is
    // taken: 0, 25, 50, 75, 100.
    double raw = (hi - lo) / std::max(1, count);
    double mag = platform::pmath::Pow(10.0, std::floor(platform::pmath::Log10(raw)));
    double step = mag;
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * mag >= raw) {
            step = m * mag;
            break;
        }
    std::vector<double> ticks;
    // Ticks are multiples of the step inside the range, not at its ends. The small tolerances keep
    // an end tick that rounding would push just outside, and a value that should be zero is stored
    // as exactly 0 so it does not print as "-0".
    for (double v = std::ceil(lo / step - 1e-9) * step; v <= hi + step * 1e-9; v += step)
        ticks.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
    return ticks;
}

std::vector<uint8_t> Chart::Render() const
{
    Canvas c(_w, _h);
    const int left = 78, right = 24, top = 76, bottom = 56, gap = 52;
    c.Text(_title, left, 32, 22, kInk);
    const int n = std::max<int>(1, static_cast<int>(_panels.size()));
    // What remains after the margins and the gaps is shared equally. At a height of 960 with three
    // panels: (960 - 76 - 56 - 104) / 3 = 241 pixels each.
    const int panelH = (_h - top - bottom - gap * (n - 1)) / n;

    double xMin = 1e300, xMax = -1e300;
    for (const Panel& p : _panels)
        for (const Series& s : p.series)
            for (double x : s.x) {
                xMin = std::min(xMin, x);
                xMax = std::max(xMax, x);
            }
    // Still inverted means that no series has a point. This fallback and the widening below keep
    // sx from dividing by zero, the latter when there is a single level.
    if (xMin > xMax) {
        xMin = 0;
        xMax = 1;
    }
    if (xMax - xMin < 1e-9)
        xMax = xMin + 1;
    const int x0 = left, x1 = _w - right;
    auto sx = [&](double x) { return x0 + (x - xMin) / (xMax - xMin) * (x1 - x0); };
    // Asking for no more ticks than there are levels keeps the step at whole levels on short runs:
    // for 1 to 5 the spacing is 4 / 5 = 0.8, which rounds up to 1.
    const std::vector<double> xTicks = NiceTicks(xMin, xMax, std::min(10, static_cast<int>(xMax - xMin) + 1));

    for (int pi = 0; pi < static_cast<int>(_panels.size()); ++pi) {
        const Panel& p = _panels[pi];
        const int y0 = top + pi * (panelH + gap), y1 = y0 + panelH;
        // Both start at 0, so zero is part of the y range and yTicks has at least that one tick
        // for back() and front() below.
        double yMax = 0.0;
        double yMin = 0.0;
        for (const Series& s : p.series) {
            for (double v : s.y)
                yMax = std::max(yMax, v), yMin = std::min(yMin, v);
            for (double v : s.y2)
                yMax = std::max(yMax, v);
        }
        // The 5 % headroom lets a round tick just above the data become the panel's top. A maximum
        // of 96 gives 100.8, a step of 25 and a top tick at 100; without it the ticks would stop
        // at 80.
        std::vector<double> yTicks = NiceTicks(yMin, yMax > yMin ? yMax * 1.05 : yMin + 1.0, 5);
        const double yTop = std::max(yTicks.back(), yMax), yBottom = std::min(yTicks.front(), yMin);
        // Pixel rows grow downwards, so the value is subtracted from the bottom edge y1.
        auto sy = [&](double y) { return y1 - (y - yBottom) / (yTop - yBottom) * (y1 - y0); };

        for (double t : yTicks) {
            int y = static_cast<int>(std::lround(sy(t)));
            c.Rect(x0, y, x1, y + 1, kGrid);
            c.Text(TickText(t), x0 - 8, y + 5, 13, kAxis, 1);
        }
        for (double t : xTicks) {
            int x = static_cast<int>(std::lround(sx(t)));
            c.Rect(x, y0, x + 1, y1, kGrid);
            c.Text(TickText(t), x, y1 + 18, 13, kAxis, 0);
        }
        c.Rect(x0, y1, x1, y1 + 1, kAxis);
        c.Rect(x0, y0, x0 + 1, y1, kAxis);
        c.Text(p.yLabel, x0, y0 - 8, 15, kInk);

        // Bands go first so that the lines stay on top. Working by pixel column blends each pixel
        // of a band once, giving an even tint with no darker seams where segments meet.
        for (const Series& s : p.series) {
            if (!s.band || s.x.size() < 2)
                continue;
            for (int x = static_cast<int>(sx(s.x.front())); x <= static_cast<int>(sx(s.x.back())); ++x) {
                double lx = xMin + (x + 0.5 - x0) / (x1 - x0) * (xMax - xMin);
                size_t k = 1;
                while (k + 1 < s.x.size() && s.x[k] < lx)
                    ++k;
                // The clamp holds the end values for columns slightly outside the data, and the
                // 1e-9 floor covers two points at the same x.
                double t = std::clamp((lx - s.x[k - 1]) / std::max(1e-9, s.x[k] - s.x[k - 1]), 0.0, 1.0);
                double lo = s.y[k - 1] + (s.y[k] - s.y[k - 1]) * t;
                double hi = s.y2[k - 1] + (s.y2[k] - s.y2[k - 1]) * t;
                for (int y = static_cast<int>(sy(hi)); y <= static_cast<int>(sy(lo)); ++y)
                    c.Blend(x, y, s.color, 0.22f);
            }
        }
        for (const Series& s : p.series) {
            if (s.band)
                continue;
            for (size_t k = 1; k < s.x.size(); ++k) {
                double ax = sx(s.x[k - 1]), ay = sy(s.y[k - 1]), bx = sx(s.x[k]), by = sy(s.y[k]);
                if (s.steps) {
                    // The old value holds up to the next x, then jumps: a price of 100 at level 1
                    // and 150 at level 2 runs flat at 100 until level 2.
                    c.Line(ax, ay, bx, ay, s.color, 2.0);
                    c.Line(bx, ay, bx, by, s.color, 2.0);
                } else if (s.dashed) {
                    double len = platform::pmath::Hypot(bx - ax, by - ay);
                    // Dashes of 7 pixels start every 12, counted afresh from each point.
                    // Coincident points have a length of 0 and skip the loop, so nothing is
                    // divided by it.
                    for (double d = 0; d < len; d += 12.0) {
                        double e = std::min(len, d + 7.0);
                        c.Line(ax + (bx - ax) * d / len, ay + (by - ay) * d / len, ax + (bx - ax) * e / len,
                               ay + (by - ay) * e / len, s.color, 2.2);
                    }
                } else {
                    c.Line(ax, ay, bx, by, s.color, 2.4);
                }
            }
            // The loop above needs two points, so a lone one is drawn as a short thick mark.
            if (s.x.size() == 1)
                c.Line(sx(s.x[0]) - 2, sy(s.y[0]), sx(s.x[0]) + 2, sy(s.y[0]), s.color, 4.0);
        }
        // The legend, right-aligned along the panel's top edge.
        int lx = x1;
        // Entries are placed from the right edge leftwards, so walking the series backwards makes
        // them read left to right in the order they were added.
        for (auto it = p.series.rbegin(); it != p.series.rend(); ++it) {
            if (it->label.empty())
                continue;
            int tw = c.Text(it->label, lx, y0 - 8, 13, kInk, 1);
            lx -= tw + 6;
            if (it->band)
                c.Rect(lx - 18, y0 - 18, lx, y0 - 8, it->color, 0.3f);
            else
                c.Rect(lx - 18, y0 - 14, lx, y0 - 11, it->color);
            lx -= 34;
        }
    }
    c.Text(_xLabel, (x0 + x1) / 2, _h - 14, 15, kInk, 0);
    // A member of a local is not moved implicitly on return; without the move the whole pixel
    // buffer would be copied.
    return std::move(c.px);
}

namespace {

// Most significant byte first, as PNG requires: 960 is written as 00 00 03 C0.
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

/// Appends a PNG chunk: length, type, data and the CRC of type and data.
void PutChunk(std::vector<uint8_t>& out, const char (&type)[5], const uint8_t* data, size_t size)
{
    PutU32(out, static_cast<uint32_t>(size));
    // Marked after the length, because the CRC covers the type and data only. The type's
    // terminating zero is left out below.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    PutU32(out, static_cast<uint32_t>(crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start))));
}

/// The PNG of `rgba` (top row first), each row filtered as the difference from the pixel on its left and
/// deflated with zlib's fastest setting: the charts are written while the designer waits for the
/// simulation's end, and their flat colours compress as well that way as with stb's slower search.
bool EncodePng(int w, int h, const std::vector<uint8_t>& rgba, std::vector<uint8_t>& png)
{
    const size_t stride = static_cast<size_t>(w) * 4;
    // Each row has one extra byte in front for its filter number.
    std::vector<uint8_t> rows((stride + 1) * static_cast<size_t>(h));
    for (size_t y = 0; y < static_cast<size_t>(h); ++y) {
        uint8_t* r = &rows[y * (stride + 1)];
        const uint8_t* p = &rgba[y * stride];
        r[0] = 1; // the Sub filter
        // The difference wraps modulo 256, which a decoder undoes by adding: 10 after 250 is
        // stored as 16. The first pixel has no left neighbour and is kept as it is.
        for (size_t i = 0; i < stride; ++i)
            r[1 + i] = static_cast<uint8_t>(p[i] - (i >= 4 ? p[i - 4] : 0));
    }
    // The worst-case size on the way in; compress2 replaces it with the real one, so the IDAT
    // chunk must use packedSize and not packed.size().
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), Z_BEST_SPEED) !=
        Z_OK)
        return false;
    static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    png.assign(kSignature, kSignature + sizeof kSignature);
    std::vector<uint8_t> header;
    PutU32(header, static_cast<uint32_t>(w));
    PutU32(header, static_cast<uint32_t>(h));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits per channel, RGBA, deflate, adaptive, no interlace
    PutChunk(png, "IHDR", header.data(), header.size());
    PutChunk(png, "IDAT", packed.data(), packedSize);
    PutChunk(png, "IEND", nullptr, 0);
    return true;
}

} // namespace

bool Chart::Write(const std::string& path, std::string& error) const
{
    std::vector<uint8_t> png;
    if (!EncodePng(_w, _h, Render(), png)) {
        error = "cannot compress the chart " + path;
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // fclose stands first so that the file is closed even after a failed write, and its own result
    // counts because buffered data may only fail to reach the disk then.
    if (f)
        ok = std::fclose(f) == 0 && ok;
    if (!ok)
        error = "cannot write " + path;
    return ok;
}

} // namespace game::sim
