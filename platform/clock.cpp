// Clock stepping.
#include "platform/clock.h"

namespace zelvane::platform {

void Clock::advance(float seconds) {
    if (!(seconds >= 0)) seconds = 0;  // also rejects NaN
    if (seconds > MAX_DELTA) seconds = MAX_DELTA;
    unscaledDelta_ = seconds;
    delta_ = seconds * timeScale_;
    now_ += delta_;
    fixedAccumulator_ += delta_;
    ++frame_;
}

int Clock::takeFixedSteps() {
    int steps = 0;
    // A small epsilon keeps 0.02 s frames at exactly one step despite rounding.
    while (fixedAccumulator_ + 1e-7 >= FIXED_STEP) {
        fixedAccumulator_ -= FIXED_STEP;
        ++steps;
    }
    return steps;
}

}  // namespace zelvane::platform
