// The play scene's screen layout, over the shipped levels' shapes and the phone, tablet and
// desktop window sizes: every cell shows with its margin, the board sits in the middle of the
// room it has, and no pad covers the board or the title or leaves the window.
#include "presentation/screen_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "presentation/camera_size_from_ratio.h"

namespace zelvane::presentation {
namespace {

using platform::Rect;
using platform::Vec2;

struct Size {
    int w, h;
};
// Phones in portrait and landscape, a tablet-like window, two desktop windows.
const Size SIZES[] = {{390, 844}, {844, 390}, {450, 800}, {1000, 600}, {1280, 1024}};

struct Board {
    const char* name;
    Rect cells;
};
// Shapes of shipped levels, by their extent in world units: symmetric about x = 0, one cell
// more on the right, one more on the left, the widest (12 cells), a flat one and the tall one.
const Board BOARDS[] = {
    {"x -5..5", {-5, -3, 10, 6}}, {"x -5..6", {-5, -3, 11, 7}}, {"x -6..5", {-6, -3, 11, 7}},
    {"x -6..6", {-6, -4, 12, 9}}, {"flat", {-6, -1, 11, 4}},    {"tall", {-2, -5, 5, 10}},
    {"tiny", {-1, -1, 3, 3}},  // a player's first room in the editor
};

constexpr float EPS = 0.01f;

// What the camera shows of a world rectangle, in pixels (origin bottom-left): the same
// projection as Camera::worldToScreenPoint.
Rect onScreen(const ScreenLayout& l, Size s, Rect world) {
    const float ppu = static_cast<float>(s.h) / (2 * l.orthographicSize);
    return {(world.x - l.cameraCentre.x) * ppu + static_cast<float>(s.w) / 2,
            (world.y - l.cameraCentre.y) * ppu + static_cast<float>(s.h) / 2, world.w * ppu,
            world.h * ppu};
}

Rect grown(Rect r, float by) { return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by}; }

bool inside(Rect inner, Rect outer) {
    return inner.x >= outer.x - EPS && inner.y >= outer.y - EPS &&
           inner.x + inner.w <= outer.x + outer.w + EPS &&
           inner.y + inner.h <= outer.y + outer.h + EPS;
}

bool overlap(Rect a, Rect b) {
    return a.x < b.x + b.w - EPS && b.x < a.x + a.w - EPS && a.y < b.y + b.h - EPS &&
           b.y < a.y + a.h - EPS;
}

std::string describe(const Rect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) +
           " x " + std::to_string(r.h) + ")";
}

// The drawn square of player p's pad, from what the scene is given: the anchored position
// (player two's mirrored) from the bottom centre, the scale, the canvas scale.
Rect padOnScreen(const ScreenLayout& l, Size s, float canvasScale, int player) {
    const float x = player == 1 ? -l.padAnchor.x : l.padAnchor.x;
    const Vec2 centre{static_cast<float>(s.w) / 2 + x * canvasScale, l.padAnchor.y * canvasScale};
    const float side = PAD_EXTENT * l.padScale * canvasScale;
    return {centre.x - side / 2, centre.y - side / 2, side, side};
}

ScreenLayout layoutFor(Size s, Rect cells, int pads) {
    ScreenLayoutRequest r;
    r.width = s.w;
    r.height = s.h;
    r.canvasScale = CameraSizeFromRatio::interfaceScale(std::min(s.w, s.h));
    r.board = cells;
    r.pads = pads;
    return layoutScreen(r);
}

