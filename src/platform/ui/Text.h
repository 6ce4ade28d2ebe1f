#pragma once
// A label drawn with the UI's TrueType font: size, colour, alignment, word wrapping, best-fit shrinking so
// the text stays inside its rect, a dark outline (on by default: white text with a dark outline reads on
// any background) and rich-text tags (see RichText.h). Glyphs are rasterised at the pixel size they are
// drawn at, so text stays crisp at every canvas scale.

#include "platform/ui/Graphic.h"
#include "platform/ui/RichText.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Font;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// One laid-out character: its pen position on the baseline in the rect's local space.
struct TextGlyph {
    uint32_t codepoint = 0;
    float x = 0.0f, y = 0.0f; ///< [Units: canvas units] relative to the pivot
    float size = 0.0f;        ///< [Units: canvas units] em size after best fit
    uint32_t rgba = 0;        ///< tag colour (0xAABBGGRR) when baseColor is false
    bool baseColor = true;
};

class Text final : public Graphic {
public:
    /// Labels let taps through by default (a HUD number over the joystick must not swallow the thumb);
    /// a tap on a button's label reaches the button's own image beneath it.
    Text() { raycastTarget = false; }

    int fontSize = 40; ///< [Units: canvas units] em size; labels stay at 28 or more
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;          ///< break lines at spaces (or inside a too-long word) to fit the width
    bool bestFit = false;      ///< shrink every size (tags too) until the text fits its rect
    int bestFitMinSize = 28;   ///< [Units: canvas units] best fit never goes below this
    bool richText = true;      ///< false: tags are shown as typed
    float lineSpacing = 1.0f;  ///< multiplies the font's line height
    float outlineWidth = 3.0f; ///< [Units: canvas units] 0: no outline
    Vector4 outlineColor = ColorFromHex(0x10161F); ///< its alpha is multiplied by the text's
    Font* font = nullptr;                          ///< null: the UI system's font

    const std::string& text() const { return _text; }
    /// Sets the text; setting the same text again costs nothing (no new layout).
    void SetText(std::string_view text);
    /// Lays the text out now if anything changed; false when no font is available.
    bool Layout();
    /// [Units: canvas units] the width of the widest line and the height of all lines, as laid out.
    Vector2 layoutSize() const { return _layoutSize; }
    /// The font size used after best fit.
    int appliedFontSize() const { return _appliedSize; }
    int lineCount() const { return static_cast<int>(_lines.size()); }
    const std::vector<TextGlyph>& glyphs() const { return _glyphs; }
    void Populate(UiMeshWriter& out) override;

private:
    struct Line {
        int start = 0, end = 0; ///< characters [start, end)
        float width = 0.0f;     ///< without trailing spaces
        float maxSize = 0.0f;
    };
    struct LayoutKey {
        uint64_t textVersion = 0;
        uint64_t fontGeneration = 0;
        const Font* font = nullptr;
        Rect rect;
        int fontSize = 0, bestFitMinSize = 0;
        TextAnchor alignment = TextAnchor::MiddleCenter;
        bool wrap = false, bestFit = false, richText = false;
        float lineSpacing = 0.0f;
        bool operator==(const LayoutKey&) const = default;
    };
    Font* ResolveFont() const;
    /// Breaks the parsed characters into lines at scale k; returns whether they fit `r`.
    bool BreakLines(const Font& f, float k, const Rect& r);
    void PlaceGlyphs(const Font& f, float k, const Rect& r);

    std::string _text;
    uint64_t _textVersion = 1;
    LayoutKey _key;
    bool _hasLayout = false;
    std::vector<StyledChar> _chars;
    std::vector<float> _xs, _advances;
    std::vector<Line> _lines;
    std::vector<TextGlyph> _glyphs;
    Vector2 _layoutSize{0.0f};
    float _totalHeight = 0.0f;
    int _appliedSize = 0;
};

} // namespace platform
