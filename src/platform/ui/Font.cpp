/*
 * Loads a TrueType font through stb_truetype, answers metric queries in ems, and rasterizes glyphs
 * on demand into one growing RGBA atlas. GetGlyph looks in the raster cache first, then draws the
 * glyph, optionally thickens it, packs it and records where it landed. When the atlas cannot take
 * another glyph, the reset waits for BeginFrame, so positions handed out earlier stay valid until
 * then. Load and ReserveTop clear the atlas at once, and the reserved top rows are copied back on
 * each clear.
 */
#include "platform/ui/Font.h"

#include "platform/core/Assert.h"
#include "platform/core/Log.h"

#include <stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_map>

namespace platform {

namespace {

constexpr int kAtlasWidth = 1024;
constexpr int kAtlasStartHeight = 512;
constexpr int kAtlasMaxHeight = 4096;
constexpr int kMaxOutline = 32;
uint64_t g_nextGeneration = 1;

struct GlyphInfo {
    int index = 0;
    float advance = 0.0f; ///< per em
    bool cached = false;
};

uint64_t RasterKey(uint32_t codepoint, int pixelSize, int outlinePx)
{
    // The codepoint takes the low 21 bits, enough for all of Unicode, the size the next 12 and the
    // outline the rest. Sizes must stay below 4096 or they would run into the outline bits.
    return static_cast<uint64_t>(codepoint) | (static_cast<uint64_t>(pixelSize) << 21) |
           (static_cast<uint64_t>(outlinePx) << 33);
}

} // namespace

struct Font::Impl {
    std::string path;
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    bool loaded = false;
    uint64_t generation = 0;
    float emScale = 0.0f; ///< font units to ems
    float ascent = 0.8f, descent = -0.2f, lineGap = 0.0f;

    // Const queries such as Advance fill these caches, so they must not run on two threads at
    // once.
    mutable std::array<GlyphInfo, 256> ascii{};
    mutable std::unordered_map<uint32_t, GlyphInfo> others;

    std::unordered_map<uint64_t, GlyphRaster> rasters;
    CpuTexture atlas;
    int penX = 1, penY = 1, rowHeight = 0;
    bool resetPending = false;
    std::vector<unsigned char> bitmap, grown;
    std::vector<uint8_t> reserved; ///< RGBA rows kept at the top of the atlas
    int reservedWidth = 0, reservedHeight = 0;

    const GlyphInfo& Info(uint32_t cp) const
    {
        GlyphInfo* g = nullptr;
        if (cp < ascii.size()) {
            g = &ascii[cp];
        } else {
            g = &others[cp];
        }
        if (!g->cached) {
            // Codepoints the font lacks are cached as well, with glyph index 0, which HasGlyph
            // tests for.
            g->cached = true;
            g->index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
            int adv = 0, lsb = 0;
            stbtt_GetGlyphHMetrics(&info, g->index, &adv, &lsb);
            g->advance = static_cast<float>(adv) * emScale;
        }
        return *g;
    }

    // Empties the raster map, so every GlyphRaster pointer returned before this call dangles. The
    // height doubles until the reserved rows and 512 more fit: 600 reserved rows need 1112, which
    // gives 2048.
    void ClearAtlas()
    {
        rasters.clear();
        atlas.width = kAtlasWidth;
        atlas.height = kAtlasStartHeight;
        while (atlas.height < reservedHeight + kAtlasStartHeight)
            atlas.height *= 2;
        atlas.linearFilter = true;
        atlas.rgba.assign(static_cast<size_t>(atlas.width) * atlas.height * 4, 0);
        // White everywhere, coverage in alpha: filtering at glyph edges then never darkens the colour.
        for (size_t i = 0; i < atlas.rgba.size(); i += 4)
            atlas.rgba[i] = atlas.rgba[i + 1] = atlas.rgba[i + 2] = 255;
        for (int y = 0; y < reservedHeight; ++y)
            std::copy_n(reserved.data() + static_cast<size_t>(y) * reservedWidth * 4, reservedWidth * 4,
                        atlas.rgba.data() + static_cast<size_t>(y) * atlas.width * 4);
        ++atlas.version;
        penX = 1;
        penY = reservedHeight + 1;
        rowHeight = 0;
        resetPending = false;
    }