TEST(ScreenLayout, EveryCellShowsWithItsMarginInTheMiddleOfTheRoomLeft) {
    for (const Board& b : BOARDS)
        for (const Size s : SIZES)
            for (int pads = 1; pads <= 2; ++pads) {
                SCOPED_TRACE(std::string(b.name) + " at " + std::to_string(s.w) + "x" +
                             std::to_string(s.h) + ", " + std::to_string(pads) + " pad(s)");
                const ScreenLayout l = layoutFor(s, b.cells, pads);
                const float scale = CameraSizeFromRatio::interfaceScale(std::min(s.w, s.h));
                const float ppu = static_cast<float>(s.h) / (2 * l.orthographicSize);
                const Rect cells = onScreen(l, s, b.cells);
                const Rect withMargin = grown(cells, BOARD_MARGIN * ppu);
                const Rect belowTitle{0, 0, static_cast<float>(s.w),
                                      static_cast<float>(s.h) - TITLE_BAND * scale};
                EXPECT_TRUE(inside(withMargin, belowTitle)) << describe(withMargin);
                EXPECT_TRUE(inside(withMargin, l.playArea)) << describe(withMargin);
                // As large as the room allows: the board reaches across or up and down it,
                // or a closer view would bring the menu strip down onto the pads.
                float padTop = 0;
                for (int p = 0; p < pads; ++p) {
                    const Rect pad = padOnScreen(l, s, scale, p);
                    padTop = std::max(padTop, pad.y + pad.h);
                }
                const float menuStrip = static_cast<float>(s.h) - MENU_STRIP * ppu;
                EXPECT_TRUE(std::abs(withMargin.w - l.playArea.w) < 0.5f ||
                            std::abs(withMargin.h - l.playArea.h) < 0.5f ||
                            menuStrip - padTop <= PAD_GAP * scale + 0.5f)
                    << describe(withMargin) << " in " << describe(l.playArea);
                // Centred up and down; across, under the title (the window's middle) unless
                // the board then meets a side of its room.
                const Vec2 centre{cells.x + cells.w / 2, cells.y + cells.h / 2};
                EXPECT_NEAR(centre.y, l.playArea.y + l.playArea.h / 2, 0.5f);
                const bool middle = std::abs(centre.x - static_cast<float>(s.w) / 2) < 0.5f;
                const bool meetsSide =
                    std::abs(withMargin.x - l.playArea.x) < 0.5f ||
                    std::abs(withMargin.x + withMargin.w - (l.playArea.x + l.playArea.w)) < 0.5f;
                EXPECT_TRUE(middle || meetsSide) << describe(cells);
            }
}

TEST(ScreenLayout, PadsStayInTheWindowOffTheBoardTheTitleAndTheMenuStrip) {
    for (const Board& b : BOARDS)
        for (const Size s : SIZES)
            for (int pads = 1; pads <= 2; ++pads) {
                SCOPED_TRACE(std::string(b.name) + " at " + std::to_string(s.w) + "x" +
                             std::to_string(s.h) + ", " + std::to_string(pads) + " pad(s)");
                const ScreenLayout l = layoutFor(s, b.cells, pads);
                const float scale = CameraSizeFromRatio::interfaceScale(std::min(s.w, s.h));
                const float ppu = static_cast<float>(s.h) / (2 * l.orthographicSize);
                const Rect board = grown(onScreen(l, s, b.cells), BOARD_MARGIN * ppu);
                const Rect window{0, 0, static_cast<float>(s.w), static_cast<float>(s.h)};
                // The title's rectangle: 18 below the top, 52 high, across the window.
                const Rect title{0, static_cast<float>(s.h) - 70 * scale, window.w, 52 * scale};
                // Touches in the top 2.5 world units belong to the in-level menu.
                const float menuStrip = static_cast<float>(s.h) - 2.5f * ppu;
                SCOPED_TRACE("menu strip from " + std::to_string(menuStrip));
                // Never shrunk beyond a thumb's reach (arrows about 48 pixels wide).
                EXPECT_GE(PAD_EXTENT * l.padScale * scale, 170);
                Rect placed[2];
                for (int p = 0; p < pads; ++p) {
                    placed[p] = padOnScreen(l, s, scale, p);
                    SCOPED_TRACE("pad " + std::to_string(p + 1) + " " + describe(placed[p]));
                    EXPECT_TRUE(inside(placed[p], window));
                    EXPECT_FALSE(overlap(placed[p], board)) << describe(board);
                    EXPECT_FALSE(overlap(placed[p], title));
                    EXPECT_LT(placed[p].y + placed[p].h, menuStrip);
                }
                if (pads == 2) {
                    EXPECT_FALSE(overlap(placed[0], placed[1]));
                }
            }
}

