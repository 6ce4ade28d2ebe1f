/*
 * Checks text from markup to laid-out glyphs. The parser tests turn a string into styled
 * characters and write those back as a compact string, so that sizes, colours and breaks can be
 * compared at once. The drawing tests use the installed default font and check proportions and
 * limits, not exact pixels, because glyph shapes depend on that font. A change to the text or its
 * settings is followed by Layout before the results are read.
 */
#include "platform/ui/Text.h"

#include "UiFixture.h"

#include "platform/ui/Font.h"
#include "platform/ui/RichText.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

// Renders parsed text back as a string: characters as typed, "|" for a break, and a style marker before
// every character whose size or colour differs from the one before it.
std::string Describe(const std::vector<StyledChar>& chars)
{
    std::string out;
    // No character has a size of -1, so the first one gets a size marker. The base colour is
    // assumed at the start and is marked only on returning to it.
    float size = -1.0f;
    bool base = true;
    uint32_t rgba = 0;
    for (const StyledChar& c : chars) {
        // Size is written before colour, whatever the order of the tags. A tag with no character
        // after it leaves no trace.
        if (c.size != size) {
            out += fmt::format("[{}]", c.size);
            size = c.size;
        }
        // The packed colour counts only for characters with a colour of their own; for
        // base-coloured ones its value is ignored.
        if (c.baseColor != base || (!c.baseColor && c.rgba != rgba)) {
            out += c.baseColor ? std::string("[base]") : fmt::format("[#{:08X}]", c.rgba);
            base = c.baseColor;
            rgba = c.rgba;
        }
        if (c.codepoint == '\n')
            out += '|';
        else if (c.codepoint < 0x80)
            out += static_cast<char>(c.codepoint);
        else
            out += fmt::format("U+{:04X}", c.codepoint);
    }
    return out;
}

TEST(RichText, SizeAndColourRunsBreaksAndUnknownTags)
{
    struct Case {
        const char* name;
        const char* text;
        bool rich;
        const char* expected;
    };
    // Sizes nest, so a closing tag goes back one level: 40, 60, 20, 60, 40. Colours are packed
    // with red lowest: #FFC35A gives FF for alpha, then 5A, C3, FF. A lone C3 byte starts a
    // two-byte character that never ends and becomes one U+FFFD.
    const Case cases[] = {
        {"plain", "Lvl 3.", true, "[40]Lvl 3."},
        {"size until the next size tag", "<size=13>Quest<br><size=11>Kill 3", true, "[13]Quest|[11]Kill 3"},
        {"closing size returns to the enclosing one", "a<size=60>b<size=20>c</size>d</size>e", true,
         "[40]a[60]b[20]c[60]d[40]e"},
        {"colour run, packed as 0xAABBGGRR", "<color=#FFC35A>DONE</color>!", true,
         "[40][#FF5AC3FF]DONE[base]!"},
        {"colour with alpha", "<color=#11223380>x", true, "[40][#80332211]x"},
        {"colour and size together", "<br><color=#FFC35A><size=11>QUEST COMPLETED", true,
         "[40]|[11][#FF5AC3FF]QUEST COMPLETED"},
        {"bold and italic are accepted and dropped", "<b>big</b> <i>slant</i>", true, "[40]big slant"},
        {"unknown tags stay as typed", "<u>x</u>", true, "[40]<u>x</u>"},
        {"malformed tags stay as typed", "<size=big>x<color=red>y", true, "[40]<size=big>x<color=red>y"},
        {"a lone angle bracket", "a < b > c", true, "[40]a < b > c"},
        {"extra closing tags are harmless", "</size></color>z", true, "[40]z"},
        {"markup off shows the tags", "<size=13>a<br>b", false, "[40]<size=13>a<br>b"},
        {"newlines break too; utf-8 decodes", "caf\xC3\xA9\nok", true, "[40]cafU+00E9|ok"},
        {"broken utf-8 becomes the replacement character", "a\xC3", true, "[40]aU+FFFD"},
    };
    // One vector serves all cases, so the parser has to replace its contents and not append.
    std::vector<StyledChar> out;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 40 is the base size, used outside any size tag.
        ParseRichText(c.text, 40.0f, c.rich, out);
        EXPECT_EQ(Describe(out), c.expected);
    }
}

class TextDrawing : public uitest::UiFixture {};

TEST_F(TextDrawing, GlyphAtlasHasTheLetterAndTheWidthGrowsWithTheSize)
{
    Font* font = UiSystem::Get().DefaultFont();
    // The drawing tests depend on a font being present on the machine; the assertion stops here
    // before the null pointer is used.
    ASSERT_NE(font, nullptr) << "no UI font installed (fonts-comfortaa or fonts-dejavu-core)";
    const GlyphRaster* a = font->GetGlyph('A', 40, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_GT(a->width, 0);
    const CpuTexture& atlas = font->atlas();
    int covered = 0;
    // Counts atlas pixels that are more than half opaque within the glyph's rectangle; over a
    // tenth of it must be covered.
    for (int y = a->y; y < a->y + a->height; ++y)
        for (int x = a->x; x < a->x + a->width; ++x)
            covered += atlas.rgba[(static_cast<size_t>(y) * atlas.width + x) * 4 + 3] > 128 ? 1 : 0;
    EXPECT_GT(covered, a->width * a->height / 10);

    RectTransform* rt = MakeBox(root, {0, 0}, {1000, 400}, "Label");
    auto* text = rt->gameObject().AddComponent<Text>();
    // Without wrapping the four letters stay on one line, so the layout width is the width of the
    // text.
    text->wrap = false;
    text->SetText("AAAA");
    float previous = 0.0f;
    for (int size : {28, 40, 56, 96}) {
        SCOPED_TRACE(size);
        text->fontSize = size;
        ASSERT_TRUE(text->Layout());
        EXPECT_GT(text->layoutSize().x, previous);
        // The advance is per unit of font size, so width divided by size should be about four
        // advances at each size.
        EXPECT_NEAR(text->layoutSize().x / static_cast<float>(size), 4 * font->Advance('A'), 0.05f);
        previous = text->layoutSize().x;
    }
}

TEST_F(TextDrawing, WrapsAtSpacesAndBestFitShrinksUntilItFits)
{
    RectTransform* rt = MakeBox(root, {0, 0}, {400, 120}, "Label");
    auto* text = rt->gameObject().AddComponent<Text>();
    text->fontSize = 56;
    text->SetText("The weapon is not open yet");
    ASSERT_TRUE(text->Layout());
    EXPECT_GT(text->lineCount(), 1);
    // Half a unit of slack allows for rounding at the box's width of 400.
    EXPECT_LE(text->layoutSize().x, 400.5f);
    EXPECT_GT(text->layoutSize().y, 120.0f) << "too tall at 56 without best fit";

    // Best fit may now choose a size from 28 up to the font size of 56, and both width and height
    // must fit the box.
    text->bestFit = true;
    text->bestFitMinSize = 28;
    ASSERT_TRUE(text->Layout());
    EXPECT_LT(text->appliedFontSize(), 56);
    EXPECT_GE(text->appliedFontSize(), 28);
    EXPECT_LE(text->layoutSize().x, 400.5f);
    EXPECT_LE(text->layoutSize().y, 120.5f);
    // The glyphs must carry the reduced size; otherwise they would be drawn larger than the layout
    // that was measured.
    for (const TextGlyph& g : text->glyphs())
        EXPECT_EQ(g.size, static_cast<float>(text->appliedFontSize()));
}

} // namespace
