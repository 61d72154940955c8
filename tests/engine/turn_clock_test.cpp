// The turn clock and the figures beside it in the real play scene: the hand and sector sweep
// back when a loop ends, nudge while the engine waits, and the turn, the turns left before the
// next echo and the par read right through a loop end and a win.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/canvas.h"
#include "presentation/driver_best_score.h"
#include "presentation/driver_clock.h"
#include "tests/engine/play_scene.h"

namespace zelvane::testing {
namespace {

using platform::Key;

// A snake of short runs to the exit, 17 steps: the echo that joins after six turns follows
// six steps behind and never has the hero in sight.
const std::vector<std::string> SNAKE = {
    "##############",  //
    "#S...##....###",  //
    "####.##.##.###",  //
    "####....##..E#",  //
    "##############",
};
const std::string TO_THE_EXIT = "RRRDDRRRUURRRDDRR";

// Plays `moves` (U, R, D, L), one turn each.
void play(PlayScene& s, const std::string& moves) {
    for (char m : moves) {
        const Key k = m == 'U' ? Key::Up : m == 'D' ? Key::Down : m == 'L' ? Key::Left : Key::Right;
        const int turns = s.tap(k);
        // After the win the engine plays on by itself.
        if (!s.rules().IsWon()) {
            ASSERT_EQ(turns, 1) << m;
        }
    }
}

struct Hud {
    explicit Hud(PlayScene& s)
        : clock(*s.engine.scene().findComponents<presentation::DriverClock>(true).front()),
          figures(*s.engine.scene().findComponents<presentation::DriverBestScore>(true).front()) {}
    presentation::DriverClock& clock;
    presentation::DriverBestScore& figures;

    float handAngle() const { return clock.Ticker->transform().localEulerAngles.z; }
    float fill() const { return clock.TimePassed->fillAmount; }
    // "5 / 1 / 12": the turn, the turns before the next echo, the par.
    std::string numbers() const {
        return figures.turnValue->text + " / " + figures.echoValue->text + " / " +
               figures.parValue->text;
    }
};

level::AsciiLevelOptions withPar(int par) {
    level::AsciiLevelOptions o;
    o.bestScore = par;
    return o;
}

TEST(TurnClock, TheHandSweepsBackFromFullWhenALoopEnds) {
    PlayScene s(SNAKE, withPar(17));
    Hud hud(s);
    play(s, TO_THE_EXIT.substr(0, 5));
    // Five sixths of the loop shown, trailing the true progress a little.
    EXPECT_GT(hud.clock.progress, 0.8f);
    EXPECT_LT(hud.clock.progress, 1.0f);
    EXPECT_FLOAT_EQ(hud.handAngle(), hud.clock.progress * -360);
    EXPECT_FLOAT_EQ(hud.fill(), hud.clock.progress);

    // The sixth turn ends the loop: its first report wraps to 0.
    s.input().keyDown(Key::Right);  // the sixth move of the way
    ASSERT_TRUE(s.until([&] { return s.rules().turnCount == 6; }));
    s.input().keyUp(Key::Right);
    s.frame();  // the turn's first report
    EXPECT_TRUE(hud.clock.animatingRewind);
    const double sweepStart = s.now();
    s.frame();
    EXPECT_FLOAT_EQ(hud.fill(), 1);
    EXPECT_FLOAT_EQ(hud.handAngle(), -360);
    // Back to about empty over 0.9 s, past empty on the way; the turn's reports meanwhile do
    // not hold it.
    float lowest = 1;
    ASSERT_TRUE(s.until([&] {
        lowest = std::min(lowest, hud.fill());
        return !hud.clock.animatingRewind;
    }));
    EXPECT_NEAR(s.now() - sweepStart, 0.9, 2.0 / 60);
    EXPECT_LT(lowest, 0);
    EXPECT_NEAR(hud.fill(), 0, 0.01f);
}

TEST(TurnClock, WhileTheEngineWaitsTheHandNudgesAheadOnceASecondAndReturns) {
    PlayScene s(SNAKE, withPar(17));
    Hud hud(s);
    play(s, "R");
    const float rest = hud.handAngle();
    // The time already waited at the level's start counts toward the first nudge.
    const float owed = 1 - hud.clock.cantWaitAnimationAcc;
    const double last = hud.clock.lastOnTimeProgress;
    ASSERT_TRUE(s.until([&] { return hud.clock.nudging(); }, 200));
    EXPECT_NEAR(s.now() - last, 0.2 + owed, 2.0 / 60);
    EXPECT_NEAR(hud.handAngle(), rest - 0.035f * 360, 0.01f);  // 12.6° ahead, clockwise
    const double nudged = s.now();
    ASSERT_TRUE(s.until([&] { return !hud.clock.nudging(); }, 60));
    EXPECT_NEAR(s.now() - nudged, 0.3, 2.0 / 60);
    EXPECT_FLOAT_EQ(hud.handAngle(), rest);
    // The next one a second after the first.
    ASSERT_TRUE(s.until([&] { return hud.clock.nudging(); }, 200));
    EXPECT_NEAR(s.now() - nudged, 1.0, 2.0 / 60);
}

TEST(TurnFigures, TheTurnTheTurnsBeforeTheNextEchoAndTheParThroughALoopAndAWin) {
    PlayScene s(SNAKE, withPar(17));
    Hud hud(s);
    s.frame();
    EXPECT_EQ(hud.numbers(), "0 / 6 / 17");
    EXPECT_EQ(hud.figures.turnLabel->text, "Turn");
    play(s, TO_THE_EXIT.substr(0, 5));
    EXPECT_EQ(hud.numbers(), "5 / 1 / 17");
    // The next turn brings an echo: said in the warning colour.
    EXPECT_EQ(hud.figures.echoValue->color, hud.figures.warningColor);
    play(s, TO_THE_EXIT.substr(5, 1));
    EXPECT_EQ(hud.numbers(), "6 / 6 / 17");
    EXPECT_EQ(hud.figures.echoValue->color, hud.figures.textColor);
    play(s, TO_THE_EXIT.substr(6, 1));
    EXPECT_EQ(hud.numbers(), "7 / 5 / 17");
    // The exit on the 17th turn, at the par: the figures stay there while the engine plays on
    // after the win, the turn in the colour of a par met.
    play(s, TO_THE_EXIT.substr(7));
    ASSERT_TRUE(s.rules().IsWon());
    s.frames(120);
    EXPECT_GT(s.rules().turnCount, 18);
    EXPECT_EQ(hud.numbers(), "17 / 1 / 17");
    EXPECT_EQ(hud.figures.turnValue->color, hud.figures.beatenColor);
}

TEST(TurnFigures, AWinOverTheParAndALevelWithoutOne) {
    const struct {
        int par;
        const char* shown;
        bool beaten;
    } cases[] = {{15, "17 / 1 / 15", false}, {0, "17 / 1 / ?", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.par);
        PlayScene s(SNAKE, withPar(c.par));
        Hud hud(s);
        play(s, TO_THE_EXIT);
        ASSERT_TRUE(s.rules().IsWon());
        s.frames(30);
        EXPECT_EQ(hud.numbers(), c.shown);
        EXPECT_EQ(hud.figures.turnValue->color,
                  c.beaten ? hud.figures.beatenColor : hud.figures.unbeatenColor);
    }
}

}  // namespace
}  // namespace zelvane::testing
