// Owned animations and delays stepped by a real engine, frame by frame.
#include "presentation/animation/animations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/log.h"

namespace zelvane::animation {
namespace {

using platform::Component;
using platform::Engine;
using platform::GameObject;

// A component that can run a hook in its own update, to start animations mid-frame.
class Owner : public Component {
public:
    std::function<void(Owner&)> onUpdate;

protected:
    void update() override {
        if (onUpdate) onUpdate(*this);
    }
};

// The engine caps a frame at 0.1 s; 1/16 s frames sum exactly, so a quarter-second animation
// ticks in exact quarters.
constexpr float STEP = 0.0625f;
constexpr float QUARTER = 0.25f;

class AnimationsTest : public ::testing::Test {
protected:
    Engine engine;
    Owner* owner = nullptr;
    std::vector<float> ticks;

    void SetUp() override {
        engine.registerScene("S", [this](Engine& e, platform::Scene&) {
            owner = &e.createObject("owner").addComponent<Owner>();
        });
        engine.loadSceneNow("S");
    }
    std::function<void(float)> record() {
        return [this](float p) { ticks.push_back(p); };
    }
    void frames(int n, float dt) {
        for (int i = 0; i < n; ++i) engine.runFrame(dt);
    }
};

TEST_F(AnimationsTest, SixtyFramesASecondOverPointSixSecondsEndsWithExactlyOne) {
    Animations::AnimateOverTime01(*owner, 0.6f, record());
    ASSERT_EQ(ticks, std::vector<float>{0.0f});  // in the frame of the call
    frames(60, 1 / 60.f);

    // 1/60.f is a hair above 1/60: the 36th frame passes 0.6 s and ends with a single 1.
    ASSERT_EQ(ticks.size(), 37u);
    for (size_t i = 1; i < 36; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(ticks[i], i / 36.0f, 1e-5f);
        EXPECT_LT(ticks[i - 1], ticks[i]);
    }
    EXPECT_NEAR(ticks[1], 0.0278f, 1e-4f);
    EXPECT_EQ(ticks.back(), 1.0f);
    EXPECT_EQ(std::count(ticks.begin(), ticks.end(), 1.0f), 1);
    EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(AnimationsTest, ElapsedLandingOnTheDurationDeliversOneTwice) {
    Animations::AnimateOverTime01(*owner, QUARTER, record());
    frames(6, STEP);
    EXPECT_EQ(ticks, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1, 1}));
}

TEST_F(AnimationsTest, ANonPositiveDurationEndsOnTheNextFrame) {
    Animations::AnimateOverTime01(*owner, 0, record());
    frames(3, 0.1f);
    EXPECT_EQ(ticks, (std::vector<float>{0, 1}));
}

TEST_F(AnimationsTest, StartedDuringUpdateTheFirstStepWaitsForTheNextFrame) {
    std::vector<uint64_t> tickFrames;
    owner->onUpdate = [&](Owner& o) {
        o.onUpdate = nullptr;
        Animations::AnimateOverTime01(o, 1, [&](float p) {
            ticks.push_back(p);
            tickFrames.push_back(engine.clock().frameCount());
        });
    };
    frames(2, STEP);
    EXPECT_EQ(ticks, (std::vector<float>{0, STEP}));
    EXPECT_EQ(tickFrames, (std::vector<uint64_t>{1, 2}));
}

TEST_F(AnimationsTest, DeactivatingTheOwnerStopsItForGoodWithoutTheFinalTick) {
    Animations::AnimateOverTime01(*owner, QUARTER, record());
    frames(2, STEP);
    owner->gameObject().setActive(false);
    frames(2, STEP);
    owner->gameObject().setActive(true);
    frames(6, STEP);
    EXPECT_EQ(ticks, (std::vector<float>{0, 0.25f, 0.5f}));
}

TEST_F(AnimationsTest, DeactivatingAnAncestorOrStoppingAllEndsItSilently) {
    GameObject& parent = engine.createObject("parent");
    Owner& child = engine.createObject("child", &parent).addComponent<Owner>();
    std::vector<float> childTicks;
    Animations::AnimateOverTime01(child, QUARTER, [&](float p) { childTicks.push_back(p); });
    Animations::AnimateOverTime01(*owner, QUARTER, record());
    bool fired = false;
    Animations::setTimeout(
        *owner, [&] { fired = true; }, 200);

    frames(1, STEP);
    parent.setActive(false);
    Animations::StopAll(*owner);
    frames(8, STEP);
    EXPECT_EQ(childTicks, (std::vector<float>{0, 0.25f}));
    EXPECT_EQ(ticks, (std::vector<float>{0, 0.25f}));
    EXPECT_FALSE(fired);
}

TEST_F(AnimationsTest, ATickThatStopsTheOwnersAnimationsEndsIt) {
    // Stopping from inside the very first tick must also catch the animation being started.
    Animations::AnimateOverTime01(*owner, QUARTER, [this](float p) {
        ticks.push_back(p);
        Animations::StopAll(*owner);
    });
    frames(3, STEP);
    EXPECT_EQ(ticks, std::vector<float>{0.0f});
}

TEST_F(AnimationsTest, DestroyingTheOwnerEndsIt) {
    for (bool immediate : {false, true}) {
        SCOPED_TRACE(immediate);
        Owner& o = engine.createObject("doomed").addComponent<Owner>();
        std::vector<float> got;
        bool fired = false;
        Animations::AnimateOverTime01(o, QUARTER, [&](float p) { got.push_back(p); });
        Animations::setTimeout(
            o, [&] { fired = true; }, 300);
        frames(1, STEP);
        if (immediate)
            engine.destroyImmediate(o.gameObject());
        else
            engine.destroy(o.gameObject());  // at the end of the next frame, which still ticks
        frames(6, STEP);
        EXPECT_EQ(
            got, immediate ? (std::vector<float>{0, 0.25f}) : (std::vector<float>{0, 0.25f, 0.5f}));
        EXPECT_FALSE(fired);
        EXPECT_EQ(engine.routineCount(), 0u);
    }
}

TEST_F(AnimationsTest, AnInactiveOwnerRunsNothing) {
    platform::LogCapture log;
    owner->gameObject().setActive(false);
    bool fired = false;
    Animations::AnimateOverTime01(*owner, QUARTER, record());
    Animations::setTimeout(
        *owner, [&] { fired = true; }, 0);
    owner->gameObject().setActive(true);
    frames(6, STEP);
    EXPECT_TRUE(ticks.empty());
    EXPECT_FALSE(fired);
    EXPECT_EQ(log.count(platform::LogLevel::Warning), 2);
}

TEST_F(AnimationsTest, SetTimeoutFiresOnceInTheFirstFrameThatReachesTheDelay) {
    struct Case {
        float ms, frame;
        int expectedFrame;  // counted from the call; 1 is the next frame
    };
    const Case cases[] = {
        {600, 1 / 60.f, 36},
        {150, 0.1f, 2},
        {0.3f, 1 / 60.f, 1},
        {0, 1 / 60.f, 1},
        // 0.03f is a hair below 0.03: ten of them still count as 0.3 s.
        {300, 0.03f, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        frames(3, 0.01f);  // start at a time that is not 0
        int calls = 0, firedAt = 0;
        Animations::setTimeout(
            *owner, [&] { ++calls; }, c.ms);
        for (int f = 1; f <= 100; ++f) {
            engine.runFrame(c.frame);
            if (calls == 1 && firedAt == 0) firedAt = f;
        }
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(firedAt, c.expectedFrame);
    }
}

TEST_F(AnimationsTest, SetTimeoutCalledDuringUpdateWaitsForTheNextFrame) {
    // Even with no delay at all: nothing fires in the frame of the call.
    bool fired = false;
    owner->onUpdate = [&](Owner& o) {
        o.onUpdate = nullptr;
        Animations::setTimeout(
            o, [&] { fired = true; }, 0);
    };
    engine.runFrame(1 / 60.f);
    EXPECT_FALSE(fired);
    engine.runFrame(1 / 60.f);
    EXPECT_TRUE(fired);
}

}  // namespace
}  // namespace zelvane::animation