TEST(ScreenLayout, PortraitPutsThePadsBelowLandscapeUsesTheWidth) {
    struct Case {
        Size size;
        int pads;
        bool beside;
        float minWidthShare;  // of the window, taken by the board (cells and margin)
    } cases[] = {
        {{390, 844}, 1, false, 0.95f},  {{390, 844}, 2, false, 0.95f},
        {{450, 800}, 2, false, 0.95f},  {{844, 390}, 1, true, 0.6f},
        {{844, 390}, 2, true, 0.45f},   {{1000, 600}, 1, true, 0.75f},
        {{1000, 600}, 2, true, 0.55f},  {{1280, 1024}, 1, true, 0.7f},
        {{1280, 1024}, 2, false, 0.7f},  // two side columns would leave the board half
    };
    const Rect widest{-6, -3, 12, 7};  // cells -6 to 5
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.w) + "x" + std::to_string(c.size.h) + ", " +
                     std::to_string(c.pads) + " pad(s)");
        const ScreenLayout l = layoutFor(c.size, widest, c.pads);
        EXPECT_EQ(l.padsBeside, c.beside);
        EXPECT_GE(l.boardRect.w / static_cast<float>(c.size.w), c.minWidthShare);
        const float scale = CameraSizeFromRatio::interfaceScale(std::min(c.size.w, c.size.h));
        const Rect pad = padOnScreen(l, c.size, scale, 0);
        if (c.beside) {
            // Beside the board, in a lower corner: the right one alone, the left one for
            // player one of two.
            EXPECT_TRUE(c.pads == 1 ? pad.x >= l.boardRect.x + l.boardRect.w
                                    : pad.x + pad.w <= l.boardRect.x);
        } else {
            EXPECT_LE(pad.y + pad.h, l.boardRect.y);
        }
    }
}

TEST(ScreenLayout, TheTopBandTakesTheClocksRowUnderTheTitleWhenItCannotSitBeside) {
    const struct {
        Size s;
        bool below;
    } cases[] = {{{390, 844}, true},   {{450, 800}, true},    {{844, 390}, false},
                 {{1280, 720}, false}, {{1280, 1024}, false}, {{1000, 1000}, true},
                 {{500, 480}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.s.w) + "x" + std::to_string(c.s.h));
        const float scale = CameraSizeFromRatio::interfaceScale(std::min(c.s.w, c.s.h));
        const TitleBand band = titleBandFor(c.s.w / scale, c.s.h / scale);
        EXPECT_EQ(band.clockBelowTitle, c.below);
        // Beside the title the clock row and the title's room fit across the band.
        if (!band.clockBelowTitle) {
            EXPECT_GE(c.s.w / scale, CLOCK_BESIDE_MIN_WIDTH);
        }
        EXPECT_FLOAT_EQ(band.height, TITLE_BAND + (c.below ? CLOCK_ROW : 0));
        // The board keeps below the whole band.
        const ScreenLayout l = layoutFor(c.s, {-6, -3, 12, 7}, 1);
        EXPECT_FLOAT_EQ(l.titleBand, band.height * scale);
        EXPECT_LE(l.boardRect.y + l.boardRect.h, static_cast<float>(c.s.h) - l.titleBand + 0.5f);
    }
}

TEST(ScreenLayout, TheBandPadsAndBoardKeepInsideTheSafeArea) {
    // Phones and tablets both ways, bare and with a notch's insets (top, right, bottom, left).
    struct Case {
        Size size;
        platform::Insets insets;
        bool beside;  // with one pad
    } cases[] = {
        {{390, 844}, {}, false},
        {{390, 844}, {47, 0, 34, 0}, false},
        {{844, 390}, {}, true},
        {{844, 390}, {0, 47, 21, 47}, true},
        {{844, 390}, {0, 0, 21, 59}, true},  // the notch on one side only
        {{820, 1180}, {}, false},
        {{820, 1180}, {24, 0, 20, 0}, false},
        {{1180, 820}, {}, true},
        {{1180, 820}, {24, 0, 20, 0}, true},
    };
    for (const Case& c : cases)
        for (const Board& b : BOARDS)
            for (int pads = 1; pads <= 2; ++pads) {
                const platform::Insets& in = c.insets;
                SCOPED_TRACE(std::string(b.name) + " at " + std::to_string(c.size.w) + "x" +
                             std::to_string(c.size.h) + " insets " + std::to_string(in.top) + "," +
                             std::to_string(in.right) + "," + std::to_string(in.bottom) + "," +
                             std::to_string(in.left) + ", " + std::to_string(pads) + " pad(s)");
                ScreenLayoutRequest r;
                r.width = c.size.w;
                r.height = c.size.h;
                r.canvasScale = CameraSizeFromRatio::interfaceScale(std::min(c.size.w, c.size.h));
                r.board = b.cells;
                r.pads = pads;
                r.safeArea = in;
                const ScreenLayout l = layoutScreen(r);
                const float W = static_cast<float>(c.size.w), H = static_cast<float>(c.size.h);
                const Rect safe{in.left, in.bottom, W - in.left - in.right, H - in.top - in.bottom};
                const float ppu = H / (2 * l.orthographicSize);
                EXPECT_NEAR(ppu, l.pixelsPerUnit, 1e-3f);
                const Rect board = grown(onScreen(l, c.size, b.cells), BOARD_MARGIN * ppu);
                const Rect belowBand{safe.x, safe.y, safe.w, safe.h - l.titleBand};
                EXPECT_TRUE(inside(board, belowBand)) << describe(board);
                EXPECT_TRUE(inside(l.playArea, belowBand)) << describe(l.playArea);
                if (pads == 1 && std::string(b.name) == "x -6..6") {
                    EXPECT_EQ(l.padsBeside, c.beside);
                }
                const float menuStrip = H - in.top - MENU_STRIP * ppu;
                for (int p = 0; p < pads; ++p) {
                    const Rect pad = padOnScreen(l, c.size, r.canvasScale, p);
                    SCOPED_TRACE("pad " + std::to_string(p + 1) + " " + describe(pad));
                    EXPECT_TRUE(inside(pad, safe));
                    EXPECT_FALSE(overlap(pad, board)) << describe(board);
                    EXPECT_LT(pad.y + pad.h, menuStrip);
                    // What the layout reports is where the scene puts the pad.
                    const Rect told = l.padRects[static_cast<size_t>(p)];
                    EXPECT_NEAR(told.x, pad.x, 0.01f);
                    EXPECT_NEAR(told.y, pad.y, 0.01f);
                }
            }
}

