// Named axes and buttons, edges, and touches.
#include "platform/input.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zelvane::platform {
namespace {

// Horizontal1 is driven by Right (+1) and A (-1) together: Right alone reads 1, both held cancel
// to 0, and once Right is released only A's -1 is left. No binding takes priority by being pressed
// first or last.
TEST(Input, AxesCombineKeysAndCancelOpposites) {
    Input in;
    in.keyDown(Key::Right);
    EXPECT_EQ(in.getAxis("Horizontal1"), 1);
    in.keyDown(Key::A);
    EXPECT_EQ(in.getAxis("Horizontal1"), 0);
    in.newFrame();  // a key released in the frame of its press still reads held in that frame
    in.keyUp(Key::Right);
    EXPECT_EQ(in.getAxis("Horizontal1"), -1);
    // An axis name that does not exist reads 0 instead of failing.
    EXPECT_EQ(in.getAxis("Nothing"), 0);
}

// Stick input goes through a dead zone: 0.2 reads as exactly 0, while -0.8 comes through with its
// sign and size unchanged, not rescaled.
TEST(Input, StickValuesBeyondTheDeadZoneAndDpad) {
    Input in;
    in.padAxis(0, PadAxis::LeftY, 0.2f);
    EXPECT_EQ(in.getAxis("Vertical1"), 0);
    in.padAxis(0, PadAxis::LeftY, -0.8f);
    EXPECT_FLOAT_EQ(in.getAxis("Vertical1"), -0.8f);
    // The stick still stands at -0.8 here. A result of 1 rules out a plain sum of stick and D-pad,
    // which would give 0.2.
    in.padButton(0, PadButton::DpadUp, true);
    EXPECT_EQ(in.getAxis("Vertical1"), 1);
}

// An edge is true from the event until the next newFrame, while the held state carries on across
// frames. The key is released after a newFrame, so its press has already had its frame and the up
// edge shows at once.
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

// Axis names work with the button queries too: letting go of Left, one of the keys behind
// Horizontal1, reads as that name's up edge.
TEST(Input, AnAxisReleaseCountsAsAButtonRelease) {
    Input in;
    in.keyDown(Key::Left);
    in.newFrame();
    in.keyUp(Key::Left);
    EXPECT_TRUE(in.getButtonUp("Horizontal1"));
}

// Submit1 is bound to both Space and Return. Its up edge belongs to the button as a whole, so
// letting go of Space while Return is down must stay silent.
TEST(Input, ReleaseIsNotReportedWhileAnotherKeyOfTheButtonIsHeld) {
    Input in;
    in.keyDown(Key::Space);
    in.keyDown(Key::Return);
    in.newFrame();
    in.keyUp(Key::Space);
    EXPECT_FALSE(in.getButtonUp("Submit1"));
}

// Follows finger 7 through its phases. With no event in a frame the touch turns Stationary, and
// after Ended it stays listed until the next newFrame, so a game that polls once a frame can still
// see it end.
TEST(Input, TouchesKeepTheirEndedPhaseForOneFrame) {
    Input in;
    in.touch(7, TouchPhase::Began, {10, 20});
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
    in.newFrame();
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Stationary);
    in.touch(7, TouchPhase::Moved, {15, 20});
    // The delta is the way moved since the earlier position: {15, 20} minus {10, 20} gives {5, 0}.
    EXPECT_EQ(in.touches()[0].deltaPosition, (Vec2{5, 0}));
    in.newFrame();
    in.touch(7, TouchPhase::Ended, {15, 20});
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
    in.newFrame();
    EXPECT_EQ(in.touchCount(), 0);
    in.touch(99, TouchPhase::Moved, {1, 1});  // never began: ignored
    EXPECT_EQ(in.touchCount(), 0);
}

// When both ends of a tap arrive in one frame, the touch shows Began first and the Ended is held
// back for the next frame. The held-back end keeps its own position, {6, 5}, not the {5, 5} of the
// press.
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

