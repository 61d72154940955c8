// The on-screen pad: lighting an arrow, showing and hiding, colours and the mirrored place of
// player two's pad.
#include "presentation/joystick_updater.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>

#include "platform/input.h"
#include "platform/render/canvas.h"
#include "presentation/screen_layout.h"
#include "tests/presentation/scene_fixture.h"

namespace zelvane::presentation {
namespace {

using level::Orientation;
using platform::Color;
using platform::Sprite;
using platform::UIImage;

// Idle and lit pictures differ, and so do those of arrows and centre, so a sprite set on the wrong
// image fails a comparison.
const Sprite ARROW_IDLE{"ui/arrow_idle.svg"}, ARROW_LIT{"ui/arrow_lit.svg"};
const Sprite CENTRE_IDLE{"ui/centre_idle.svg"}, CENTRE_LIT{"ui/centre_lit.svg"};
const Color BLUE{0.2f, 0.4f, 1, 1}, ORANGE{1, 0.6f, 0.1f, 1};

class JoystickUpdaterTest : public testing::SceneTest {
protected:
    // The scene owns these objects. Each make() points the members at the newest pad, so pointers
    // copied before that call still refer to the older one.
    JoystickUpdater* pad = nullptr;
    platform::RectTransform* rect = nullptr;
    UIImage *top = nullptr, *left = nullptr, *bottom = nullptr, *right = nullptr, *centre = nullptr;

