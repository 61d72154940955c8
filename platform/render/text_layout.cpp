// Line breaking and the model of DejaVu Sans. The advance widths and overhangs below are the
// font's own (units of 1/2048 em), read from DejaVu Sans 2.37 as Debian ships it.
#include "platform/render/text_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zelvane::platform {

namespace {

constexpr float EM = 2048;
constexpr float LINE_SKIP = 2384;  // ascent 1901 + descent 483

// U+0020..U+007E.
constexpr std::uint16_t ASCII_REGULAR[95] = {
    651,  821,  942,  1716, 1303, 1946, 1597, 563,  799,  799,  1024, 1716, 651,  739,  651,  690,
    1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 690,  690,  1716, 1716, 1716, 1087,
    2048, 1401, 1405, 1430, 1577, 1294, 1178, 1587, 1540, 604,  604,  1343, 1141, 1767, 1532, 1612,
    1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403, 1251, 1403, 799,  690,  799,  1716, 1024,
    1024, 1255, 1300, 1126, 1300, 1260, 721,  1300, 1298, 569,  569,  1186, 569,  1995, 1298, 1253,
    1300, 1300, 842,  1067, 803,  1298, 1212, 1675, 1212, 1212, 1075, 1303, 690,  1303, 1716};
// Indexed by code point minus 0x20, like the regular table: 'A' is entry 33, 1585 units here
// against 1401. The tables must keep the same length and order, because advance() picks one by
// weight and uses the same index.
constexpr std::uint16_t ASCII_BOLD[95] = {
    713,  934,  1067, 1716, 1425, 2052, 1786, 627,  936,  936,  1071, 1716, 778,  850,  778,  748,
    1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 819,  819,  1716, 1716, 1716, 1188,
    2048, 1585, 1561, 1503, 1700, 1399, 1399, 1681, 1714, 762,  762,  1587, 1305, 2038, 1714, 1741,
    1501, 1741, 1577, 1475, 1397, 1663, 1585, 2259, 1579, 1483, 1485, 936,  748,  936,  1716, 1024,
    1024, 1382, 1466, 1214, 1466, 1389, 891,  1466, 1458, 702,  702,  1362, 702,  2134, 1458, 1407,
    1466, 1466, 1010, 1219, 979,  1458, 1335, 1892, 1321, 1335, 1192, 1458, 748,  1458, 1716};
// U+00A0..U+00FF (the accented letters of French and its neighbours).
constexpr std::uint16_t LATIN1_REGULAR[96] = {
    651,  821,  1303, 1303, 1303, 1303, 690,  1024, 1024, 2048, 965,  1253, 1716, 739,  2048, 1024,
    1024, 1716, 821,  821,  1024, 1303, 1303, 651,  1024, 821,  965,  1253, 1985, 1985, 1985, 1087,
    1401, 1401, 1401, 1401, 1401, 1401, 1995, 1430, 1294, 1294, 1294, 1294, 604,  604,  604,  604,
    1587, 1532, 1612, 1612, 1612, 1612, 1612, 1716, 1612, 1499, 1499, 1499, 1499, 1251, 1239, 1290,
    1255, 1255, 1255, 1255, 1255, 1255, 2011, 1126, 1260, 1260, 1260, 1260, 569,  569,  569,  569,
    1253, 1298, 1253, 1253, 1253, 1253, 1253, 1716, 1253, 1298, 1298, 1298, 1298, 1212, 1300, 1212};
// Indexed by code point minus 0xA0: é (0xE9) is entry 73, 1389 units here and 1260 in the regular
// table.
constexpr std::uint16_t LATIN1_BOLD[96] = {
    713,  934,  1425, 1425, 1303, 1425, 748,  1024, 1024, 2048, 1155, 1323, 1716, 850,  2048, 1024,
    1024, 1716, 897,  897,  1024, 1507, 1303, 778,  1024, 897,  1155, 1323, 2120, 2120, 2120, 1188,
    1585, 1585, 1585, 1585, 1585, 1585, 2222, 1503, 1399, 1399, 1399, 1399, 762,  762,  762,  762,
    1716, 1714, 1741, 1741, 1741, 1741, 1741, 1716, 1741, 1663, 1663, 1663, 1663, 1483, 1511, 1473,
    1382, 1382, 1382, 1382, 1382, 1382, 2146, 1214, 1389, 1389, 1389, 1389, 702,  702,  702,  702,
    1407, 1458, 1407, 1407, 1407, 1407, 1407, 1716, 1407, 1458, 1458, 1458, 1458, 1335, 1466, 1335};

// A character outside the two ranges above, with its advance in both weights. advance() searches
// these one by one, so their order does not matter.
struct Wide {
    char32_t code;
    std::uint16_t regular, bold;
};
// Other characters the interface uses: ligatures, dashes, quotes, arrows, marks.
constexpr Wide OTHERS[] = {
    {0x0152, 2191, 2390}, {0x0153, 2095, 2241}, {0x2013, 1024, 1024}, {0x2014, 2048, 2048},
    {0x2018, 651, 778},   {0x2019, 651, 778},   {0x201C, 1061, 1346}, {0x201D, 1061, 1346},
    {0x2026, 2048, 2048}, {0x202F, 409, 409},   {0x20AC, 1303, 1425}, {0x2190, 1716, 1716},
    {0x2191, 1716, 1716}, {0x2192, 1716, 1716}, {0x2193, 1716, 1716}, {0x2212, 1716, 1716},
    {0x25B2, 1575, 1575}, {0x25B6, 1575, 1575}, {0x25BC, 1575, 1575}, {0x25C0, 1575, 1575},
    {0x2713, 1716, 1716}, {0x2715, 1716, 1716}, {0x2717, 1716, 1716}};

// Glyphs whose ink reaches past their advance: to the left of the pen (at a line's start) or to
// the right of the next pen position (at a line's end); font units.
struct Overhang {
    // left applies only to the first character of a line and right only to the last; between
    // glyphs an overhang does not widen the line.
    char32_t code;
    std::uint16_t left, right, boldLeft, boldRight;
};
// Characters not listed count as having no overhang.
constexpr Overhang OVERHANGS[] = {
    {'J', 106, 0, 115, 0},  {'K', 0, 43, 0, 62},  {'T', 6, 6, 0, 0},    {'Y', 4, 4, 20, 20},
    {'_', 20, 20, 0, 0},    {'f', 0, 39, 0, 18},  {'j', 37, 0, 68, 0},  {'k', 0, 0, 0, 39},
    {0xCE, 2, 4, 0, 0},     {0xDD, 4, 4, 20, 20}, {0xEC, 57, 0, 43, 0}, {0xED, 0, 54, 0, 91},
    {0xEE, 34, 35, 27, 25}, {0xEF, 12, 13, 0, 0}};

// Whole pixels of `units` at a pixel size, rounded outwards as a glyph's bitmap is.
long pixelsOutward(long units, long px) { return (units * px + 2047) / 2048; }

// The next code point of UTF-8 text at `i` (advanced); a broken sequence reads as U+FFFD.
char32_t nextCodePoint(std::string_view s, size_t& i) {
    const auto lead = static_cast<unsigned char>(s[i++]);
    if (lead < 0x80) return lead;
    // The lead byte tells how many continuation bytes follow; a continuation byte in the lead's
    // place gives -1.
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    // Keeps the payload bits of the lead byte: 5, 4 or 3 of them for 1, 2 or 3 further bytes. For
    // é, C3 A9, this leaves 3, and the loop makes it 3 * 64 + 0x29 = 0xE9.
    char32_t c = lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so the next call starts with it. The lead byte
        // always is, so callers looping over a text are sure to finish.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    return c;
}

float advance(char32_t c, bool bold) {
    if (c >= 0x20 && c <= 0x7E) return (bold ? ASCII_BOLD : ASCII_REGULAR)[c - 0x20];
    if (c >= 0xA0 && c <= 0xFF) return (bold ? LATIN1_BOLD : LATIN1_REGULAR)[c - 0xA0];
    for (const Wide& w : OTHERS)
        if (w.code == c) return bold ? w.bold : w.regular;
    // Unknown characters, and control characters too, count as one em.
    return EM;
}

// Tells whether a word must stay on the line of the word before it, as French sets a space before
// these marks. Only the first character is looked at.
bool gluesToPrevious(std::string_view word) {
    if (word.empty()) return false;
    if (word.substr(0, 2) == "\xC2\xBB") return true;  // »
    const char c = word.front();
    return c == '!' || c == '?' || c == ':' || c == ';';
}

bool gluesToNext(std::string_view word) {
    // The length is checked first, because size() - 2 would wrap around for a shorter word.
    return word.size() >= 2 && word.substr(word.size() - 2) == "\xC2\xAB";  // «
}

}  // namespace

