// Curve and shaping values against hand-worked points, and the curve contracts.
#include "presentation/animation/easing.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace zelvane::animation {
namespace {

// One row of the curve table. Only the three inner points are stored, because the test that walks
// the table checks the ends of each curve against 0 and 1 itself, and the name goes into the trace
// so that a failure tells which row it came from.
struct CurveCase {
    const char* name;
    Curve curve;
    float at25, at50, at75;
};

// Values worked out by hand from each curve's formula.
const CurveCase CURVES[] = {
    {"linear", Easing::linear, 0.25f, 0.5f, 0.75f},
    {"quadIn", Easing::quadIn, 0.0625f, 0.25f, 0.5625f},
    {"quadOut", Easing::quadOut, 0.4375f, 0.75f, 0.9375f},
    {"quadInOut", Easing::quadInOut, 0.125f, 0.5f, 0.875f},
    {"cubicIn", Easing::cubicIn, 0.015625f, 0.125f, 0.421875f},
    {"cubicOut", Easing::cubicOut, 0.578125f, 0.875f, 0.984375f},
    {"cubicInOut", Easing::cubicInOut, 0.0625f, 0.5f, 0.9375f},
    {"quartIn", Easing::quartIn, 0.00390625f, 0.0625f, 0.31640625f},
    {"quintIn", Easing::quintIn, 0.0009765625f, 0.03125f, 0.2373046875f},
    {"quintOut", Easing::quintOut, 0.7626953f, 0.96875f, 0.9990234f},
    {"expoIn", Easing::expoIn, 0.0055243f, 0.03125f, 0.1767767f},
    {"expoOut", Easing::expoOut, 0.8232233f, 0.96875f, 0.9944757f},
    {"circOutIn", Easing::circOutIn, 0.4330127f, 0.5f, 0.5669873f},
    {"bounceOut", Easing::bounceOut, 0.4726563f, 0.765625f, 0.9726563f},
    {"elasticOut", Easing::elasticOut, 0.9116117f, 1.015625f, 1.0055243f},
};

// The start is compared exactly, while the end may be off by a rounding. The inner points get 1e-5
// because some table values are rounded to seven decimals: bounceOut at 0.25 is 7.5625 × 0.0625 =
// 0.47265625, written as 0.4726563.
TEST(Easing, CurvesStartAtZeroEndAtOneAndMatchTheirFormulas) {
    for (const auto& c : CURVES) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.curve(0), 0.0f);
        EXPECT_NEAR(c.curve(1), 1.0f, 1e-6f);
        EXPECT_NEAR(c.curve(0.25f), c.at25, 1e-5f);
        EXPECT_NEAR(c.curve(0.5f), c.at50, 1e-5f);
        EXPECT_NEAR(c.curve(0.75f), c.at75, 1e-5f);
    }
}

TEST(Easing, SpecialEndPointsAreExact) {
    // These ends are written out in the formulas: an exponential alone would miss them.
    EXPECT_EQ(Easing::expoOut(1), 1.0f);
    // The decaying wave has not died out at 1: it would leave about 2^-10 × 0.5, or 0.0005, above
    // the target.
    EXPECT_EQ(Easing::elasticOut(1), 1.0f);
    EXPECT_EQ(Easing::elasticOut(0), 0.0f);
    // 2^(10 × (0 − 1)) is about 0.00098, not 0.
    EXPECT_EQ(Easing::expoIn(0), 0.0f);
}

// The arcs meet at these three edges. The steepest slope there is 5.5, so a step of 1e-4 moves the
// value by at most 0.00055, well within the 2e-3 allowed, while a wrong offset in one arc would
// show as a larger jump.
TEST(Easing, BounceOutIsContinuousAcrossItsBounces) {
    for (float edge : {1 / 2.75f, 2 / 2.75f, 2.5f / 2.75f}) {
        SCOPED_TRACE(edge);
        EXPECT_NEAR(Easing::bounceOut(edge - 1e-4f), Easing::bounceOut(edge + 1e-4f), 2e-3f);
    }
    EXPECT_NEAR(Easing::bounceOut(1.5f / 2.75f), 0.75f, 1e-6f);  // bottom of the first bounce
}

// The other curves tried here just carry their formula on, so the caller must bound the progress
// if it matters: quadIn gives (−0.5)² = 0.25, and cubicOut gives 1 − (1 − 2)³ = 2.
TEST(Easing, OnlyCircOutInClampsOutsideTheUnitRange) {
    EXPECT_EQ(Easing::circOutIn(-0.5f), 0.0f);
    EXPECT_EQ(Easing::circOutIn(1.5f), 1.0f);
    EXPECT_FLOAT_EQ(Easing::quadIn(-0.5f), 0.25f);
    EXPECT_FLOAT_EQ(Easing::linear(1.5f), 1.5f);
    EXPECT_FLOAT_EQ(Easing::cubicOut(2), 2.0f);
}