    // Builds the pad's root with its five images under a canvas, and the updater on a separate
    // object that reaches them through its fields. No frame runs here, so a test of colours or
    // position must call frames() first.
    void make(int playerId) {
        auto& canvas = object("Canvas");
        canvas.addComponent<platform::Canvas>();
        auto& root = object("Pad", &canvas);
        rect = &root.addComponent<platform::RectTransform>();
        rect->place({0.5f, 0}, {0, 0}, {100, 100});
        const auto image = [&](const char* name) {
            return &object(name, &root).addComponent<UIImage>();
        };
        top = image("Top"), left = image("Left"), bottom = image("Bottom"), right = image("Right");
        centre = image("Centre");
        pad = &object("Joystick").addComponent<JoystickUpdater>();
        pad->playerId = playerId;
        pad->virtualJoystick = &root;
        pad->topVisual = top, pad->leftVisual = left, pad->bottomVisual = bottom;
        pad->rightVisual = right, pad->insideVisual = centre;
        pad->joystickIddleSprite = ARROW_IDLE, pad->joystickActiveSprite = ARROW_LIT;
        pad->insideIddleSprite = CENTRE_IDLE, pad->insideActiveSprite = CENTRE_LIT;
        pad->normalColor = BLUE, pad->normal2Color = ORANGE;
        pad->inputStaticAnchoredPosition = {120, 150};
    }
};

TEST_F(JoystickUpdaterTest, HighlightLightsOnlyTheChosenArrowOrTheCentre) {
    make(0);
    struct Case {
        // No value and NONE differ: no value leaves everything idle, NONE lights the centre.
        std::optional<Orientation> orientation;
        UIImage* lit;  // null: nothing lit
    };
    // The rows copy the image pointers, so the table has to be built after make().
    const Case cases[] = {
        {std::nullopt, nullptr},   {Orientation::UP, top},      {Orientation::RIGHT, right},
        {Orientation::LEFT, left}, {Orientation::DOWN, bottom}, {Orientation::NONE, centre},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation ? static_cast<int>(*c.orientation) : -1);
        // Two calls, so that both an arrow and the centre have been lit before the case under
        // test.
        pad->Highlight(Orientation::DOWN);  // a previous light must go out
        pad->Highlight(Orientation::NONE);
        pad->Highlight(c.orientation);
        for (UIImage* arrow : {top, right, left, bottom})
            EXPECT_EQ(arrow->sprite, arrow == c.lit ? ARROW_LIT : ARROW_IDLE);
        EXPECT_EQ(centre->sprite, centre == c.lit ? CENTRE_LIT : CENTRE_IDLE);
    }
}

TEST_F(JoystickUpdaterTest, ShowingAndHidingArrowsAndCentre) {
    make(0);
    struct Case {
        void (JoystickUpdater::*op)();
        bool arrows, centre;
    };
    // One pad goes through all rows, so each row starts from the state the row before left.
    // DisableArrows after HideControllers must bring the centre back, not just switch the arrows
    // off.
    const Case cases[] = {
        {&JoystickUpdater::HideControllers, false, false},
        {&JoystickUpdater::EnableArrows, true, true},
        {&JoystickUpdater::DisableArrows, false, true},
        {&JoystickUpdater::HideControllers, false, false},
        {&JoystickUpdater::DisableArrows, false, true},
        {&JoystickUpdater::EnableArrows, true, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        (pad->*cases[i].op)();
        for (UIImage* arrow : {top, right, left, bottom})
            EXPECT_EQ(arrow->enabled(), cases[i].arrows);
        EXPECT_EQ(centre->enabled(), cases[i].centre);
    }
}

TEST_F(JoystickUpdaterTest, EachPlayerHasItsColourAndPlayerTwoTheMirroredPlace) {
    const struct {
        int playerId;
        Color color;
        // The anchored place counts from the bottom centre, so the screen x is 225 + 120 = 345 for
        // player one and 225 - 120 = 105 for player two.
        platform::Vec2 anchored, screen;  // the canvas is 450 x 800 at scale 1
    } cases[] = {
        {0, BLUE, {120, 150}, {345, 150}},
        {1, ORANGE, {-120, 150}, {105, 150}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.playerId);
        // Each case starts from a freshly loaded scene, and make() then sets the members anew.
        engine.loadSceneNow("Test");
        make(c.playerId);
        frames(1);
        for (UIImage* image : {top, right, left, bottom, centre}) EXPECT_EQ(image->color, c.color);
        EXPECT_EQ(rect->anchoredPosition, c.anchored);
        EXPECT_EQ(pad->InputStaticScreenPosition(), c.screen);
    }
}

TEST_F(JoystickUpdaterTest, ThePadsRadiusIsHalfItsLargerSideScaleIncluded) {
    make(0);
    // Worked out: the larger of 200 and 120 halved is 100; 200 * 0.6 / 2 is 60.
    const struct {
        platform::Vec2 size;
        float scale;
        float radius;
    } cases[] = {
        {{100, 100}, 1, 50},
        {{200, 120}, 1, 100},
        {{200, 200}, 0.6f, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        // No frame runs between the change and the check, so the radius has to come from the
        // current size and scale.
        rect->sizeDelta = c.size;
        rect->gameObject().transform().localScale = {c.scale, c.scale, 1};
        EXPECT_FLOAT_EQ(pad->PadRadius(), c.radius);
    }
    // Without a pad object the radius is 0, so callers need no null check of their own.
    pad->virtualJoystick = nullptr;
    EXPECT_EQ(pad->PadRadius(), 0);
}

TEST_F(JoystickUpdaterTest, TheCentreIsTransparentWhenTurnsRunContinuously) {
    make(0);
    // Only the centre changes in this mode; the arrows keep the player's colour.
    pad->stepByStepMode = false;
    frames(1);
    EXPECT_EQ(top->color, BLUE);
    EXPECT_EQ(centre->color, Color::clear());
}

// --- the player's own place ------------------------------------------------------------------

TEST_F(JoystickUpdaterTest, AStoredPlaceWinsAndPlayerTwoMirrorsIt) {
    // The scene is not reloaded between players, so the first pad stays in it; the check reads the
    // rect of the newest one.
    for (const int player : {0, 1}) {
        SCOPED_TRACE(player);
        make(player);
        pad->storedPlaces[0] = platform::Vec2{-110, 140};  // the test screen is 450 x 800: portrait
        // A clearly different second place, so that reading the wrong slot would put the pad at
        // 300 or -300.
        pad->storedPlaces[1] = platform::Vec2{300, 90};
        frames(1);
        EXPECT_EQ(rect->anchoredPosition, (platform::Vec2{player == 1 ? 110.0f : -110.0f, 140}));
    }
}

TEST_F(JoystickUpdaterTest, PlacementFollowsTheMouseAndStoresOnReleaseOnly) {
    for (const int player : {0, 1}) {
        SCOPED_TRACE(player);
        make(player);
        bool on = true;
        std::vector<std::pair<platform::Vec2, bool>> placed;
        // Captured by reference, so that clearing `on` further down ends the placement mode
        // without touching the pad.
        pad->placementMode = [&on] { return on; };
        pad->onPlaced = [&placed](platform::Vec2 p, bool portrait) {
            placed.emplace_back(p, portrait);
        };
        auto& in = engine.input();
        in.mouseMove({100, 200});
        in.mouseButton(0, true);
        frames(1);
        in.newFrame();
        // The pad's centre goes to the pointer itself, whatever the distance at the press: both
        // players' pads end at x 80 although they start from different places.
        in.mouseMove({80, 220});
        frames(3);
        EXPECT_EQ(top->color, pad->activeColor);
        EXPECT_NEAR(rect->screenPosition().x, 80, 0.5f);  // the pad follows while held
        // Moving alone reports nothing; a place is handed over when the button is released.
        EXPECT_TRUE(placed.empty());
        in.mouseButton(0, false);
        frames(1);
        in.newFrame();
        ASSERT_EQ(placed.size(), 1u);
        // Player one's form of the place: player two's drag is mirrored back.
        const float x = 80 - 225.0f;
        // From the window's middle, 80 is 80 - 225 = -145. Player two's pad stands there too, but
        // its place is reported as 145.
        EXPECT_NEAR(placed[0].first.x, player == 1 ? -x : x, 0.5f);
        EXPECT_NEAR(placed[0].first.y, 220, 0.5f);
        // The flag tells which window shape the place belongs to; 450 x 800 is portrait.
        EXPECT_TRUE(placed[0].second);
        EXPECT_NEAR(rect->screenPosition().x, 80, 0.5f);  // and stays there
        // A press in the menu strip starts no drag.
        pad->inMenuStrip = [](platform::Vec2 p) { return p.y > 700; };
        // 760 lies above the strip's limit of 700, so this press and release must leave the count
        // of reported places at one.
        in.mouseMove({300, 760});
        in.mouseButton(0, true);
        frames(1);
        in.newFrame();
        in.mouseButton(0, false);
        frames(1);
        in.newFrame();
        EXPECT_EQ(placed.size(), 1u);
        // With the mode off, the next frame gives the arrows their player's colour back.
        on = false;
        frames(1);
        EXPECT_EQ(top->color, player == 1 ? ORANGE : BLUE);
        pad->gameObject().setActive(false);  // the next round makes a pad of its own
        // Both callbacks refer to locals of this round, and the pad outlives them in the scene.
        // Clearing them keeps the old pad from calling into variables that no longer exist.
        pad->placementMode = {};
        pad->onPlaced = {};
    }
}

// 450 x 800 at scale 1, one pad of 184 (half 92), the board from y 300 to 700 across the width
// but for 20 on each side, the menu strip the top 60 pixels.
TEST(JoystickUpdaterClamp, AStoredPlaceStaysInTheWindowOffTheBoardAndClearOfTheOtherPad) {
    ScreenLayout layout;
    layout.pads = 1;
    // The pad's size is taken from here; its half, 92, is the distance the centre must keep from
    // the edges.
    layout.padRects[0] = {0, 0, 184, 184};
    layout.boardRect = {20, 300, 410, 400};
    struct Case {
        const char* name;
        int pads;
        platform::Vec2 place;
        // Places are in player one's form, x from the window's middle. The left limit is -225 + 92
        // = -133, and below the board the centre reaches 300 - 92 = 208. With two pads x stops at
        // -98, which leaves 6 pixels between the pad's edge and the middle.
        std::optional<platform::Vec2> expected;
    } cases[] = {
        {"fits as it is", 1, {-100, 120}, platform::Vec2{-100, 120}},
        {"off the window's left edge", 1, {-300, 120}, platform::Vec2{-133, 120}},
        {"below the window", 1, {0, 10}, platform::Vec2{0, 92}},
        {"on the board: pushed below it", 1, {0, 330}, platform::Vec2{0, 208}},
        {"two pads: clear of the middle", 2, {-20, 120}, platform::Vec2{-98, 120}},
        {"two pads, on the board", 2, {-20, 500}, platform::Vec2{-98, 208}},
    };
    // From 500 the pad also goes down to 208: above the board it would need a centre of at least
    // 700 + 92 = 792, while the menu strip allows no more than 800 - 60 - 92 = 648.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layout.pads = c.pads;
        const auto got = JoystickUpdater::clampPlace(c.place, layout, 450, 800, 1, 60);
        // Stops the test on a mismatch, so the values read below exist on both sides.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (!got) continue;
        EXPECT_NEAR(got->x, c.expected->x, 0.01f);
        EXPECT_NEAR(got->y, c.expected->y, 0.01f);
    }
    // A board that fills the window leaves no place: the layout's is used.
    layout.pads = 1;
    // With the whole window covered there is no free 184 x 184 square, so the result is empty
    // instead of a place on the board.
    layout.boardRect = {0, 0, 450, 800};
    EXPECT_FALSE(JoystickUpdater::clampPlace({0, 120}, layout, 450, 800, 1, 60));
}

}  // namespace
}  // namespace zelvane::presentation