int fontPixelSize(float pixelSize) {
    // Every measurement below goes through this, so widths and line heights refer to the same
    // whole size. 16.5 becomes 17, and 3.2 becomes 4 through the lower limit.
    return std::clamp(static_cast<int>(std::lround(pixelSize)), 4, 400);
}

// Breaks each paragraph greedily: a word joins the line while the whole line, as measured by the
// callback, still fits. Line breaks already in the text are kept.
std::string wrapWords(std::string_view text, float maxWidth,
                      const std::function<float(std::string_view)>& width) {
    std::string out;
    size_t start = 0;
    // The comparison includes the end, so a text ending in a line break yields a last, empty
    // paragraph and keeps that break.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view paragraph = text.substr(start, end - start);
        // Words, with the unbreakable spaces kept inside them.
        std::vector<std::string> words;
        size_t at = 0;
        while (at <= paragraph.size()) {
            size_t space = paragraph.find(' ', at);
            if (space == std::string_view::npos) space = paragraph.size();
            const std::string_view word = paragraph.substr(at, space - at);
            // Leading, trailing and doubled spaces produce empty words, which are dropped; the
            // result has single spaces.
            if (!word.empty()) {
                // Glued words become one entry with the space inside, so no break can fall there:
                // "Oui ! Non" gives "Oui !" and "Non".
                if (!words.empty() && (gluesToPrevious(word) || gluesToNext(words.back())))
                    words.back().append(" ").append(word);
                else
                    words.emplace_back(word);
            }
            at = space + 1;
        }
        if (start > 0) out += '\n';
        std::string line;
        for (const std::string& w : words) {
            // The first word is taken without measuring. One wider than maxWidth therefore
            // overflows on a line of its own instead of being split or causing an empty line.
            if (line.empty()) {
                line = w;
                continue;
            }
            std::string candidate = line + " " + w;
            // At one unit per character and a limit of 10, "one two" measures 7 and stays, "one
            // two three" measures 13, so "three" starts a new line.
            if (width(candidate) <= maxWidth) {
                line = std::move(candidate);
            } else {
                out += line;
                out += '\n';
                line = w;
            }
        }
        out += line;
        start = end + 1;
    }
    return out;
}

