// Teleport beam.
#include "presentation/driver_tpvfx.h"

#include "platform/render/line_renderer.h"
#include "presentation/animation/animations.h"
#include "presentation/animation/easing.h"

namespace zelvane::presentation {

namespace Easing = animation::Easing;

platform::RoutineId DriverTPVFX::Animate(float duration, std::function<void(float)> onTick,
                                         std::function<void()> onFinish) {
    // The final progress 1 can come twice (when the time lands on the duration); the caller's
    // end step (returning the effect to its pool) must run once.
    bool finished = false;
    return animation::Animations::AnimateOverTime01(
        *this, duration,
        [this, finished, onTick = std::move(onTick),
         onFinish = std::move(onFinish)](float i) mutable {
            if (auto* line = gameObject().getComponent<platform::LineRenderer>()) {
                // Tail: (i + 0.3)^5, clamped by lerp; head: 1 + (i - 1)^5.
                line->setPosition(0, platform::lerp(from, to, Easing::quintIn(i + 0.3f)));
                line->setPosition(1, platform::lerp(from, to, Easing::quintOut(i)));
            }
            if (onTick) onTick(i);
            if (i == 1 && !finished) {
                finished = true;
                if (onFinish) onFinish();
            }
        });
}

}  // namespace zelvane::presentation
