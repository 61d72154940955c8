// Easing curves and value-shaping operations: the shared motion vocabulary of the game.
// Every curve maps a progress t in [0, 1] to a value that is 0 at t = 0 and 1 at t = 1
// (elastic-out overshoots on the way); outside [0, 1] the formulas simply extend, except
// circOutIn, which clamps. Pure functions, no state.
#pragma once

#include <initializer_list>
#include <span>
#include <type_traits>

namespace zelvane::animation {

// A curve that can be stored in a setting; the shaping operations take any float -> float
// callable (captureless or not).
using Curve = float (*)(float);

namespace Easing {

// t
float linear(float t);
// t²
float quadIn(float t);
// t(2 − t)
float quadOut(float t);
// 2t² below 0.5, else 1 − 2(t − 1)²
float quadInOut(float t);
// t³
float cubicIn(float t);
// 1 + (t − 1)³
float cubicOut(float t);
// 4t³ below 0.5, else 1 + 4(t − 1)³
float cubicInOut(float t);
// t⁴
float quartIn(float t);
// t⁵
float quintIn(float t);
// 1 + (t − 1)⁵
float quintOut(float t);
// 0 at t = 0, else 2^(10(t − 1))
float expoIn(float t);
// 1 at t = 1, else 1 − 2^(−10t)
float expoOut(float t);
// Rises like a circle quadrant to 0.5 at t = 0.5, then eases in to 1; 0 below t = 0 and 1
// above t = 1.
float circOutIn(float t);
// Three shrinking bounces before settling on 1.
float bounceOut(float t);
// 0 at t = 0, 1 at t = 1, else 2^(−10t) · sin((t − 0.075) · 2π / 0.3) + 1 (overshoots 1).
float elasticOut(float t);

}  // namespace Easing

namespace Shaping {

template <class E>
concept CurveLike = std::is_invocable_r_v<float, E&, float>;

// Fractional part of (v − from) / (to − from): v wrapped into [0, 1) over the span.
float repeat(float v, float from, float to);

// e(2r) on the first half, then back down as 1 − e(2r − 1).
template <CurveLike E>
float zigzag(float r, E&& e) {
    return r < 0.5f ? e(2 * r) : 1 - e(2 * r - 1);
}

// e(2r) on the first half, then the same curve played backwards: e(2(1 − r)).
template <CurveLike E>
float yoyo(float r, E&& e) {
    return r < 0.5f ? e(2 * r) : e(2 * (1 - r));
}

// (1 − s) · e1(r) + s · e2(r); s above 1 extrapolates beyond e2.
template <CurveLike E1, CurveLike E2>
float mix(float r, E1&& e1, E2&& e2, float s) {
    return (1 - s) * e1(r) + s * e2(r);
}

// Piecewise linear through `values` spread evenly over [0, 1] (extrapolating the end segments
// outside it). Throws std::invalid_argument for fewer than 2 values.
float polyline(float r, std::span<const float> values);
inline float polyline(float r, std::initializer_list<float> values) {
    return polyline(r, std::span<const float>(values.begin(), values.size()));
}

// (1 − r) · from + r · to; exact at both ends.
float lerp(float r, float from, float to);

}  // namespace Shaping

}  // namespace zelvane::animation
