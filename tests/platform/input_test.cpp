// Named axes and buttons, edges, and touches.
#include <gtest/gtest.h>

#include "platform/input.h"

namespace zelvane::platform {
namespace {

TEST(Input, AxesCombineKeysAndCancelOpposites) {
    Input in;
    in.keyDown(Key::Right);
    EXPECT_EQ(in.getAxis("Horizontal1"), 1);
    in.keyDown(Key::A);
    EXPECT_EQ(in.getAxis("Horizontal1"), 0);
    in.keyUp(Key::Right);
    EXPECT_EQ(in.getAxis("Horizontal1"), -1);
    EXPECT_EQ(in.getAxis("Nothing"), 0);
}

TEST(Input, StickValuesBeyondTheDeadZoneAndDpad) {
    Input in;
    in.padAxis(0, PadAxis::LeftY, 0.2f);
    EXPECT_EQ(in.getAxis("Vertical1"), 0);
    in.padAxis(0, PadAxis::LeftY, -0.8f);
    EXPECT_FLOAT_EQ(in.getAxis("Vertical1"), -0.8f);
    in.padButton(0, PadButton::DpadUp, true);
    EXPECT_EQ(in.getAxis("Vertical1"), 1);
}

TEST(Input, EdgesLastOneFrame) {
    Input in;
    in.keyDown(Key::Space);
    EXPECT_TRUE(in.getButtonDown("Submit1"));
    EXPECT_TRUE(in.getButton("Submit1"));
    in.newFrame();
    EXPECT_FALSE(in.getButtonDown("Submit1"));
    EXPECT_TRUE(in.getButton("Submit1"));
    in.keyUp(Key::Space);
    EXPECT_TRUE(in.getButtonUp("Submit1"));
    in.newFrame();
    EXPECT_FALSE(in.getButtonUp("Submit1"));
}

TEST(Input, AnAxisReleaseCountsAsAButtonRelease) {
    Input in;
    in.keyDown(Key::Left);
    in.newFrame();
    in.keyUp(Key::Left);
    EXPECT_TRUE(in.getButtonUp("Horizontal1"));
}

TEST(Input, ReleaseIsNotReportedWhileAnotherKeyOfTheButtonIsHeld) {
    Input in;
    in.keyDown(Key::Space);
    in.keyDown(Key::Return);
    in.newFrame();
    in.keyUp(Key::Space);
    EXPECT_FALSE(in.getButtonUp("Submit1"));
}

TEST(Input, TouchesKeepTheirEndedPhaseForOneFrame) {
    Input in;
    in.touch(7, TouchPhase::Began, {10, 20});
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
    in.newFrame();
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Stationary);
    in.touch(7, TouchPhase::Moved, {15, 20});
    EXPECT_EQ(in.touches()[0].deltaPosition, (Vec2{5, 0}));
    in.newFrame();
    in.touch(7, TouchPhase::Ended, {15, 20});
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
    in.newFrame();
    EXPECT_EQ(in.touchCount(), 0);
    in.touch(99, TouchPhase::Moved, {1, 1});  // never began: ignored
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(Input, AQuickTapIsSeenBeganThenEnded) {
    Input in;
    in.touch(3, TouchPhase::Began, {5, 5});
    in.touch(3, TouchPhase::Ended, {6, 5});
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
    in.newFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
    EXPECT_EQ(in.touches()[0].position, (Vec2{6, 5}));
    in.newFrame();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST(Input, KeyNamesRoundTrip) {
    for (int i = 1; i < static_cast<int>(Key::Count); ++i) {
        const auto k = static_cast<Key>(i);
        EXPECT_EQ(keyFromName(keyName(k)), k) << keyName(k);
    }
    EXPECT_EQ(keyFromName("NoSuchKey"), Key::Unknown);
}

}  // namespace
}  // namespace zelvane::platform

#include "platform/scripted_input.h"

namespace zelvane::platform {
namespace {

TEST(ScriptedInputTest, PlaysEventsAtTheirFrames) {
    const auto script = ScriptedInput::parse(
        "# hold right for two frames, then tap the screen\n"
        "1 down Right\n"
        "3 up Right\n"
        "\n"
        "3 touch-begin 1 100 200\n"
        "4 touch-end 1 100 200\n");
    Input in;
    std::vector<float> axis;
    std::vector<int> touches;
    for (uint64_t f = 1; f <= 5; ++f) {
        in.newFrame();
        script.apply(f, in);
        axis.push_back(in.getAxis("Horizontal1"));
        touches.push_back(in.touchCount());
    }
    EXPECT_EQ(axis, (std::vector<float>{1, 1, 0, 0, 0}));
    EXPECT_EQ(touches, (std::vector<int>{0, 0, 1, 1, 0}));
    EXPECT_EQ(script.lastFrame(), 4u);
}

TEST(ScriptedInputTest, BadLinesNameTheLineAndTheProblem) {
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"x down Right", "line 1: 'x' is not a frame number"},
        {"1 down\n", "line 1: 'down' takes 1 values"},
        {"\n2 down Sideways", "line 2: unknown key 'Sideways'"},
        {"1 jump", "line 1: unknown event 'jump'"},
        {"1 touch-begin 1 a 3", "'a' is not a number"},
        {"0 down Up", "not a frame number"},
    };
    for (const auto& c : cases) {
        try {
            ScriptedInput::parse(c.script);
            ADD_FAILURE() << "accepted: " << c.script;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace zelvane::platform
