// Hero movement and input in the real play scene: held directions, the forced release at a
// wall, waiting, diagonals, touches on the pad, two heroes.
#include <gtest/gtest.h>

#include "play_scene.h"
#include "platform/render/camera.h"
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
    EXPECT_EQ(hold(c + Vec2{0, -48}), 0);  // the dead ring between 40 and 55
    EXPECT_EQ(hold(c + Vec2{0, -600}), 0);  // beyond the active zone
    // The top 2.5 world units of the screen belong to the menu strip.
    const auto* cam = platform::Camera::main(s.engine);
    const float topY = static_cast<float>(s.engine.screenHeight()) - 2;
    ASSERT_GT(cam->screenToWorldPoint({10, topY}).y, cam->transform().position().y + cam->orthographicSize - 2.5f);
    EXPECT_EQ(hold({c.x, topY}), 0);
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
