#pragma once
// A TrueType font (stb_truetype behind a pimpl) and its glyph atlas: glyphs are rasterised at the pixel
// size they are drawn at, on first use, into one RGBA CpuTexture (white, coverage in alpha), plain or with
// an outline grown around them. Metrics are per em: multiply by the font size in canvas units.

#include "platform/render/DrawList2D.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

/// Where one rasterised glyph lies in the atlas and how it sits on its pen position.
struct GlyphRaster {
    int x = 0, y = 0;          ///< [Units: atlas px] upper-left corner, rows from the top
    int width = 0, height = 0; ///< [Units: px] 0 for blanks (spaces)
    int offsetX = 0;           ///< [Units: px] from the pen position to the bitmap's left edge
    int offsetY = 0;   ///< [Units: px] from the baseline down to the bitmap's top edge (negative: above)
    int pixelSize = 0; ///< [Units: px per em] the size it was rasterised at
};

class Font {
public:
    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// The first font file present of Comfortaa Bold and DejaVu Sans Bold (the Debian packages' paths), or
    /// empty when neither is installed.
    static std::string FindDefaultPath();
    /// Reads and parses a .ttf file; false (and a warning) when it cannot. Clears the atlas.
    bool Load(const std::string& path);
    bool IsLoaded() const;
    const std::string& path() const;
    /// Changes with every successful Load of any font, so cached layouts can tell a new font.
    uint64_t generation() const;

    // Metrics per em (multiply by the size in canvas units)
    float ascent() const;  ///< above the baseline, positive
    float descent() const; ///< below the baseline, negative
    float lineGap() const;
    float lineHeight() const { return ascent() - descent() + lineGap(); }
    float Advance(uint32_t codepoint) const;
    float Kerning(uint32_t left, uint32_t right) const;
    bool HasGlyph(uint32_t codepoint) const;

    /// The pixel size actually rasterised for a glyph drawn at `px` pixels per em: whole pixels up to 64,
    /// then steps of 2 up to 128 and of 4 beyond, capped at 256, so scale animations reuse a few sizes.
    static int QuantizePixelSize(float px);
    /// The glyph at `pixelSize` (from QuantizePixelSize) with an outline `outlinePx` wide (0: plain),
    /// rasterised now if it is new. Null when the atlas is full: it is cleared at the next BeginFrame.
    const GlyphRaster* GetGlyph(uint32_t codepoint, int pixelSize, int outlinePx);
    /// Keeps a copy of `image` (at most 1024 wide) in the atlas's top rows, through every clear; glyphs are
    /// packed below it. The UI puts its sprites there, so a whole screen draws from one texture.
    /// An image without pixels reserves its rows blank, to be filled by FillReserved.
    void ReserveTop(const CpuTexture& image);
    /// Copies `image`'s pixels into the rows ReserveTop kept (same size), leaving the glyphs alone.
    void FillReserved(const CpuTexture& image);
    /// Clears the atlas if it ran out of room; the UI system calls it before each draw.
    void BeginFrame();
    const CpuTexture& atlas() const;
    int RasterizedCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace platform
