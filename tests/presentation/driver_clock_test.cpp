// The turn clock fed progress reports on the event bus: the smoothing, the sweep back at a
// loop's end, the waiting nudges and their accumulator, and the gears following the clock or
// the in-level menu's mask.
#include "presentation/driver_clock.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/render/canvas.h"
#include "presentation/animation/tweens.h"
#include "presentation/events.h"
#include "tests/presentation/scene_fixture.h"

namespace zelvane::presentation {
namespace {

using platform::GameObject;
using platform::UIImage;

class ClockTest : public testing::SceneTest {
protected:
    static constexpr float T = 1;  // the sweep lasts 0.9 s: 57.6 frames of 1/64 s

    DriverClock* clock = nullptr;
    GameObject* hand = nullptr;
    UIImage* sector = nullptr;

    void SetUp() override {
        SceneTest::SetUp();
        GameObject& root = object("Clock");
        hand = &object("Ticker", &root);
        sector = &object("TimePassed", &root).addComponent<UIImage>();
        clock = &root.addComponent<DriverClock>();
        clock->Ticker = hand;
        clock->TimePassed = sector;
        clock->rewindAnimationDurationInSeconds = T;
        frames(1);
    }
    void report(float p) { engine.events().trigger(EventTimeProgress{p}); }
    // One frame with a report in it, as the turn engine sends one every frame of a turn.
    void reportedFrame(float p) {
        report(p);
        frames(1);
    }
    float seconds() { return static_cast<float>(engine.clock().now()); }
};

TEST_F(ClockTest, ReportsPullTheHandNinePercentOfTheWayAndTheHandAndSectorShowIt) {
    reportedFrame(0.5f);
    EXPECT_FLOAT_EQ(clock->progress, 0.045f);
    reportedFrame(0.5f);
    EXPECT_FLOAT_EQ(clock->progress, 0.045f + (0.5f - 0.045f) * 0.09f);
    EXPECT_FLOAT_EQ(hand->transform().localEulerAngles.z, clock->progress * -360);
    EXPECT_FLOAT_EQ(sector->fillAmount, clock->progress);
    // A level's first report of 0 with the hand at 0: no sweep.
    GameObject& fresh = object("Fresh");
    auto& other = fresh.addComponent<DriverClock>();
    frames(1);
    reportedFrame(0);
    EXPECT_FALSE(other.animatingRewind);
    EXPECT_FLOAT_EQ(other.progress, 0);
}

TEST_F(ClockTest, AWrappedLoopSweepsTheHandFromFullBackToEmptyOnce) {
    for (int i = 0; i <= 95; ++i) reportedFrame(static_cast<float>(i) / 100);
    const float before = clock->progress;
    ASSERT_GT(before, 0.8f);
    report(0.02f);  // the loop has wrapped
    EXPECT_TRUE(clock->animatingRewind);
    EXPECT_FLOAT_EQ(clock->progress, before);  // the report moves nothing
    frames(1);
    EXPECT_FLOAT_EQ(clock->progress, 1);  // full, then back
    EXPECT_FLOAT_EQ(hand->transform().localEulerAngles.z, -360);
    // Reports during the sweep start no other sweep and do not move the hand: it follows the
    // elastic shape alone, passing below empty on the way.
    std::vector<float> shown;
    float lowest = 1;
    const float start = seconds() - 1 / 64.f;
    while (clock->animatingRewind && seconds() - start < 2) {
        reportedFrame(0.03f);
        shown.push_back(clock->progress);
        if (clock->animatingRewind) lowest = std::min(lowest, clock->progress);
    }
    ASSERT_FALSE(clock->animatingRewind);
    const float lasted = seconds() - start;
    EXPECT_NEAR(lasted, 0.9f * T, 2 / 64.f);
    EXPECT_LT(lowest, 0);
    // Its last frame leaves it within a few thousandths of empty; the smoothing then pulls it
    // toward the reports again.
    EXPECT_NEAR(shown.back(), 0, 0.01f);
    reportedFrame(0.1f);
    EXPECT_GT(clock->progress, shown.back());
}

TEST_F(ClockTest, WhileTheEngineWaitsANudgeEverySecondEachEndingWhereItStarted) {
    reportedFrame(0.3f);
    const float shownBefore = clock->progress;
    const float last = static_cast<float>(clock->lastOnTimeProgress);
    struct Nudge {
        float start, end, base, peak;
    };
    std::vector<Nudge> nudges;
    bool was = false;
    while (seconds() - last < 2.8f) {  // the second nudge ends after 2.5 s
        frames(1);
        if (clock->nudging() && !was) nudges.push_back({seconds() - last, 0, shownBefore, 0});
        if (clock->nudging()) nudges.back().peak = std::max(nudges.back().peak, clock->progress);
        if (!clock->nudging() && was) {
            nudges.back().end = seconds() - last;
            EXPECT_FLOAT_EQ(clock->progress, shownBefore);  // exactly back
        }
        was = clock->nudging();
    }
    ASSERT_EQ(nudges.size(), 2u);
    EXPECT_NEAR(nudges[0].start, 1.2f, 2 / 64.f);
    EXPECT_NEAR(nudges[1].start, 2.2f, 2 / 64.f);
    for (const Nudge& n : nudges) {
        EXPECT_NEAR(n.end - n.start, 0.3f, 2 / 64.f);
        EXPECT_NEAR(n.peak, shownBefore + DriverClock::NUDGE, 0.002f);  // 12.6° ahead
    }
}

TEST_F(ClockTest, TimeWaitedInEarlierPausesCountsTowardTheNextNudge) {
    reportedFrame(0.2f);
    // A pause of 0.7 s: 0.5 s of it counts, no nudge.
    frames(45);
    EXPECT_FALSE(clock->nudging());
    EXPECT_NEAR(clock->cantWaitAnimationAcc, 0.5f, 2 / 64.f);
    reportedFrame(0.25f);  // a turn
    const float last = static_cast<float>(clock->lastOnTimeProgress);
    EXPECT_NEAR(clock->cantWaitAnimationAcc, 0.5f, 2 / 64.f);  // kept
    while (!clock->nudging() && seconds() - last < 2) frames(1);
    // 0.2 s before the waiting counts, then the missing half second.
    EXPECT_NEAR(seconds() - last, 0.7f, 2 / 64.f);
}

TEST_F(ClockTest, AReportDuringANudgeEndsItAtItsStartSoNoLoopSeemsToWrap) {
    reportedFrame(0.3f);
    const float base = clock->progress;
    while (!clock->nudging()) frames(1);
    ASSERT_GT(clock->progress, base + 0.03f);
    // The next turn reports just above what the hand showed before the nudge.
    reportedFrame(base + 0.01f);
    EXPECT_FALSE(clock->nudging());
    EXPECT_FALSE(clock->animatingRewind);
    EXPECT_FLOAT_EQ(clock->progress, base + 0.01f * DriverClock::SMOOTHING);
}

class GearsTest : public ClockTest {
protected:
    DriverGears* gears = nullptr;
    GameObject* gear[3] = {};
    UIImage* mask = nullptr;