// The result is the fraction of the span covered, from 0 up to but not including 1, and not a
// value between the two bounds.
TEST(Shaping, RepeatWrapsIntoTheSpan) {
    EXPECT_FLOAT_EQ(Shaping::repeat(2.4f, 0, 1), 0.4f);
    // Negative input wraps upwards, as with a floor; cutting off the decimals would give −0.25.
    EXPECT_FLOAT_EQ(Shaping::repeat(-0.25f, 0, 1), 0.75f);
    EXPECT_FLOAT_EQ(Shaping::repeat(7, 2, 4), 0.5f);  // (7 − 2) / 2 = 2.5
    // A whole number of spans lands on the start, not on 1.
    EXPECT_EQ(Shaping::repeat(3, 0, 1), 0.0f);
}

TEST(Shaping, ZigzagGoesUpThenComesBackDownYoyoPlaysTheCurveBackwards) {
    // With quad-in the two halves differ: zigzag's second half is 1 − e, yoyo's is e reversed.
    EXPECT_FLOAT_EQ(Shaping::zigzag(0.25f, Easing::quadIn), 0.25f);
    // The second half restarts the curve: 1 − quadIn(0.5) = 0.75.
    EXPECT_FLOAT_EQ(Shaping::zigzag(0.75f, Easing::quadIn), 0.75f);
    EXPECT_FLOAT_EQ(Shaping::zigzag(0.5f, Easing::quadIn), 1.0f);
    EXPECT_FLOAT_EQ(Shaping::yoyo(0.25f, Easing::quadIn), 0.25f);
    // Here the curve's input runs back instead: quadIn(2 × (1 − 0.75)) = 0.25.
    EXPECT_FLOAT_EQ(Shaping::yoyo(0.75f, Easing::quadIn), 0.25f);
    EXPECT_FLOAT_EQ(Shaping::yoyo(0.5f, Easing::quadIn), 1.0f);
    EXPECT_FLOAT_EQ(Shaping::yoyo(1, Easing::quadIn), 0.0f);
    // Any callable serves as a curve.
    const float k = 0.5f;
    // The lambda captures k, so it cannot become a plain function pointer; a parameter narrowed to
    // one would no longer compile here.
    EXPECT_FLOAT_EQ(Shaping::zigzag(0.2f, [k](float x) { return k * x; }), 0.2f);
}

TEST(Shaping, MixBlendsAndExtrapolatesBeyondTheSecondCurve) {
    EXPECT_FLOAT_EQ(Shaping::mix(0.5f, Easing::quadIn, Easing::linear, 0), 0.25f);
    EXPECT_FLOAT_EQ(Shaping::mix(0.5f, Easing::quadIn, Easing::linear, 1), 0.5f);
    EXPECT_FLOAT_EQ(Shaping::mix(0.5f, Easing::quadIn, Easing::linear, 0.5f), 0.375f);
    EXPECT_FLOAT_EQ(Shaping::mix(0.5f, Easing::quadIn, Easing::linear, 2), 0.75f);
}

// Three points lie 0.5 apart in r, so 0.75 is halfway from 10 to 4. Outside the range the nearest
// segment goes on in a straight line: 1.25 is half a segment past 4, giving 4 − 3 = 1.
TEST(Shaping, PolylineInterpolatesEvenlySpacedPointsAndExtrapolatesItsEnds) {
    const std::vector<float> pts{0, 10, 4};
    struct Row {
        float r, expected;
    };
    for (Row row : {Row{0, 0}, Row{0.25f, 5}, Row{0.5f, 10}, Row{0.75f, 7}, Row{1, 4},
                    Row{1.25f, 1}, Row{-0.25f, -5}}) {
        SCOPED_TRACE(row.r);
        EXPECT_FLOAT_EQ(Shaping::polyline(row.r, pts), row.expected);
    }
    EXPECT_FLOAT_EQ(Shaping::polyline(0.3f, {2, 2}), 2.0f);
}

TEST(Shaping, PolylineNeedsTwoPoints) {
    for (const std::vector<float>& pts : {std::vector<float>{}, std::vector<float>{1}}) {
        try {
            Shaping::polyline(0.5f, pts);
            // Without this a call that returns normally would pass, since the only other check
            // sits in the catch.
            ADD_FAILURE() << "no error for " << pts.size() << " points";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "points Count must be more than 2");
        }
    }
}

// The position comes first, then the two ends. The ends are compared exactly because a + (b − a)
// can miss b by a rounding.
TEST(Shaping, LerpIsExactAtItsEnds) {
    EXPECT_EQ(Shaping::lerp(0, 0.3f, 0.7f), 0.3f);
    EXPECT_EQ(Shaping::lerp(1, 0.3f, 0.7f), 0.7f);
    EXPECT_FLOAT_EQ(Shaping::lerp(0.25f, 1, 0.5f), 0.875f);
}

}  // namespace
}  // namespace zelvane::animation
