// The game's input bindings: which keys and controllers drive "Horizontal1", "Submit1", ...
// In a one-hero level the arrows, WASD and the first controller drive hero one (Space or
// Enter waits); with two heroes WASD + Space drive hero one and the arrows + Enter hero two,
// controller n drives hero n.
#pragma once

#include "platform/input.h"

namespace zelvane::engine {

platform::InputBindings bindingsForHeroes(int heroes);

}  // namespace zelvane::engine
