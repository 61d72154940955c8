// A box collider on the grid's objects. Its enabled flag is what the level rules read (a door
// leaf or an exit gate with its collider enabled is closed); the physics world of the menus
// builds bodies from colliders too.
#pragma once

#include "platform/game_object.h"
#include "platform/math.h"

namespace zelvane::platform {

class BoxCollider2D final : public Component {
public:
    Vec2 size{1, 1};
    Vec2 offset;
    // A trigger reports what enters it and blocks nothing.
    bool isTrigger = false;
};

}  // namespace zelvane::platform
