// Hero movement and input in the real play scene: held directions, the forced release at a
// wall, waiting, diagonals, touches on the pad, two heroes.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "play_scene.h"
#include "presentation/joystick_updater.h"
#include "presentation/self_animated.h"

namespace zelvane::testing {
namespace {

using level::Orientation;
using platform::Key;
using platform::TouchPhase;
using platform::Vec2;
using platform::Vec3Int;

// Start on the left of a three-cell corridor, a wall at its right end.
const std::vector<std::string> SHORT = {
    "#####",
    "#S..#",
    "#...#",
    "###E#",
};

TEST(MoveTest, HoldingAgainstAWallSpendsNoTurnsAndPressingAgainSpendsOne) {
    PlayScene s(SHORT);
    s.input().keyDown(Key::Right);
    s.frames(200);  // far longer than the two steps take
    EXPECT_EQ(s.rules().turnCount, 2);
    EXPECT_EQ(s.heroCell(), (Vec3Int{3, 2, 0}));
    s.input().keyUp(Key::Right);
    s.frames(2);
    EXPECT_EQ(s.tap(Key::Right), 1);  // a new press counts, in place
    EXPECT_EQ(s.heroCell(), (Vec3Int{3, 2, 0}));
    EXPECT_EQ(s.tap(Key::Up), 1);  // against a wall while facing another way: one turn
    EXPECT_EQ(s.heroCell(), (Vec3Int{3, 2, 0}));
}

TEST(MoveTest, WaitingSpendsExactlyOneTurnEvenWhenHeld) {
    PlayScene s(SHORT);
    s.input().keyDown(Key::Space);
    s.frames(120);
    EXPECT_EQ(s.rules().turnCount, 1);
    EXPECT_EQ(s.heroCell(), (Vec3Int{1, 2, 0}));
    EXPECT_EQ(s.hero().orientation, Orientation::NONE);
}

TEST(MoveTest, AnEqualDiagonalPlansAWaitAndTheDominantAxisWinsOtherwise) {
    PlayScene s(SHORT);
    s.input().keyDown(Key::Right);
    s.input().keyDown(Key::Up);
    s.frame();
    EXPECT_EQ(s.hero().Horizontal(), 0);
    EXPECT_EQ(s.hero().Vertical(), 0);
    EXPECT_EQ(s.rules().turnCount, 1);
    s.untilWaiting();
    EXPECT_EQ(s.heroCell(), (Vec3Int{1, 2, 0}));  // a wait, not a step
}

TEST(MoveTest, TheFacingIsShownByTheAnimationAndTheTorch) {
    PlayScene s(SHORT);
    engine::Move& m = s.hero();
    // Ground to the right and below: the last of up, down, left, right wins.
    EXPECT_EQ(s.rules().initialOrientation, Orientation::RIGHT);
    s.tap(Key::Down);
    auto* anim = m.animator();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->currentAnimation().value_or(""), "MoveDOWN");
    platform::GameObject& torch = m.character->child(0);
    EXPECT_FLOAT_EQ(torch.transform().localEulerAngles.z, 180);
    EXPECT_EQ(torch.transform().localPosition, (platform::Vec3{-0.19f, -0.12f, 0}));
    s.tap(Key::Space);
    EXPECT_EQ(anim->currentAnimation().value_or(""), "StopDOWN");
    EXPECT_FLOAT_EQ(torch.transform().localEulerAngles.z, 180);  // a wait leaves the torch
}

TEST(MoveTest, TheBodyGlidesBetweenCellsDuringTheTurn) {
    PlayScene s(SHORT);
    platform::GameObject& body = *s.hero().character;
    const float x0 = body.transform().position().x;
    s.input().keyDown(Key::Right);
    s.frame();
    s.input().keyUp(Key::Right);
    s.frames(13);  // about half of the 0.45 s turn
    const float mid = body.transform().position().x;
    s.untilWaiting();
    const float x1 = body.transform().position().x;
    EXPECT_NEAR(x1 - x0, 1.0f, 1e-4f);
    EXPECT_GT(mid, x0 + 0.3f);
    EXPECT_LT(mid, x1 - 0.3f);
}

// A key pressed and released between two frames, as a quick tap or a synthetic key event.
void quickTap(PlayScene& s, Key k) {
    s.input().keyDown(k);
    s.input().keyUp(k);
    s.frame();
}

TEST(MoveTest, AQuickTapBetweenTwoFramesPlaysExactlyOneTurn) {
    const struct {
        Key key;
        Vec3Int cell;
    } cases[] = {
        {Key::Space, {1, 2, 0}},  // a wait
        {Key::Right, {2, 2, 0}},
        {Key::S, {1, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::keyName(c.key));
        PlayScene s(SHORT);
        quickTap(s, c.key);
        s.untilWaiting();
        s.frames(30);  // nothing more comes of it
        EXPECT_EQ(s.rules().turnCount, 1);
        EXPECT_EQ(s.heroCell(), c.cell);
    }
}

TEST(MoveTest, QuickTapsDuringATurnAreNotKept) {
    PlayScene s(SHORT);
    quickTap(s, Key::Space);
    ASSERT_EQ(s.rules().turnCount, 1);
    for (int i = 0; i < 5; ++i) {  // five more taps while the wait plays
        s.frames(3);
        quickTap(s, Key::Space);
    }
    s.untilWaiting();
    s.frames(30);
    EXPECT_EQ(s.rules().turnCount, 1);
    quickTap(s, Key::Right);  // once the turn is over, the next tap counts
    s.untilWaiting();
    EXPECT_EQ(s.rules().turnCount, 2);
    EXPECT_EQ(s.heroCell(), (Vec3Int{2, 2, 0}));
}

class TouchTest : public ::testing::Test {
protected:
    PlayScene s{SHORT};
    Vec2 centre() { return s.hero().joystickUpdater->InputStaticScreenPosition(); }
    // A finger held at `offset` from the pad's centre for a while; the turns it started.
    int hold(Vec2 at) {
        const int before = s.rules().turnCount;
        s.input().touch(1, TouchPhase::Began, at);
        s.frames(5);
        s.input().touch(1, TouchPhase::Ended, at);
        s.frame();
        s.untilWaiting();
        return s.rules().turnCount - before;
    }
};

TEST_F(TouchTest, ZonesOfThePad) {
    const Vec2 c = centre();
    ASSERT_GT(c.x, 0);
    EXPECT_EQ(hold(c + Vec2{80, 0}), 1);  // in the zone, right of the centre
    EXPECT_EQ(s.heroCell(), (Vec3Int{2, 2, 0}));
    EXPECT_EQ(hold(c + Vec2{10, 5}), 1);  // the centre circle: a wait
    EXPECT_EQ(s.heroCell(), (Vec3Int{2, 2, 0}));
    EXPECT_EQ(hold(c + Vec2{0, -48}), 0);   // the dead ring between 40 and 55
    EXPECT_EQ(hold(c + Vec2{0, -600}), 0);  // beyond the active zone
    // The top 2.5 world units of the screen belong to the menu strip.
    const auto* cam = platform::Camera::main(s.engine);
    const float topY = static_cast<float>(s.engine.screenHeight()) - 2;
    ASSERT_GT(cam->screenToWorldPoint({10, topY}).y,
              cam->transform().position().y + cam->orthographicSize - 2.5f);
    EXPECT_EQ(hold({c.x, topY}), 0);
}

// Gestures on the pad, in canvas units from its centre: each step is a finger (or mouse)
// event, then the frames that run before the next step (0: the next event is in the same
// frame).
struct GestureStep {
    TouchPhase phase;
    Vec2 at;
    int frames = 1;
};
struct Gesture {
    const char* name;
    bool mouse;
    std::vector<GestureStep> steps;
    int turns;
    Vec3Int cell;  // the hero starts at (1, 2); down is (1, 1), right (2, 2)
};
const Vec3Int START{1, 2, 0}, BELOW{1, 1, 0}, RIGHT_OF{2, 2, 0};
const Gesture GESTURES[] = {
    {"a swipe down from the centre",
     false,
     {{TouchPhase::Began, {0, 0}},
      {TouchPhase::Moved, {0, -30}},
      {TouchPhase::Moved, {0, -70}},
      {TouchPhase::Moved, {0, -95}},
      {TouchPhase::Ended, {0, -95}}},
     1,
     BELOW},
    {"a flick down from the centre within one frame",
     false,
     {{TouchPhase::Began, {0, 0}, 0},
      {TouchPhase::Moved, {0, -40}, 0},
      {TouchPhase::Ended, {0, -80}}},
     1,
     BELOW},
    {"a tap on the centre",
     false,
     {{TouchPhase::Began, {5, 5}, 0}, {TouchPhase::Ended, {5, 5}}},
     1,
     START},
    {"a finger that wanders on the centre and its dead ring, then lifts",
     false,
     {{TouchPhase::Began, {0, 0}, 10},
      {TouchPhase::Moved, {30, -20}, 10},
      {TouchPhase::Moved, {0, 50}, 10},
      {TouchPhase::Ended, {0, 50}}},
     1,
     START},
    {"out of the centre and back, then lifted: the step only",
     false,
     {{TouchPhase::Began, {0, 0}},
      {TouchPhase::Moved, {80, 0}},
      {TouchPhase::Moved, {0, 0}, 40},
      {TouchPhase::Ended, {0, 0}}},
     1,
     RIGHT_OF},
    {"a tap on an arrow",
     false,
     {{TouchPhase::Began, {0, -66}, 0}, {TouchPhase::Ended, {0, -66}}},
     1,
     BELOW},
    {"an arrow held while the finger slides far away still walks",
     false,
     {{TouchPhase::Began, {66, 0}},
      {TouchPhase::Moved, {400, 30}, 120},
      {TouchPhase::Ended, {400, 30}}},
     2,
     {3, 2, 0}},
    {"a press in the dead ring",
     false,
     {{TouchPhase::Began, {0, -48}, 10}, {TouchPhase::Ended, {0, -48}}},
     0,
     START},
    {"a touch on the level beside the pad",
     false,
     {{TouchPhase::Began, {200, 0}, 10}, {TouchPhase::Ended, {200, 0}}},
     0,
     START},
    {"a drag from beside the pad across it",
     false,
     {{TouchPhase::Began, {250, 0}},
      {TouchPhase::Moved, {80, 0}, 10},
      {TouchPhase::Moved, {0, -80}, 10},
      {TouchPhase::Ended, {0, -80}}},
     0,
     START},
    {"a click on the centre",
     true,
     {{TouchPhase::Began, {0, 0}, 0}, {TouchPhase::Ended, {0, 0}}},
     1,
     START},
    {"a mouse drag down from the centre",
     true,
     {{TouchPhase::Began, {0, 0}}, {TouchPhase::Moved, {0, -90}, 3}, {TouchPhase::Ended, {0, -90}}},
     1,
     BELOW},
};

TEST(PadGestures, PlayAsThePlayerMeansThem) {
    for (const Gesture& g : GESTURES) {
        SCOPED_TRACE(g.name);
        PlayScene s(SHORT);
        engine::Move& hero = s.hero();
        const Vec2 c = hero.joystickUpdater->InputStaticScreenPosition();
        const float scale = hero.canvasScaler->scaleFactor;
        for (const GestureStep& step : g.steps) {
            const Vec2 at = c + step.at * scale;
            if (!g.mouse)
                s.input().touch(1, step.phase, at);
            else if (step.phase == TouchPhase::Moved)
                s.input().mouseMove(at);
            else {
                s.input().mouseMove(at);
                s.input().mouseButton(0, step.phase == TouchPhase::Began);
            }
            s.frames(step.frames);
        }
        s.frame();
        s.untilWaiting();
        s.frames(30);
        EXPECT_EQ(s.rules().turnCount, g.turns);
        EXPECT_EQ(s.heroCell(), g.cell);
    }
}

TEST(PadGestures, AFingerOnTheCentreWaitsOnlyWhenLifted) {
    PlayScene s(SHORT);
    const Vec2 c = s.hero().joystickUpdater->InputStaticScreenPosition();
    s.input().touch(1, TouchPhase::Began, c);
    s.frames(60);
    EXPECT_EQ(s.rules().turnCount, 0);
    EXPECT_FALSE(s.hero().tickReady);
    s.input().touch(1, TouchPhase::Ended, c);
    s.frame();
    EXPECT_EQ(s.rules().turnCount, 1);
    s.untilWaiting();
    EXPECT_EQ(s.heroCell(), START);
}

// On a loaded machine frames are long (each as long as the clock lets one be): a finger or
// the mouse that steered one turn and lets go in the first frame after that turn has played
// out is no longer held, so no second turn starts; only a pointer held past the turn walks on.
TEST(PadGestures, LettingGoAsTheTurnEndsOnLongFramesPlaysOneTurn) {
    const struct {
        const char* name;
        bool mouse;
        Vec2 landsAt, steersAt;  // canvas units from the pad's centre
        bool heldOn;             // still held in the frame after the turn
        int turns;
    } cases[] = {
        {"a swipe right from the centre", false, {0, 0}, {95, 0}, false, 1},
        {"a press on the right arrow", false, {66, 0}, {66, 0}, false, 1},
        {"a mouse drag right from the centre", true, {0, 0}, {95, 0}, false, 1},
        {"a swipe held on past the turn", false, {0, 0}, {95, 0}, true, 2},
    };
    const float LONG = platform::Clock::MAX_DELTA;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayScene s(SHORT);
        engine::Move& hero = s.hero();
        const auto longFrame = [&] {
            s.engine.runFrame(LONG);
            s.input().newFrame();
        };
        const Vec2 centre = hero.joystickUpdater->InputStaticScreenPosition();
        const float scale = hero.canvasScaler->scaleFactor;
        const auto pointer = [&](TouchPhase phase, Vec2 at) {
            at = centre + at * scale;
            if (!c.mouse) return s.input().touch(1, phase, at);
            s.input().mouseMove(at);
            if (phase != TouchPhase::Moved) s.input().mouseButton(0, phase == TouchPhase::Began);
        };
        pointer(TouchPhase::Began, c.landsAt);
        longFrame();
        pointer(TouchPhase::Moved, c.steersAt);
        for (int i = 0; i < 10 && s.rules().turnCount == 0; ++i) longFrame();
        ASSERT_EQ(s.rules().turnCount, 1);
        // Held while the turn plays, up to the frame in which it is over.
        const float D = progress::GameData::turnDuration;
        while (s.now() + LONG - hero.lastTurnTime < D) longFrame();
        if (c.heldOn) longFrame();
        pointer(TouchPhase::Ended, c.steersAt);
        for (int i = 0; i < 20; ++i) longFrame();
        EXPECT_EQ(s.rules().turnCount, c.turns);
        EXPECT_EQ(s.heroCell(), (Vec3Int{1 + c.turns, 2, 0}));
    }
}

TEST(PadGestures, TheTouchZoneIsTiedToThePadsSize) {
    PlayScene s(SHORT);
    engine::Move& hero = s.hero();
    const float radius = hero.joystickUpdater->PadRadius();
    ASSERT_GT(radius, 0);
    EXPECT_FLOAT_EQ(hero.BestActiveTouchZone(), hero.padTouchReach * radius);
    EXPECT_LT(hero.BestActiveTouchZone(), hero.soloActiveTouchZone);
}

TEST(TwoHeroes, NoTurnStartsUntilBothHeroesAreReady) {
    PlayScene s({
        "######",
        "#S..E#",
        "#2..F#",
        "######",
    });
    ASSERT_EQ(s.rules().playerCount, 2);
    EXPECT_FLOAT_EQ(progress::GameData::turnDuration, 0.55f);
    s.input().keyDown(Key::D);  // hero one (WASD)
    s.frames(30);
    EXPECT_EQ(s.rules().turnCount, 0);
    s.input().keyDown(Key::Right);  // hero two (arrows)
    s.frame();
    EXPECT_EQ(s.rules().turnCount, 1);
    s.input().keyUp(Key::D);
    s.input().keyUp(Key::Right);
    s.untilWaiting();
    EXPECT_EQ(s.heroCell(0), (Vec3Int{2, 2, 0}));
    EXPECT_EQ(s.heroCell(1), (Vec3Int{2, 1, 0}));
    // Each hero stands at its own spot of a cell.
    EXPECT_NE(s.hero(0).EndPosition().x - 2, s.hero(1).EndPosition().x - 2);
}

}  // namespace
}  // namespace zelvane::testing
