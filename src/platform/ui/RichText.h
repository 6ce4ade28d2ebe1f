#pragma once
// Rich-text markup for labels: <size=N> and </size>, <color=#RRGGBB> (or #RRGGBBAA) and </color>, <br>.
// Size and colour tags nest (a closing tag returns to the enclosing value); <b> and <i> are accepted and
// ignored (the one font is bold already); any other tag, and a malformed one, stays in the text as typed,
// so a mistake shows on screen instead of vanishing.

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

/// One character of parsed text with its style.
struct StyledChar {
    uint32_t codepoint = 0; ///< Unicode; '\n' is a line break (from a newline or <br>)
    float size = 0.0f;      ///< [Units: canvas units] em size
    uint32_t rgba = 0;      ///< packed tag colour (0xAABBGGRR), used when baseColor is false
    bool baseColor = true;  ///< true: drawn in the text's own colour
};

/// Decodes UTF-8 `text` (invalid bytes become U+FFFD) into `out` (cleared first). With `richText` false
/// every character is literal.
void ParseRichText(std::string_view text, float baseSize, bool richText, std::vector<StyledChar>& out);

} // namespace platform