TEST(ScreenLayout, ZeroOrImpossibleInsetsChangeNothing) {
    ScreenLayoutRequest r;
    r.width = 390;
    r.height = 844;
    r.board = {-6, -3, 12, 7};
    r.pads = 2;
    const ScreenLayout bare = layoutScreen(r);
    for (const platform::Insets in :
         {platform::Insets{}, platform::Insets{-5, -1, -9, 0}, platform::Insets{500, 0, 500, 0},
          platform::Insets{0, 300, 0, 300}}) {
        r.safeArea = in;
        const ScreenLayout l = layoutScreen(r);
        EXPECT_EQ(l.boardRect, bare.boardRect);
        EXPECT_EQ(l.padRects, bare.padRects);
        EXPECT_FLOAT_EQ(l.orthographicSize, bare.orthographicSize);
    }
}

TEST(ScreenLayout, WithoutPadsOrTitleTheBoardFillsTheWindowLikeZelvaneRender) {
    // An 8 x 3 room in a 200 x 100 picture: the width decides, 0.4 cell of ground each side.
    ScreenLayoutRequest r;
    r.width = 200;
    r.height = 100;
    r.board = {-4, -1, 8, 3};
    r.titleBand = false;
    const ScreenLayout l = layoutScreen(r);
    EXPECT_NEAR(l.pixelsPerUnit, 200 / 8.8f, 1e-3f);
    EXPECT_NEAR(l.cameraCentre.x, 0, 1e-4f);
    EXPECT_NEAR(l.cameraCentre.y, 0.5f, 1e-4f);
    EXPECT_EQ(l.pads, 0);
    EXPECT_EQ(l.titleBand, 0);
}

TEST(ScreenLayout, DegenerateRequestsGiveAFiniteLayout) {
    const ScreenLayoutRequest cases[] = {
        {0, 0, 1, {-5, -3, 10, 6}, 2, true},      // no window yet
        {450, 800, 0, {0, 0, 0, 0}, 1, true},     // no tiles, no scale
        {60, 40, 4, {-6, -3, 12, 7}, 2, true},    // far too small for its bands
        {450, 800, 1, {-5, -3, 10, 6}, 7, true},  // more pads than heroes
    };
    for (const auto& r : cases) {
        const ScreenLayout l = layoutScreen(r);
        EXPECT_TRUE(std::isfinite(l.orthographicSize) && l.orthographicSize > 0);
        EXPECT_TRUE(std::isfinite(l.cameraCentre.x) && std::isfinite(l.cameraCentre.y));
        EXPECT_TRUE(std::isfinite(l.padScale) && l.padScale >= 0 && l.padScale <= 1);
        EXPECT_LE(l.pads, 2);
    }
}

}  // namespace
}  // namespace zelvane::presentation
