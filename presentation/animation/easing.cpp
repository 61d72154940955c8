// Curve formulas (the standard Penner equations) and the shaping operations.
#include "presentation/animation/easing.h"

#include <cmath>
#include <stdexcept>

namespace zelvane::animation {

namespace Easing {

namespace {
// Turns a progress into eased motion with plain float formulas, and reshapes values around such
// curves. Many of the out curves use d = t - 1, the distance to the end, while the in-out ones
// join two halves at 0.5. Among the shaping operations, repeat wraps a value into a progress, and
// polyline and lerp map a progress onto given values.
constexpr float PI = 3.14159265358979323846f;
// This is 2.75 squared, so the first parabola of bounceOut reaches exactly 1 at t = 1 / 2.75.
constexpr float BOUNCE_K = 7.5625f;
}  // namespace

float linear(float t) { return t; }
float quadIn(float t) { return t * t; }
float quadOut(float t) { return t * (2 - t); }
float quadInOut(float t) {
    if (t < 0.5f) return 2 * t * t;
    const float d = t - 1;
    return 1 - 2 * d * d;
}
float cubicIn(float t) { return t * t * t; }
float cubicOut(float t) {
    const float d = t - 1;
    return 1 + d * d * d;
}
float cubicInOut(float t) {
    if (t < 0.5f) return 4 * t * t * t;
    const float d = t - 1;
    return 1 + 4 * d * d * d;
}
float quartIn(float t) { return t * t * t * t; }
float quintIn(float t) { return t * t * t * t * t; }
float quintOut(float t) {
    const float d = t - 1;
    return 1 + d * d * d * d * d;
}
// Without the exact test the curve would start at 2^-10, about 0.001, instead of 0.
float expoIn(float t) { return t == 0 ? 0.0f : std::exp2(10 * (t - 1)); }
float expoOut(float t) { return t == 1 ? 1.0f : 1 - std::exp2(-10 * t); }

float circOutIn(float t) {
    if (t < 0) return 0;
    if (t > 1) return 1;
    // u runs from -1 to 1: t = 0.25 gives u = -0.5 and about 0.433, t = 0.75 about 0.567.
    const float u = 2 * t - 1;
    // Rounding can push u² a hair past 1 only in theory; never take the root of a negative.
    const float half = 0.5f * std::sqrt(std::fmax(0.0f, 1 - u * u));
    return t < 0.5f ? half : 1 - half;
}

float bounceOut(float t) {
    if (t < 1 / 2.75f) return BOUNCE_K * t * t;
    if (t < 2 / 2.75f) {
        // Centred on the bounce's lowest point, 0.75; at both ends d is 0.5 / 2.75, which adds
        // 0.25 and meets the neighbouring arcs at 1.
        const float d = t - 1.5f / 2.75f;
        return BOUNCE_K * d * d + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        const float d = t - 2.25f / 2.75f;
        return BOUNCE_K * d * d + 0.9375f;
    }
    const float d = t - 2.625f / 2.75f;
    return BOUNCE_K * d * d + 0.984375f;
}

float elasticOut(float t) {
    if (t == 0) return 0;
    if (t == 1) return 1;
    return std::exp2(-10 * t) * std::sin((t - 0.075f) * 2 * PI / 0.3f) + 1;
}

}  // namespace Easing

namespace Shaping {

float repeat(float v, float from, float to) {
    // `from` and `to` must differ. Using floor wraps negatives upwards: -0.25 over 0 to 1 becomes
    // 0.75.
    const float x = (v - from) / (to - from);
    return x - std::floor(x);
}

float polyline(float r, std::span<const float> values) {
    if (values.size() < 2) throw std::invalid_argument("points Count must be more than 2");
    // Start of the last segment, which keeps k + 1 inside the values. With three values and r = 1,
    // x is 2 but k stays 1, and the result is values[2].
    const float last = static_cast<float>(values.size() - 2);
    const float x = static_cast<float>(values.size() - 1) * r;
    // Written so that NaN lands on the first segment instead of an undefined conversion.
    const float clamped = x > 0 ? (x < last ? x : last) : 0.0f;
    const auto k = static_cast<size_t>(std::floor(clamped));
    const float fk = static_cast<float>(k);
    return values[k] + (x - fk) * (values[k + 1] - values[k]);
}

float lerp(float r, float from, float to) { return (1 - r) * from + r * to; }

}  // namespace Shaping

}  // namespace zelvane::animation
