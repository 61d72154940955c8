// Events of the play scene that the presentation drivers hear on the engine's event bus. The
// turn engine publishes them; they are declared here, below it, so that the drivers can listen.
#pragma once

namespace zelvane::presentation {

// The fraction of the current loop that has elapsed (0 at a loop's start, 1 at its end).
// Published every frame while a turn runs, and with 0 when a level starts.
struct EventTimeProgress {
    float progress = 0;
};

}  // namespace zelvane::presentation