    // Packs boxes left to right in rows, with a one-pixel gap so that linear filtering does not
    // pick up a neighbour. A row is as tall as its tallest box, and a box that does not fit the
    // remaining width starts a new row. Fails for a box wider than 1022 pixels or when the height
    // limit is reached.
    bool Reserve(int w, int h, int& outX, int& outY)
    {
        if (w + 2 > atlas.width)
            return false;
        if (penX + w + 1 > atlas.width) {
            penX = 1;
            penY += rowHeight + 1;
            rowHeight = 0;
        }
        while (penY + h + 1 > atlas.height) {
            if (atlas.height >= kAtlasMaxHeight)
                return false;
            // Rows keep their offsets when the texture grows downwards; only new white rows are added.
            size_t old = atlas.rgba.size();
            atlas.height *= 2;
            atlas.rgba.resize(static_cast<size_t>(atlas.width) * atlas.height * 4, 0);
            for (size_t i = old; i < atlas.rgba.size(); i += 4)
                atlas.rgba[i] = atlas.rgba[i + 1] = atlas.rgba[i + 2] = 255;
        }
        outX = penX;
        outY = penY;
        penX += w + 1;
        rowHeight = std::max(rowHeight, h);
        return true;
    }
};

Font::Font() : _impl(std::make_unique<Impl>())
{
    _impl->ClearAtlas();
}
Font::~Font() = default;

std::string Font::FindDefaultPath()
{
    static const char* const candidates[] = {
        "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    };
    // The error_code overload reports a missing or unreadable path as false instead of throwing.
    std::error_code ec;
    for (const char* p : candidates)
        if (std::filesystem::is_regular_file(p, ec))
            return p;
    return {};
}

bool Font::Load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Warning("font: cannot open {}", path);
        return false;
    }
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.empty()) {
        Log::Warning("font: {} is empty", path);
        return false;
    }
    int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
    stbtt_fontinfo info{};
    if (offset < 0 || !stbtt_InitFont(&info, data.data(), offset)) {
        Log::Warning("font: {} is not a TrueType font stb_truetype can read", path);
        return false;
    }
    // The font's state changes only from here on, so a failed load leaves the previous font in
    // use.
    Impl& m = *_impl;
    m.data = std::move(data);
    // stbtt_fontinfo points into the data it was made from: make it again over the moved buffer.
    stbtt_InitFont(&m.info, m.data.data(), offset);
    m.path = path;
    m.loaded = true;
    // Drawn from a counter shared by all fonts, so no two loads get the same number; 0 means
    // nothing was loaded yet.
    m.generation = g_nextGeneration++;
    // One over the units per em: in a font with 1000 units per em, an advance of 600 becomes 0.6.
    m.emScale = stbtt_ScaleForMappingEmToPixels(&m.info, 1.0f);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&m.info, &asc, &desc, &gap);
    m.ascent = static_cast<float>(asc) * m.emScale;
    m.descent = static_cast<float>(desc) * m.emScale;
    m.lineGap = static_cast<float>(gap) * m.emScale;
    // Cached indices and advances belong to the old font data and must go with it.
    m.ascii = {};
    m.others.clear();
    m.ClearAtlas();
    return true;
}

bool Font::IsLoaded() const
{
    return _impl->loaded;
}
const std::string& Font::path() const
{
    return _impl->path;
}
uint64_t Font::generation() const
{
    return _impl->generation;
}
float Font::ascent() const
{
    return _impl->ascent;
}
float Font::descent() const
{
    return _impl->descent;
}
float Font::lineGap() const
{
    return _impl->lineGap;
}

float Font::Advance(uint32_t codepoint) const
{
    return _impl->loaded ? _impl->Info(codepoint).advance : 0.0f;
}

