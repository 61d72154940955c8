// Templates and builders of the walkers: the heroes' bodies, the echoes and Doc M's
// instances. Every body has the same parts: a SelfAnimated with the walk and stand
// animations of the four facings ("MoveUP", ..., "StopUP", ...), child 0 the torch (a light
// cone), child 1 the shadow.
#pragma once

#include <string>

namespace zelvane::platform {
class Engine;
class GameObject;
}  // namespace zelvane::platform

namespace zelvane::scenes {

// Adds a walker's body to `body`: sprite, animations from characters/<look>/, torch, shadow.
void buildWalkerBody(platform::GameObject& body, const std::string& look, bool torchLit);

}  // namespace zelvane::scenes
