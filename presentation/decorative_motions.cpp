// Decorative motions.
#include "presentation/decorative_motions.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/render/sprite_renderer.h"
#include "presentation/animation/animations.h"
#include "presentation/animation/easing.h"
#include "presentation/animation/tweens.h"

namespace zelvane::presentation {

// Changes an object's own place, colour or angle frame by frame. The jitter adds to the current
// position, so it can drift away from its start, while the blink takes its phase from the clock
// alone. The highlight is a chain of timed callbacks that write progress, which lateUpdate turns
// into an angle.
void RandomMove::update() {
    platform::Random& random = engine().random();
    const float dx = (random.value() - 0.5f) * 0.1f;
    const float dy = (random.value() - 0.5f) * 0.1f;
    platform::Vec3& p = transform().localPosition;
    p.x += dx;
    p.y += dy;
}

void Blink::awake() {
    if (auto* renderer = gameObject().getComponent<platform::SpriteRenderer>())
        visible = renderer->color;
}

void Blink::update() {
    auto* renderer = gameObject().getComponent<platform::SpriteRenderer>();
    if (!renderer) return;
    // At time 2.5 the fraction of half is 0.25 and the object shows; at 3.5 it is 0.75 and hidden.
    const float half = engine().clock().time() * 0.5f;
    renderer->color = half - std::floor(half) < 0.5f ? visible : invisible;
}

void AutoRotate::update() {
    transform().localEulerAngles.z += speed * engine().clock().deltaTime();
}

void RotateHighlight::start() { cycle(); }

void RotateHighlight::update() {
    if (enableAnimation && !animating) cycle();
}

// After the frame's routines, so the picture shows this frame's progress.
void RotateHighlight::lateUpdate() { transform().localEulerAngles.z = progress * -360.f; }

void RotateHighlight::cycle() {
    animating = true;
    animation::Animations::AnimateOverTime01(*this, anticipationDuration, [this](float i) {
        progress = -animation::Easing::quadOut(i) * anticipationRatio;
        if (i != 1) return;
        animation::Animations::AnimateOverTime01(*this, animationDuration, [this](float j) {
            // With ratio 0.2 this runs from -0.2, where the wind-back ended, to 1.2 - 0.2 = 1, a
            // full turn that looks like rest.
            progress =
                animation::Tweens::RewindEase2(j) * (1 + anticipationRatio) - anticipationRatio;
            if (j != 1) return;
            animation::Animations::setTimeout(
                *this,
                [this] {
                    // Cleared even while disabled, so that update can start a cycle once
                    // enableAnimation is set again.
                    animating = false;
                    if (enableAnimation) cycle();
                },
                pauseDuration * 1000);
        });
    });
}

}  // namespace zelvane::presentation