    void SetUp() override {
        ClockTest::SetUp();
        mask = &object("MenuMask").addComponent<UIImage>();
        mask->fillAmount = 0.7f;
        GameObject& o = object("Gears");
        for (auto*& g : gear) g = &object("gear", &o);
        gear[0]->transform().localEulerAngles.x = 10;  // kept
        gears = &o.addComponent<DriverGears>();
        gears->Gear1 = gear[0];
        gears->Gear2 = gear[1];
        gears->Gear3 = gear[2];
        gears->ClockDriver = clock;
        gears->menuMask = mask;
        frames(1);
    }
};

TEST_F(GearsTest, TheGearsFollowTheMenuWhileItOpensElseTheClock) {
    EXPECT_FLOAT_EQ(mask->fillAmount, 0);  // the menu starts closed
    reportedFrame(0.5f);
    const float p = clock->progress;
    const float expected[][3] = {{-360 * p, 360 * p, -360 * p}, {-180, 180, -180}};
    for (int menuHalfOpen = 0; menuHalfOpen < 2; ++menuHalfOpen) {
        SCOPED_TRACE(menuHalfOpen ? "menu half open" : "menu closed");
        mask->fillAmount = menuHalfOpen ? 0.5f : 0;
        frames(1);
        for (int g = 0; g < 3; ++g)
            EXPECT_FLOAT_EQ(gear[g]->transform().localEulerAngles.z, expected[menuHalfOpen][g]);
        EXPECT_FLOAT_EQ(gear[0]->transform().localEulerAngles.x, 10);
    }
    // Without a clock nothing turns, whatever the menu does.
    gears->ClockDriver = nullptr;
    mask->fillAmount = 1;
    frames(1);
    EXPECT_FLOAT_EQ(gear[1]->transform().localEulerAngles.z, 180);
}

}  // namespace
}  // namespace zelvane::presentation
