// Orthographic camera: looks down the z axis at the world, centred on its object's position.
// The main camera is the first active one tagged "MainCamera" (else the first active one).
#pragma once

#include "platform/game_object.h"
#include "platform/math.h"

namespace zelvane::platform {

class Camera final : public Component {
public:
    // Half of the visible height in world units.
    float orthographicSize = 5;
    Color backgroundColor{0.02f, 0.03f, 0.06f, 1};

    // Width / height of the screen it draws to.
    float aspect() const;
    // Screen pixels (origin bottom-left) <-> world; z of the result is the camera's plane 0.
    Vec2 worldToScreenPoint(Vec3 world) const;
    Vec3 screenToWorldPoint(Vec2 screen) const;
    // World units per screen pixel.
    float pixelsPerUnit() const;

    // The camera that draws the scene, or null.
    static Camera* main(Engine& engine);
};

}  // namespace zelvane::platform
