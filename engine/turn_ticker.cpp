// Automatic ticking.
#include "engine/turn_ticker.h"

#include <typeinfo>

#include "engine/events.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "progress/game_data.h"

namespace zelvane::engine {

using progress::GameData;

// Ticks the registered objects once per turn duration, starting with the first key press seen
// outside step-by-step mode.
void TurnTicker::update() {
    if (GameData::stepByStepMode) return;
    if (engine().input().anyKeyDown())
        active_ = true;
    else if (!active_)
        return;
    const double now = engine().clock().now();
    const float D = GameData::turnDuration;
    if (now <= lastTick + D) return;
    // Restarting from now, not from the due time, means a long frame causes one tick, not several.
    lastTick = now;
    for (auto& o : objects) {
        platform::Component* c = o.get();
        if (c == nullptr) continue;
        dynamic_cast<ITickable&>(*c).Tick(D);
    }
}

}  // namespace zelvane::engine
