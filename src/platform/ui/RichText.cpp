/*
 * Turns a UTF-8 string with inline tags into a flat list of code points, each carrying the size
 * and colour in force at its position. ParseRichText makes one pass over the text: at a '<' it
 * looks for a complete tag, has ParseSize or ParseColor check the value, and pushes or pops one of
 * two small stacks. Whatever is not a recognised tag falls through to DecodeUtf8, so rejected
 * markup is emitted as ordinary characters. Nothing is kept between calls except what the caller
 * holds in the output vector.
 */
#include "platform/ui/RichText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Capacity of the size stack and of the colour stack. An opening tag beyond it replaces the top
// entry instead of growing the stack.
constexpr int kMaxDepth = 16;

// Reads one UTF-8 sequence at text[i]; advances i.
uint32_t DecodeUtf8(std::string_view text, size_t& i)
{
    // The cast keeps bytes from 0x80 up from turning negative where char is signed.
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char c = byte(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    // Number of continuation bytes announced by the lead byte: 0xE2 gives 2. A stray continuation
    // byte (0x80 to 0xBF) or a lead of 0xF8 and above gives -1.
    int extra = c >= 0xF8 ? -1 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    // i + extra is the index of the sequence's last byte, so a sequence cut off by the end of the
    // text is rejected before it is read.
    if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for 1, 2 or 3 continuation
    // bytes. E2 82 AC starts as 0x2, becomes 0x82 and ends as 0x20AC.
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = byte(i + static_cast<size_t>(k));
        if ((cc & 0xC0) != 0x80) {
            // Only the lead byte is consumed, so the byte that broke the sequence is decoded on
            // its own next: E2 41 42 yields U+FFFD, 'A', 'B'.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

bool ParseHexByte(std::string_view s, uint32_t& out)
{
    if (s.size() != 2)
        return false;
    auto r = std::from_chars(s.data(), s.data() + 2, out, 16);
    // Both digits must be consumed; "1g" parses as 1 but stops early and is refused.
    return r.ec == std::errc() && r.ptr == s.data() + 2;
}

bool ParseColor(std::string_view v, uint32_t& rgba)
{
    // Quotes are removed only as a pair. The length test keeps a single '"' from counting as both
    // ends.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        v = v.substr(1, v.size() - 2);
    if (v.empty() || v[0] != '#' || (v.size() != 7 && v.size() != 9))
        return false;
    // Alpha stays 255 for the seven-character form.
    uint32_t r = 0, g = 0, b = 0, a = 255;
    if (!ParseHexByte(v.substr(1, 2), r) || !ParseHexByte(v.substr(3, 2), g) ||
        !ParseHexByte(v.substr(5, 2), b))
        return false;
    if (v.size() == 9 && !ParseHexByte(v.substr(7, 2), a))
        return false;
    // Red goes in the lowest byte: #FF8000 becomes 0xFF0080FF. The output is written only once the
    // whole value has parsed.
    rgba = r | (g << 8) | (b << 16) | (a << 24);
    return true;
}

bool ParseSize(std::string_view v, float& size)
{
    if (v.empty())
        return false;
    // A terminated copy for strtof (float from_chars is missing from the browser build's libc++); a size
    // tag never needs more than a few characters.
    char text[32];
    if (v.size() >= sizeof text || !(std::isdigit(static_cast<unsigned char>(v[0])) || v[0] == '.') ||
        v.find_first_of("xX") != std::string_view::npos)
        return false; // no sign, space, hex, inf or nan: only plain decimal sizes
    std::memcpy(text, v.data(), v.size());
    text[v.size()] = '\0';
    char* end = nullptr;
    size = std::strtof(text, &end);
    // The whole value must be used, so "24px" fails. Zero fails too, as does a number too large
    // for a float, which strtof returns as infinity.
    return end == text + v.size() && std::isfinite(size) && size > 0.0f;
}

// Only `a` is lowered, and only for ASCII letters, so `b` must be given in lower case.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

void ParseRichText(std::string_view text, float baseSize, bool richText, std::vector<StyledChar>& out)
{
    out.clear();
    float sizes[kMaxDepth];
    uint32_t colors[kMaxDepth];
    int sizeDepth = 0, colorDepth = 0;
    auto currentSize = [&] { return sizeDepth > 0 ? sizes[sizeDepth - 1] : baseSize; };
    auto push = [&](uint32_t cp) {
        StyledChar c;
        c.codepoint = cp;
        c.size = currentSize();
        c.baseColor = colorDepth == 0;
        c.rgba = colorDepth > 0 ? colors[colorDepth - 1] : 0;
        out.push_back(c);
    };

    size_t i = 0;
    while (i < text.size()) {
        if (richText && text[i] == '<') {
            size_t close = text.find('>', i + 1);
            size_t nextOpen = text.find('<', i + 1);
            // A tag counts only if its '>' comes before the next '<'. In "a < b <br>" the first
            // '<' is therefore literal and the break still works.
            if (close != std::string_view::npos && (nextOpen == std::string_view::npos || close < nextOpen)) {
                std::string_view tag = text.substr(i + 1, close - i - 1);
                bool handled = true;
                size_t eq = tag.find('=');
                std::string_view name = tag.substr(0, eq);
                std::string_view value =
                    eq == std::string_view::npos ? std::string_view{} : tag.substr(eq + 1);
                if (eq == std::string_view::npos &&
                    (EqualsNoCase(tag, "br") || EqualsNoCase(tag, "br/") || EqualsNoCase(tag, "br /"))) {
                    push('\n');
                } else if (eq != std::string_view::npos && EqualsNoCase(name, "size")) {
                    float s = 0.0f;
                    if (ParseSize(value, s)) {
                        if (sizeDepth < kMaxDepth)
                            sizes[sizeDepth++] = s;
                        else
                            sizes[kMaxDepth - 1] = s;
                    } else {
                        handled = false;
                    }
                } else if (eq == std::string_view::npos && EqualsNoCase(tag, "/size")) {
                    // A closing tag with nothing open is swallowed without effect.
                    if (sizeDepth > 0)
                        --sizeDepth;
                } else if (eq != std::string_view::npos && EqualsNoCase(name, "color")) {
                    uint32_t c = 0;
                    if (ParseColor(value, c)) {
                        if (colorDepth < kMaxDepth)
                            colors[colorDepth++] = c;
                        else
                            colors[kMaxDepth - 1] = c;
                    } else {
                        handled = false;
                    }
                } else if (eq == std::string_view::npos && EqualsNoCase(tag, "/color")) {
                    if (colorDepth > 0)
                        --colorDepth;
                } else if (eq == std::string_view::npos &&
                           (EqualsNoCase(tag, "b") || EqualsNoCase(tag, "/b") || EqualsNoCase(tag, "i") ||
                            EqualsNoCase(tag, "/i"))) {
                    // accepted, no effect
                } else {
                    handled = false;
                }
                // When the tag was not handled, i still points at the '<', so the decoder below
                // emits it and the rest follows as plain text.
                if (handled) {
                    i = close + 1;
                    continue;
                }
            }
        }
        uint32_t cp = DecodeUtf8(text, i);
        // Dropping carriage returns makes a CR LF pair count as one line break.
        if (cp == '\r')
            continue;
        push(cp);
    }
}

} // namespace platform
