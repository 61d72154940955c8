// The game's own named motion shapes, built from the easing curves. Each maps a rate in
// [0, 1] to a value; pure functions.
#pragma once

namespace zelvane::animation::Tweens {

// Elastic settle for rewinding hands and flying pickups: 0 at 0, exactly 1 at 1, overshooting
// 1 in a few bumps (highest about 1.119 near r = 0.38).
float RewindEase2(float rate);
// A stronger-starting elastic settle: 0 at 0, exactly 1 at 1, peaks about 1.088 near r = 0.46.
float TweenRewindEase(float rate);
// Blink: 1 while the fractional part of 2.4·rate is below 0.5, else 0.
float TweenFlicker(float rate);
// A damped swing in [0, 1], ending at 0.5; callers subtract it from 0.5 to get a displacement.
float Shake(float rate);
// A swing in [0, 1] ending exactly at 0.5 (the rest place once 0.5 is subtracted).
float ShakeEndMiddle(float rate);

}  // namespace zelvane::animation::Tweens
