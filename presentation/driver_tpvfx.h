// The teleport beam: a two-point line drawn from one pad to the other while a walker is
// teleported. The head shoots out fast and the tail catches up, reaching the target at 70 %.
#pragma once

#include <functional>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/math.h"

namespace zelvane::presentation {

class DriverTPVFX final : public platform::Component {
public:
    // World points of the beam's start and target; set by the caller before Animate.
    platform::Vec3 from;
    platform::Vec3 to;

    // Over `duration` seconds moves the LineRenderer of this object (two points: tail, head)
    // from `from` to `to`, calls onTick(progress) after each move (0 first, exactly 1 last) and
    // onFinish() once at the end. Both callbacks may be empty. Owned by this component: it
    // ends silently if the object is deactivated. Returns the animation's handle.
    platform::RoutineId Animate(float duration, std::function<void(float)> onTick,
                                std::function<void()> onFinish);
};

}  // namespace zelvane::presentation