float Font::Kerning(uint32_t left, uint32_t right) const
{
    if (!_impl->loaded)
        return 0.0f;
    int a = _impl->Info(left).index, b = _impl->Info(right).index;
    return static_cast<float>(stbtt_GetGlyphKernAdvance(&_impl->info, a, b)) * _impl->emScale;
}

bool Font::HasGlyph(uint32_t codepoint) const
{
    return _impl->loaded && _impl->Info(codepoint).index != 0;
}

// Rounds to steps of 1 up to 64, 2 up to 128 and 4 up to 256, so nearby large sizes share rasters.
// 65 becomes 66, 130 becomes 132, and 300 is capped at 256.
int Font::QuantizePixelSize(float px)
{
    int p = static_cast<int>(std::lround(px));
    if (p < 1)
        return 1;
    if (p <= 64)
        return p;
    if (p <= 128)
        return (p + 1) / 2 * 2;
    return std::min(256, (p + 2) / 4 * 4);
}

// The returned pointer survives later insertions, since unordered_map does not move its elements,
// but not a clearing of the atlas. Null means no font, a size that is not positive, or no room
// until the next reset.
const GlyphRaster* Font::GetGlyph(uint32_t codepoint, int pixelSize, int outlinePx)
{
    Impl& m = *_impl;
    if (!m.loaded || pixelSize <= 0)
        return nullptr;
    outlinePx = std::clamp(outlinePx, 0, kMaxOutline);
    const uint64_t key = RasterKey(codepoint, pixelSize, outlinePx);
    auto it = m.rasters.find(key);
    if (it != m.rasters.end())
        return &it->second;
    // While a reset is pending, cached glyphs are still served but new ones are refused, so none
    // is drawn just to be thrown away.
    if (m.resetPending)
        return nullptr;

    const GlyphInfo& gi = m.Info(codepoint);
    const float scale = stbtt_ScaleForMappingEmToPixels(&m.info, static_cast<float>(pixelSize));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&m.info, gi.index, scale, scale, &x0, &y0, &x1, &y1);
    GlyphRaster r;
    r.pixelSize = pixelSize;
    const int w = x1 - x0, h = y1 - y0;
    // Blank glyphs such as the space are cached without taking atlas room, so they are not
    // measured again.
    if (w <= 0 || h <= 0 || stbtt_IsGlyphEmpty(&m.info, gi.index))
        return &m.rasters.emplace(key, r).first->second;

    m.bitmap.assign(static_cast<size_t>(w) * h, 0);
    stbtt_MakeGlyphBitmap(&m.info, m.bitmap.data(), w, h, w, scale, scale, gi.index);
    const unsigned char* src = m.bitmap.data();
    int outW = w, outH = h;
    if (outlinePx > 0) {
        // Grow the coverage by a disc of radius outlinePx: each pixel takes the strongest neighbour, faded
        // by how far the neighbour lies past the radius, which keeps the outline's rim antialiased.
        const int rad = outlinePx;
        outW = w + 2 * rad;
        outH = h + 2 * rad;
        m.grown.assign(static_cast<size_t>(outW) * outH, 0);
        const int reach = rad + 1;
        for (int oy = 0; oy < outH; ++oy) {
            for (int ox = 0; ox < outW; ++ox) {
                float best = 0.0f;
                for (int dy = -reach; dy <= reach; ++dy) {
                    int sy = oy - rad + dy;
                    if (sy < 0 || sy >= h)
                        continue;
                    for (int dx = -reach; dx <= reach; ++dx) {
                        int sx = ox - rad + dx;
                        if (sx < 0 || sx >= w)
                            continue;
                        // With a radius of 2, a neighbour at distance 1 counts fully, one at
                        // distance 2 counts half, so coverage 255 gives 128, and one at distance
                        // 2.83 is skipped.
                        float wgt =
                            static_cast<float>(rad) + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy));
                        if (wgt <= 0.0f)
                            continue;
                        float v = static_cast<float>(src[sy * w + sx]) * std::min(wgt, 1.0f);
                        best = std::max(best, v);
                    }
                }
                m.grown[static_cast<size_t>(oy) * outW + ox] = static_cast<unsigned char>(best + 0.5f);
            }
        }
        src = m.grown.data();
        // The bitmap grew by the radius on each side, so its corner moves back by as much and the
        // glyph stays in place: a 10 x 12 glyph with outline 2 becomes 14 x 16.
        x0 -= rad;
        y0 -= rad;
    }
    int ax = 0, ay = 0;
    if (!m.Reserve(outW, outH, ax, ay)) {
        Log::Warning("font: glyph atlas full; clearing it before the next frame");
        // Clearing right here would invalidate rasters already returned this frame. The failed
        // glyph is not cached, so it is tried again after the reset.
        m.resetPending = true;
        return nullptr;
    }
    for (int y = 0; y < outH; ++y) {
        unsigned char* row = m.atlas.rgba.data() + (static_cast<size_t>(ay + y) * m.atlas.width + ax) * 4;
        // Only alpha is written; the colour stays the white set when the rows were created.
        for (int x = 0; x < outW; ++x)
            row[x * 4 + 3] = src[y * outW + x];
    }
    ++m.atlas.version;
    r.x = ax;
    r.y = ay;
    r.width = outW;
    r.height = outH;
    r.offsetX = x0;
    r.offsetY = y0;
    return &m.rasters.emplace(key, r).first->second;
}

