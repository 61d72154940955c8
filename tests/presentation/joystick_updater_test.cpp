// The on-screen pad: lighting an arrow, showing and hiding, colours and the mirrored place of
// player two's pad.
#include "presentation/joystick_updater.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>

#include "platform/render/canvas.h"
#include "tests/presentation/scene_fixture.h"

namespace zelvane::presentation {
namespace {

using level::Orientation;
using platform::Color;
using platform::Sprite;
using platform::UIImage;

const Sprite ARROW_IDLE{"ui/arrow_idle.svg"}, ARROW_LIT{"ui/arrow_lit.svg"};
const Sprite CENTRE_IDLE{"ui/centre_idle.svg"}, CENTRE_LIT{"ui/centre_lit.svg"};
const Color BLUE{0.2f, 0.4f, 1, 1}, ORANGE{1, 0.6f, 0.1f, 1};

class JoystickUpdaterTest : public testing::SceneTest {
protected:
    JoystickUpdater* pad = nullptr;
    platform::RectTransform* rect = nullptr;
    UIImage *top = nullptr, *left = nullptr, *bottom = nullptr, *right = nullptr, *centre = nullptr;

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
        std::optional<Orientation> orientation;
        UIImage* lit;  // null: nothing lit
    };
    const Case cases[] = {
        {std::nullopt, nullptr},   {Orientation::UP, top},      {Orientation::RIGHT, right},
        {Orientation::LEFT, left}, {Orientation::DOWN, bottom}, {Orientation::NONE, centre},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation ? static_cast<int>(*c.orientation) : -1);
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
        platform::Vec2 anchored, screen;  // the canvas is 450 x 800 at scale 1
    } cases[] = {
        {0, BLUE, {120, 150}, {345, 150}},
        {1, ORANGE, {-120, 150}, {105, 150}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.playerId);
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
        rect->sizeDelta = c.size;
        rect->gameObject().transform().localScale = {c.scale, c.scale, 1};
        EXPECT_FLOAT_EQ(pad->PadRadius(), c.radius);
    }
    pad->virtualJoystick = nullptr;
    EXPECT_EQ(pad->PadRadius(), 0);
}

TEST_F(JoystickUpdaterTest, TheCentreIsTransparentWhenTurnsRunContinuously) {
    make(0);
    pad->stepByStepMode = false;
    frames(1);
    EXPECT_EQ(top->color, BLUE);
    EXPECT_EQ(centre->color, Color::clear());
}

}  // namespace
}  // namespace zelvane::presentation
