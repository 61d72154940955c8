// The named shapes: value table, exact ends and the overshoot of the rewind settles.
#include "presentation/animation/tweens.h"

#include <gtest/gtest.h>

namespace zelvane::animation {
namespace {

using Shape = float (*)(float);

// One row of the shape table; the index i in values stands for r = 0.25 × i.
struct ShapeCase {
    const char* name;
    Shape shape;
    float values[5];  // at r = 0, 0.25, 0.5, 0.75, 1
};

const ShapeCase SHAPES[] = {
    {"RewindEase2", Tweens::RewindEase2, {0, 0.7947f, 0.9425f, 0.9929f, 1}},
    {"TweenRewindEase", Tweens::TweenRewindEase, {0, 0.8987f, 1.0781f, 1.0077f, 1}},
    {"TweenFlicker", Tweens::TweenFlicker, {1, 0, 1, 0, 1}},
    {"Shake", Tweens::Shake, {0, 0.0488f, 0.3125f, 0.4980f, 0.5f}},
    {"ShakeEndMiddle", Tweens::ShakeEndMiddle, {0, 0.2109f, 0.9375f, 0.9922f, 0.5f}},
};

// The tolerance of 1e-3 leaves room for table values rounded to four decimals; the index printed
// on failure gives the point.
TEST(Tweens, ShapesMatchTheirValueTable) {
    for (const auto& s : SHAPES) {
        SCOPED_TRACE(s.name);
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(s.shape(0.25f * i), s.values[i], 1e-3f) << i;
    }
}

TEST(Tweens, EndsAreExactSoCallersCanCompareThem) {
    EXPECT_EQ(Tweens::RewindEase2(0), 0.0f);
    EXPECT_EQ(Tweens::RewindEase2(1), 1.0f);
    EXPECT_EQ(Tweens::TweenRewindEase(0), 0.0f);
    EXPECT_EQ(Tweens::TweenRewindEase(1), 1.0f);
    // A displacement of (shape − 0.5) comes to rest at zero.
    EXPECT_EQ(Tweens::Shake(1), 0.5f);
    EXPECT_EQ(Tweens::ShakeEndMiddle(1), 0.5f);
}

// Each shape is sampled at 10001 points, fine enough to find where it first passes 1, how high it
// gets and how many separate times it rises above 1.
TEST(Tweens, RewindShapesOvershootInSeveralBumps) {
    struct Overshoot {
        const char* name;
        Shape shape;
        float firstAbove, peak;
    };
    for (Overshoot o : {Overshoot{"TweenRewindEase", Tweens::TweenRewindEase, 0.32f, 1.088f},
                        Overshoot{"RewindEase2", Tweens::RewindEase2, 0.31f, 1.119f}}) {
        SCOPED_TRACE(o.name);
        // No sample has r below 0, so −1 means that the shape has not yet passed 1.
        float firstAbove = -1, peak = 0;
        int bumps = 0;
        bool above = false;
        for (int i = 0; i <= 10000; ++i) {
            const float r = i / 10000.0f;
            const float v = o.shape(r);
            if (v > 1 && firstAbove < 0) firstAbove = r;
            // This must read the flag before the next line updates it: a bump counts only when the
            // previous sample was not above 1, so a long stretch above 1 counts once.
            if (v > 1 && !above) ++bumps;
            above = v > 1;
            if (v > peak) peak = v;
        }
        // The crossing is given to two decimals only, hence the wider tolerance.
        EXPECT_NEAR(firstAbove, o.firstAbove, 0.015f);
        EXPECT_NEAR(peak, o.peak, 1e-3f);
        EXPECT_GE(bumps, 2);
    }
}

TEST(Tweens, FlickerBlinksOnTheFractionalPartOf2Point4R) {
    // Switches at r = 0.2083 (off), 0.4167 (on), 0.625 (off) and 0.8333 (on).
    EXPECT_EQ(Tweens::TweenFlicker(0.20f), 1.0f);
    EXPECT_EQ(Tweens::TweenFlicker(0.22f), 0.0f);
    EXPECT_EQ(Tweens::TweenFlicker(0.40f), 0.0f);
    EXPECT_EQ(Tweens::TweenFlicker(0.43f), 1.0f);
    EXPECT_EQ(Tweens::TweenFlicker(0.64f), 0.0f);
    EXPECT_EQ(Tweens::TweenFlicker(0.85f), 1.0f);
}

}  // namespace
}  // namespace zelvane::animation