// Sets aside the atlas's top rows for an image, keeping at most its left 1024 columns. If the
// pixel buffer is shorter than its stated size, the rows stay zero. Glyphs are dropped, as they
// must now start below these rows.
void Font::ReserveTop(const CpuTexture& image)
{
    Impl& m = *_impl;
    m.reservedWidth = std::min(image.width, kAtlasWidth);
    m.reservedHeight = image.height;
    m.reserved.assign(static_cast<size_t>(m.reservedWidth) * m.reservedHeight * 4, 0);
    if (image.rgba.size() >= static_cast<size_t>(image.width) * image.height * 4)
        for (int y = 0; y < m.reservedHeight; ++y)
            std::copy_n(image.rgba.data() + static_cast<size_t>(y) * image.width * 4, m.reservedWidth * 4,
                        m.reserved.data() + static_cast<size_t>(y) * m.reservedWidth * 4);
    m.ClearAtlas();
}

// Replaces the reserved pixels without disturbing any glyph. It writes both the kept copy, which
// later clears restore from, and the live atlas; the three buffers can differ in width, so each
// row is copied on its own.
void Font::FillReserved(const CpuTexture& image)
{
    Impl& m = *_impl;
    FP_ASSERT(image.width >= m.reservedWidth && image.height == m.reservedHeight &&
                  image.rgba.size() >= static_cast<size_t>(image.width) * image.height * 4,
              "FillReserved needs an image of the size given to ReserveTop");
    for (int y = 0; y < m.reservedHeight; ++y) {
        const uint8_t* row = image.rgba.data() + static_cast<size_t>(y) * image.width * 4;
        std::copy_n(row, m.reservedWidth * 4,
                    m.reserved.data() + static_cast<size_t>(y) * m.reservedWidth * 4);
        std::copy_n(row, m.reservedWidth * 4,
                    m.atlas.rgba.data() + static_cast<size_t>(y) * m.atlas.width * 4);
    }
    ++m.atlas.version;
}

// Call it before fetching the frame's glyphs: a pending reset happens here and invalidates
// pointers kept from earlier frames.
void Font::BeginFrame()
{
    if (_impl->resetPending)
        _impl->ClearAtlas();
}

const CpuTexture& Font::atlas() const
{
    return _impl->atlas;
}
int Font::RasterizedCount() const
{
    // Counts each size and outline of a codepoint separately, blank glyphs included.
    return static_cast<int>(_impl->rasters.size());
}

} // namespace platform