// Presses and releases that fall between two frames: every press is seen for a frame.
// Events per frame ('+' press, '-' release), then what each frame reads: held, down, up.
struct Sequence {
    const char* name;
    // One string per frame, its characters applied from left to right. The list may be shorter
    // than reads; the frames after it then get no events and show what was held back.
    std::vector<std::string> events;
    std::vector<std::string> reads;  // "HDU" letters, '.' for false
};
// Take {"+", "-+"}: frame 0 reads "HD.", frame 1 shows the release as "..U", and the second press
// waits until frame 2, which reads "HD." again. In "+-+" the press is still unseen when the
// release comes, so the three events merge into one held press and no up edge is reported.
const Sequence SEQUENCES[] = {
    {"a press and its release in one frame", {"+-"}, {"HD.", "..U", "..."}},
    {"a slow press", {"+", "", "-"}, {"HD.", "H..", "..U", "..."}},
    {"tapped and pressed again in one frame: one press, held", {"+-+"}, {"HD.", "H..", "H.."}},
    {"released and pressed again in one frame", {"+", "-+"}, {"HD.", "..U", "HD.", "H.."}},
    {"released and tapped in one frame", {"+", "-+-"}, {"HD.", "..U", "HD.", "..U", "..."}},
    {"a tap in the frame its last release shows",
     {"+-", "+-"},
     {"HD.", "..U", "HD.", "..U", "..."}},
};

// One source of presses and how a game reads it.
struct Source {
    const char* name;
    // press, release and read must all concern the same control. They are plain function pointers,
    // so the lambdas in SOURCES cannot capture anything and reach the state through their Input
    // argument.
    void (*press)(Input&);
    void (*release)(Input&);
    std::string (*read)(const Input&);
};
// The braces build the string from three single characters, so the result has the same length and
// layout as an entry of Sequence::reads.
std::string letters(bool held, bool down, bool up) {
    return std::string{held ? 'H' : '.', down ? 'D' : '.', up ? 'U' : '.'};
}
// Each kind of control must give the same letters for the same sequence. An axis has no held
// query, so its value stands in: Down must read -1 on Vertical1, and D-pad right must read 1 on
// Horizontal1.
const Source SOURCES[] = {
    {"key", [](Input& in) { in.keyDown(Key::Space); }, [](Input& in) { in.keyUp(Key::Space); },
     [](const Input& in) {
         return letters(in.getKey(Key::Space), in.getKeyDown(Key::Space), in.getKeyUp(Key::Space));
     }},
    {"button", [](Input& in) { in.keyDown(Key::Return); }, [](Input& in) { in.keyUp(Key::Return); },
     [](const Input& in) {
         return letters(in.getButton("Submit1"), in.getButtonDown("Submit1"),
                        in.getButtonUp("Submit1"));
     }},
    {"axis", [](Input& in) { in.keyDown(Key::Down); }, [](Input& in) { in.keyUp(Key::Down); },
     [](const Input& in) {
         return letters(in.getAxis("Vertical1") == -1, in.getButtonDown("Vertical1"),
                        in.getButtonUp("Vertical1"));
     }},
    {"pad d-pad", [](Input& in) { in.padButton(0, PadButton::DpadRight, true); },
     [](Input& in) { in.padButton(0, PadButton::DpadRight, false); },
     [](const Input& in) {
         return letters(in.getAxis("Horizontal1") == 1, in.getButtonDown("Horizontal1"),
                        in.getButtonUp("Horizontal1"));
     }},
    {"mouse button", [](Input& in) { in.mouseButton(0, true); },
     [](Input& in) { in.mouseButton(0, false); },
     [](const Input& in) {
         return letters(in.getMouseButton(0), in.getMouseButtonDown(0), in.getMouseButtonUp(0));
     }},
};

// Runs each source through each sequence. The trace names both, as a bare mismatch of two string
// lists would not tell which pair failed.
TEST(Input, NoPressIsLostBetweenTwoFrames) {
    for (const Source& source : SOURCES)
        for (const Sequence& seq : SEQUENCES) {
            SCOPED_TRACE(std::string(source.name) + ": " + seq.name);
            // A new Input per pair keeps held-back events of one sequence from showing up in the
            // next.
            Input in;
            std::vector<std::string> seen;
            for (size_t f = 0; f < seq.reads.size(); ++f) {
                // The order within a frame is newFrame, then events, then reading. Frame 0 skips
                // newFrame because a new Input has no earlier frame to close.
                if (f > 0) in.newFrame();
                if (f < seq.events.size())
                    for (char c : seq.events[f]) (c == '+' ? source.press : source.release)(in);
                seen.push_back(source.read(in));
            }
            EXPECT_EQ(seen, seq.reads);
        }
}

// The key is already up when the query is made, so the answer must come from the press edge and
// not from what is held.
TEST(Input, AnyKeyDownSeesAQuickTap) {
    Input in;
    in.keyDown(Key::M);
    in.keyUp(Key::M);
    EXPECT_TRUE(in.anyKeyDown());
    in.newFrame();
    EXPECT_FALSE(in.anyKeyDown());
}

