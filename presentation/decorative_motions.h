// Decorative motions without game rules: a jitter, a blink, a steady spin and a highlight
// that winds back, turns once with an elastic settle and pauses. They move or tint their own
// object only, so they never touch a level's rules.
#pragma once

#include "platform/game_object.h"
#include "platform/math.h"

namespace zelvane::presentation {

// Every frame, nudges the object by up to 0.05 units in x and y (fresh engine random draws).
class RandomMove final : public platform::Component {
protected:
    void update() override;
};

// Shows the object's SpriteRenderer in its start colour for one second, then fully
// transparent for one second, following the engine time.
class Blink final : public platform::Component {
public:
    // The colour when shown, taken from the renderer when the component wakes.
    platform::Color visible;
    platform::Color invisible{1, 1, 1, 0};

protected:
    void awake() override;
    void update() override;
};

// Turns the object about the view axis at a steady rate.
class AutoRotate final : public platform::Component {
public:
    // Degrees per second; negative is clockwise.
    float speed = -0.004f;

protected:
    void update() override;
};

// Repeats: a small wind-back, one full clockwise turn with an elastic settle, a pause.
class RotateHighlight final : public platform::Component {
public:
    // Scene settings.
    bool enableAnimation = true;
    float animationDuration = 0.8f;
    float anticipationDuration = 0.3f;
    float pauseDuration = 0.5f;
    float anticipationRatio = 0.2f;

    // State: the turn done (0 at rest, 1 one full turn) and whether a cycle runs.
    float progress = 0;
    bool animating = false;

protected:
    void start() override;
    void update() override;
    void lateUpdate() override;

private:
    // Starts one cycle: wind-back, turn, pause; then the next if still enabled.
    void cycle();
};

}  // namespace zelvane::presentation
