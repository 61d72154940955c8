// The engine clock: scene time in seconds, the frame's delta time, and the fixed physics step.
// The host advances it once per frame, from the real timer or by a fixed step (headless runs
// and tests). Game code reads time only from here.
#pragma once

#include <cstdint>

namespace zelvane::platform {

class Clock {
public:
    static constexpr float FIXED_STEP = 0.02f;  // 50 Hz
    // Longest frame delta the game sees; a stall (debugger, tab switch) is not played at once.
    static constexpr float MAX_DELTA = 0.1f;

    // Seconds since the engine started (scaled by timeScale).
    double now() const { return now_; }
    float time() const { return static_cast<float>(now_); }
    // Seconds the current frame advanced the clock.
    float deltaTime() const { return delta_; }
    float unscaledDeltaTime() const { return unscaledDelta_; }
    uint64_t frameCount() const { return frame_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }

    // Starts a new frame that lasts `seconds` of real time (clamped to MAX_DELTA).
    void advance(float seconds);

    // Number of fixed steps due this frame; call once per frame after advance().
    int takeFixedSteps();

private:
    double now_ = 0;
    float delta_ = 0;
    float unscaledDelta_ = 0;
    float timeScale_ = 1;
    double fixedAccumulator_ = 0;
    uint64_t frame_ = 0;
};

}  // namespace zelvane::platform
