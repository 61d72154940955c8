// Timed animations and delayed calls owned by a scene component, run by the engine's
// per-frame routines. They end silently, with no further tick or callback, when the owner's
// object is deactivated or destroyed, or when the owner's routines are stopped. Main thread.
#pragma once

#include <functional>

#include "platform/engine.h"

namespace zelvane::animation::Animations {

// Calls onTick(0) now, then once per frame from the next frame on with elapsed / duration
// (elapsed summing the engine's frame deltas) while elapsed <= durationInSec, then a final
// onTick(1) and ends. The last tick is always exactly 1 (so 1 comes twice when elapsed lands
// on the duration). A duration <= 0 ends with onTick(1) on the next frame. Returns the
// routine's handle; an owner whose object is inactive gets no tick at all, a warning is
// logged and the handle is empty (value 0).
platform::RoutineId AnimateOverTime01(platform::Component& owner, float durationInSec,
                                      std::function<void(float)> onTick);

// Calls `callback` once, in the first frame after this one whose engine time has reached the
// call's time + ms / 1000 (a 0.3 ms delay fires on the next frame). Returns the routine's
// handle; an owner whose object is inactive never calls back (warning, empty handle).
platform::RoutineId setTimeout(platform::Component& owner, std::function<void()> callback,
                               float ms);

// Ends every animation and timer of `owner` (and any other routine it owns), silently.
void StopAll(platform::Component& owner);

}  // namespace zelvane::animation::Animations
