// The play scene on screens of every shape: what it really draws (the camera's view of the
// laid map, the pads' arrows, the title, the turn clock) keeps the board whole and centred,
// and the pads and the clock in the window, off the board and off the title, with one hero and
// with two.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/tilemap.h"
#include "presentation/joystick_updater.h"
#include "tests/engine/play_scene.h"

namespace zelvane::testing {
namespace {

using platform::Rect;

// Eleven cells spanning world x from -6 to 5: one more on the left of the origin than on
// its right, so a camera on x = 0 shows it off-centre.
const std::vector<std::string> ONE_HERO = {
    "###########",  //
    "#S........#",  //
    "#.........#",  //
    "#........E#",  //
    "###########",
};
const std::vector<std::string> TWO_HEROES = {
    "###########",  //
    "#S........#",  //
    "#.........#",  //
    "#2......FE#",  //
    "###########",
};

constexpr float EPS = 0.5f;  // pixels

Rect unite(Rect a, Rect b) {
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}
bool inside(Rect in, Rect out) {
    return in.x >= out.x - EPS && in.y >= out.y - EPS && in.x + in.w <= out.x + out.w + EPS &&
           in.y + in.h <= out.y + out.h + EPS;
}
bool overlap(Rect a, Rect b) {
    return a.x < b.x + b.w - EPS && b.x < a.x + a.w - EPS && a.y < b.y + b.h - EPS &&
           b.y < a.y + a.h - EPS;
}

// A widget's rectangle in screen pixels.
Rect pixels(const platform::GameObject& o) {
    const auto* rt = o.getComponent<platform::RectTransform>();
    const Rect r = rt->rect();
    const float s = rt->canvas()->scaleFactor;
    return {r.x * s, r.y * s, r.w * s, r.h * s};
}

TEST(PlayScreen, TheBoardIsWholeAndCentredAndThePadsKeepOffIt) {
    const level::AsciiLevelOptions at{{-6, -2, 0}};
    const struct {
        int w, h;
    } sizes[] = {{390, 844}, {844, 390}, {450, 800}, {1000, 600}, {1280, 1024}};
    for (const auto* picture : {&ONE_HERO, &TWO_HEROES}) {
        PlayScene s(*picture, at);
        const int heroes = s.rules().playerCount;
        for (const auto size : sizes) {
            SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h) + ", " +
                         std::to_string(heroes) + " hero(es)");
            s.engine.setScreenSize(size.w, size.h);
            s.frames(2);  // the fitting runs after the updates; the pads follow a frame later
            const auto* cam = platform::Camera::main(s.engine);
            ASSERT_NE(cam, nullptr);
            const platform::Tilemap& map = *s.rules().tilemap;
            const platform::BoundsInt b = map.cellBounds();
            ASSERT_EQ(b.position.x, -6);
            const auto lo = cam->worldToScreenPoint(map.cellToWorld(b.position));
            const auto hi = cam->worldToScreenPoint(map.cellToWorld(b.position + b.size));
            const Rect board{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
            const Rect window{0, 0, static_cast<float>(size.w), static_cast<float>(size.h)};
            const Rect title = pixels(*s.engine.scene().findRoot("HUD")->findDescendant("Title"));

            // The turn clock and its figures: in the window, clear of the title and the board.
            const Rect clock =
                pixels(*s.engine.scene().findRoot("HUD")->findDescendant("TurnClock"));

            EXPECT_TRUE(inside(board, window));
            EXPECT_FALSE(overlap(board, title));
            EXPECT_TRUE(inside(clock, window));
            EXPECT_FALSE(overlap(clock, title));
            EXPECT_FALSE(overlap(clock, board));
            // Two pads mirror each other and one pad alone sits under the board in
            // portrait, so the board is in the window's middle there.
            if (heroes == 2 || size.h > size.w) {
                EXPECT_NEAR(board.x + board.w / 2, window.w / 2, EPS);
            }

            Rect pads[2];
            for (int p = 0; p < heroes; ++p) {
                const auto& pad = *s.rules().joystickUpdater[static_cast<size_t>(p)];
                ASSERT_TRUE(pad.gameObject().activeInHierarchy());
                Rect drawn = pixels(pad.topVisual->gameObject());
                for (const auto* arrow : {&pad.leftVisual, &pad.bottomVisual, &pad.rightVisual})
                    drawn = unite(drawn, pixels((*arrow)->gameObject()));
                pads[p] = drawn;
                SCOPED_TRACE("pad " + std::to_string(p + 1));
                EXPECT_TRUE(inside(drawn, window));
                EXPECT_FALSE(overlap(drawn, board));
                EXPECT_FALSE(overlap(drawn, title));
                EXPECT_FALSE(overlap(drawn, clock));
                // Touches go where the pad is drawn.
                const auto c = pad.InputStaticScreenPosition();
                EXPECT_NEAR(c.x, drawn.x + drawn.w / 2, EPS);
                EXPECT_NEAR(c.y, drawn.y + drawn.h / 2, EPS);
            }
            if (heroes == 2) {
                EXPECT_FALSE(overlap(pads[0], pads[1]));
            }
        }
    }
}

// The in-level menu's line rests under the title's middle, between it and the clock's row:
// beside the clock in landscape, and with a notch or rounded corners taking their insets.
TEST(PlayScreen, TheMenuLineRestsUnderTheTitle) {
    PlayScene s(ONE_HERO, level::AsciiLevelOptions{{-6, -2, 0}});
    const struct {
        int w, h;
        platform::Insets safe;
    } cases[] = {{450, 800, {}},
                 {390, 844, {47, 0, 34, 0}},
                 {1280, 720, {}},
                 {1280, 720, {0, 60, 21, 20}},
                 {844, 390, {0, 47, 21, 47}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + ", top inset " +
                     std::to_string(c.safe.top) + ", left " + std::to_string(c.safe.left));
        s.engine.setScreenSize(c.w, c.h);
        s.engine.setSafeArea(c.safe);
        s.frames(2);
        const Rect title = pixels(*s.engine.scene().findRoot("HUD")->findDescendant("Title"));
        const Rect line = pixels(*s.engine.scene().findRoot("Menu")->findDescendant("MenuLine"));
        const float scale = title.h / 52;  // canvas units to pixels
        EXPECT_NEAR(line.x + line.w / 2, title.x + title.w / 2, EPS);
        // The title's box is 52 units high and the clock's row starts 2 units under it.
        const float under = (title.y + title.h / 2) - (line.y + line.h / 2);
        EXPECT_NEAR(std::abs(under), 27 * scale, EPS);
    }
}

}  // namespace
}  // namespace zelvane::testing
