// Templates and builders of the walkers: the heroes' bodies, the echoes and Doc M's
// instances. Every body has the same parts: a SelfAnimated with the walk and stand
// animations of the four facings ("MoveUP", ..., "StopUP", ...), child 0 the torch (a light
// cone), child 1 the shadow. The animations of a look are one list that every body of that
// look may share.
#pragma once

#include <string>

#include "presentation/self_animated.h"

namespace zelvane::platform {
class Engine;
class GameObject;
}  // namespace zelvane::platform

namespace zelvane::scenes {

// The walk and stand animations of the four facings, pictures from characters/<look>/.
presentation::SharedAnimationList walkerAnimations(const std::string& look);

// Adds a walker's body to `body`: sprite, `animations` (from walkerAnimations, shared with
// every other body given them), torch, shadow.
void buildWalkerBody(platform::GameObject& body,
                     const presentation::SharedAnimationList& animations, bool torchLit);
// The same with animations of its own, from characters/<look>/.
void buildWalkerBody(platform::GameObject& body, const std::string& look, bool torchLit);

}  // namespace zelvane::scenes
