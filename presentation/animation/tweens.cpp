// The named shapes as compositions of curves and shaping operations.
#include "presentation/animation/tweens.h"

#include "presentation/animation/easing.h"

namespace zelvane::animation::Tweens {

using namespace Easing;
using namespace Shaping;

float RewindEase2(float rate) {
    return mix(
        rate, [](float x) { return elasticOut(x * x); }, quintOut, 0.54f);
}

float TweenRewindEase(float rate) {
    // A strength above 1 pushes past the quintic curve on purpose: a livelier start.
    return mix(
        rate, [](float x) { return elasticOut(quintIn(x)); }, quintOut, 1.18f);
}

float TweenFlicker(float rate) {
    return zigzag(repeat(2.4f * rate, 0, 1), [](float x) { return polyline(x, {1, 1}); });
}

float Shake(float rate) {
    return lerp(quadOut(rate), 1, 0.5f) * zigzag(repeat(3.5f * rate, 0, 1), cubicInOut);
}

float ShakeEndMiddle(float rate) { return zigzag(repeat(3.25f * rate, 0, 1), cubicInOut); }

}  // namespace zelvane::animation::Tweens
