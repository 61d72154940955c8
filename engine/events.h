// Events of the play scene published on the engine's event bus.
#pragma once

#include "presentation/events.h"

namespace zelvane::engine {

// The fraction of the current loop that has elapsed (0 at a loop's start, 1 at its end);
// declared with the drivers that show it (the turn clock).
using presentation::EventTimeProgress;

// A turn was taken back; `turnCount` is the turn of the position restored.
struct EventTurnUndone {
    int turnCount = 0;
};

// Something that can be asked for one turn.
class ITickable {
public:
    virtual ~ITickable() = default;
    virtual void Tick(float turnDuration) = 0;
};

}  // namespace zelvane::engine