// Adds up whole-pixel advances, then the ink that sticks out at both ends of the line.
float modelLineWidth(std::string_view line, float pixelSize, bool bold) {
    const long px = fontPixelSize(pixelSize);
    long w = 0;
    char32_t first = 0, last = 0;
    for (size_t i = 0; i < line.size();) {
        const char32_t c = nextCodePoint(line, i);
        if (c == '\n') continue;
        // Zero stands for no character yet. An empty line keeps it, matches no overhang and
        // measures 0.
        if (first == 0) first = c;
        last = c;
        // FreeType's arithmetic: the advance scaled to 1/64 pixel (rounded), then rounded to
        // a whole pixel, as a hinted glyph advances.
        const long units = static_cast<long>(advance(c, bold));
        // 'A' at 16 pixels: 1401 * 16 = 22416 units, which is 701 sixty-fourths and rounds to 11
        // pixels. Rounding happens per glyph, so scaling the sum of a line's units could give a
        // different width.
        const long sixtyFourths = (units * px + 16) / 32;
        w += (sixtyFourths + 32) / 64;
    }
    for (const Overhang& o : OVERHANGS) {
        // A single character is both first and last and gets both sides: a regular 'Y' at 16
        // pixels is 10 + 1 + 1 = 12 wide.
        if (o.code == first) w += pixelsOutward(bold ? o.boldLeft : o.left, px);
        if (o.code == last) w += pixelsOutward(bold ? o.boldRight : o.right, px);
    }
    return static_cast<float>(w);
}

float modelLineSkip(float pixelSize) {
    // At 16 pixels, 16 * 2384 / 2048 = 18.625, rounded up to 19.
    return std::ceil(static_cast<float>(fontPixelSize(pixelSize)) * LINE_SKIP / EM);
}

// Gives the widest line and the line count times the line skip, after wrapping if a width is
// given. Empty text has no height at all, not that of one line.
Vec2 modelTextSize(std::string_view text, float pixelSize, bool bold, float wrapWidth) {
    if (text.empty()) return {};
    std::string wrapped;
    if (wrapWidth > 0) {
        wrapped = wrapWords(text, wrapWidth,
                            [&](std::string_view l) { return modelLineWidth(l, pixelSize, bold); });
        // text now views the local string, which is declared outside the block so that it outlives
        // the loop below.
        text = wrapped;
    }
    float widest = 0;
    int lines = 0;
    size_t start = 0;
    // As in wrapWords, a final line break counts as one more line: "a\n" at 16 pixels is 38 high.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        widest = std::max(widest, modelLineWidth(text.substr(start, end - start), pixelSize, bold));
        ++lines;
        start = end + 1;
    }
    return {widest, static_cast<float>(lines) * modelLineSkip(pixelSize)};
}

}  // namespace zelvane::platform
