// MoveHelpers: how a walker shows its facing: the walk animation of that direction, frozen on
// its first picture, and the torch and shadow placed for it. Shared by heroes, echoes and
// Doc M.
#pragma once

#include "engine/level/level_data.h"

namespace zelvane::platform {
class GameObject;
}
namespace zelvane::presentation {
class SelfAnimated;
}

namespace zelvane::engine {

using level::Orientation;

struct MoveHelpers {
    // Shows facing `o`: "Move" + the direction's name ("MoveUP", ...) played once and
    // stopped, or for NONE the current animation's "Stop" form ("MoveUP" -> "StopUP");
    // torch rotation and position and shadow position from the facing table; NONE leaves
    // torch and shadow as they are. Any argument may be null (that part is skipped).
    static void displayOrientation(Orientation o, presentation::SelfAnimated* anim,
                                   platform::GameObject* torch, platform::GameObject* shadow);
    // "UP", "RIGHT", "LEFT", "DOWN", "NONE".
    static const char* name(Orientation o);
    // The unit step of a facing: UP (0, 1), RIGHT (1, 0), LEFT (-1, 0), DOWN (0, -1), else 0.
    static platform::Vec3 step(Orientation o);
};

}  // namespace zelvane::engine
