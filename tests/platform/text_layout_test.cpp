// The interface's text rule: wrap first, then shrink, within the rectangle; measured with the
// null renderer's model of the game's font.
#include "platform/render/text_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/render/canvas.h"
#include "platform/render/null_renderer.h"

namespace zelvane::platform {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

TEST(TextLayout, WrapsFirstThenShrinksWithinTheBox) {
    struct Case {
        const char* name;
        std::string text;
        float fontSize;
        bool wrap;
        Vec2 box;  // pixels, one pixel to a canvas unit
        float pixelSize;
        std::vector<std::string> lines;
        bool fits;
    } cases[] = {
        {"fits as it is", "Next level", 20, true, {200, 40}, 20, {"Next level"}, true},
        {"wraps at spaces before shrinking",
         "Tap or press a key to continue",
         16,
         true,
         {150, 60},
         16,
         {"Tap or press a key", "to continue"},
         true},
        {"shrinks when the wrapped lines are too tall",
         "Niveau suivant",
         20,
         true,
         {140, 40},
         18,
         {"Niveau suivant"},
         true},
        {"keeps French punctuation with its word",
         "Niveau réussi !",
         20,
         true,
         {100, 60},
         20,
         {"Niveau", "réussi !"},
         true},
        {"keeps the text's own line breaks",
         "Chapter 01\nLevel 02",
         20,
         true,
         {300, 60},
         20,
         {"Chapter 01", "Level 02"},
         true},
        {"one line shrinks without wrapping",
         "Harder puzzles, opened with keys",
         14,
         false,
         {210, 22},
         12,
         {"Harder puzzles, opened with keys"},
         true},
        {"never below the readable size",
         "Harder puzzles, opened with keys",
         14,
         false,
         {150, 22},
         12,
         {"Harder puzzles, opened with keys"},
         false},
        {"a word wider than the box overflows at the smallest size",
         "Unbreakable",
         30,
         true,
         {60, 100},
         20,
         {"Unbreakable"},
         false},
    };
    NullRenderer measure;
    for (const Case& c : cases) {
        UIText t;
        t.text = c.text;
        t.fontSize = c.fontSize;
        t.wrap = c.wrap;
        const TextLayout& laid = t.layout(measure, c.box, 1);
        EXPECT_EQ(laid.pixelSize, c.pixelSize) << c.name;
        EXPECT_EQ(linesOf(laid.lines), c.lines) << c.name;
        EXPECT_EQ(laid.fits, c.fits) << c.name;
        if (c.fits) {
            EXPECT_LE(laid.size.x, c.box.x) << c.name;
            EXPECT_LE(laid.size.y, c.box.y) << c.name;
        }
    }
}

TEST(TextLayout, TheSmallestSizeAndTheScaleOfTheCanvas) {
    UIText t;
    t.fontSize = 30;
    EXPECT_FLOAT_EQ(t.minFontSize(), 19.5f);  // 65 %
    t.fontSize = 14;
    EXPECT_FLOAT_EQ(t.minFontSize(), UIText::READABLE_SIZE);
    t.fontSize = 10;  // already small: keeps its size
    EXPECT_FLOAT_EQ(t.minFontSize(), 10);

    // At an interface scale of 1.5 the text is laid out at 1.5 times its size, in whole pixels.
    NullRenderer measure;
    t.text = "Tap or press a key to continue";
    t.fontSize = 15;
    const TextLayout& big = t.layout(measure, {270, 90}, 1.5f);
    EXPECT_EQ(big.pixelSize, 23);  // 22.5 rounded as the font is opened
    EXPECT_TRUE(big.fits);
    EXPECT_EQ(linesOf(big.lines).size(), 2u);
}

TEST(TextLayout, TheFontModelCountsCharactersNotBytes) {
    // "é" is two bytes and as wide as "e"; a bold face is wider; lines stand a skip apart.
    EXPECT_EQ(modelLineWidth("é", 20, false), modelLineWidth("e", 20, false));
    EXPECT_GT(modelLineWidth("Niveau", 20, true), modelLineWidth("Niveau", 20, false));
    EXPECT_EQ(modelTextSize("a\nb", 20, false).y, 2 * modelLineSkip(20));
    EXPECT_EQ(modelLineSkip(14), 17);  // DejaVu Sans at 14 px
    // Broken UTF-8 is measured, never read past its end.
    EXPECT_GT(modelLineWidth("\xC3", 20, false), 0);
    EXPECT_GT(modelLineWidth("a\xE2\x9C", 20, false), 0);
}

}  // namespace
}  // namespace zelvane::platform