TEST(Input, FocusLostReleasesAtOnceAndDropsAPressNotYetSeen) {
    Input in;
    in.keyDown(Key::Up);
    in.newFrame();
    in.keyUp(Key::Up);
    in.keyDown(Key::Up);  // would show in the next frame
    // Without this call the next frame would show the second press as held and down, as in the
    // "released and pressed again in one frame" sequence. Losing focus must clear the waiting
    // press as well as the current state.
    in.releaseAll();
    in.newFrame();
    EXPECT_FALSE(in.getKey(Key::Up));
    EXPECT_FALSE(in.getKeyDown(Key::Up));
}

// A finger's touches between two frames, as phases per frame ("-" when no touch is seen).
TEST(Input, TouchesBetweenTwoFramesAreEachSeen) {
    using P = TouchPhase;
    struct Step {
        P phase;
        Vec2 at;
    };
    // In the swipe the Moved at {30, 5} gets no frame of its own: Began fills the first frame, and
    // the second shows Ended at {40, 5}. With two taps in one frame, the second waits until the
    // first has shown both its phases, which takes four frames in all.
    const struct Case {
        const char* name;
        // The outer list is indexed by frame, the inner one holds that frame's events in order. As
        // with Sequence, frames beyond its end get no events.
        std::vector<std::vector<Step>> events;
        std::vector<std::string> phases;
        Vec2 endedAt;  // where the first Ended is seen
    } cases[] = {
        {"a tap in one frame",
         {{{P::Began, {5, 5}}, {P::Ended, {6, 5}}}},
         {"Began", "Ended", "-"},
         {6, 5}},
        {"a swipe in one frame",
         {{{P::Began, {5, 5}}, {P::Moved, {30, 5}}, {P::Ended, {40, 5}}}},
         {"Began", "Ended", "-"},
         {40, 5}},
        {"two taps of one finger in one frame",
         {{{P::Began, {5, 5}}, {P::Ended, {5, 5}}, {P::Began, {9, 9}}, {P::Ended, {9, 9}}}},
         {"Began", "Ended", "Began", "Ended", "-"},
         {5, 5}},
        {"a touch ends and the finger lands again in one frame",
         {{{P::Began, {5, 5}}}, {{P::Ended, {5, 5}}, {P::Began, {9, 9}}}},
         {"Began", "Ended", "Began", "Stationary"},
         {5, 5}},
    };
    // The switch has no default, so compilers that check enum switches can warn when a phase is
    // added. The return after it covers values outside the enum.
    const auto name = [](P p) {
        switch (p) {
            case P::Began:
                return "Began";
            case P::Moved:
                return "Moved";
            case P::Stationary:
                return "Stationary";
            case P::Ended:
                return "Ended";
            case P::Canceled:
                return "Canceled";
        }
        return "?";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Input in;
        std::vector<std::string> seen;
        std::optional<Vec2> endedAt;
        for (size_t f = 0; f < c.phases.size(); ++f) {
            if (f > 0) in.newFrame();
            if (f < c.events.size())
                for (const Step& s : c.events[f]) in.touch(3, s.phase, s.at);
            // One finger must never be listed twice, even when its old touch ends and a new one
            // begins in the same frame.
            ASSERT_LE(in.touchCount(), 1);
            seen.push_back(in.touchCount() == 0 ? "-" : name(in.touches()[0].phase));
            // The test on endedAt keeps the first end: with two taps, the later Ended at {9, 9}
            // must not replace {5, 5}.
            if (in.touchCount() == 1 && in.touches()[0].phase == P::Ended && !endedAt)
                endedAt = in.touches()[0].position;
        }
        EXPECT_EQ(seen, c.phases);
        // Comparing as optionals makes a case where Ended never appeared fail here, without
        // reading an empty value.
        EXPECT_EQ(endedAt, std::optional<Vec2>(c.endedAt));
    }
}

// Key::Count bounds the loop, so a key added before it is covered without touching this test. Two
// keys sharing a name would fail as well, since one name can lead back to only one of them.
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

// Right goes down in frame 1 and up in frame 3, so the axis reads 1 in frames 1 and 2. The touch
// begins in frame 3, is still listed as it ends in frame 4, and is gone in frame 5. The comment
// line and the blank line in the script are skipped.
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
        // newFrame has to come before apply; the other way round, it would age the events of frame
        // f before they are read.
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
            // A substring search lets a case give just the part of the message it cares about, as
            // the last two do by leaving out the line number.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace zelvane::platform
