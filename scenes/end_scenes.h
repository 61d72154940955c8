// The closing scenes "TheEnd" (story and duo) and "TheEndDemo": the mode's closing chapter
// text typed out line by line, then the credits behind a black fade; a tap or a key on the
// credits returns to the menu.
#pragma once

namespace zelvane::platform {
class Engine;
}

namespace zelvane::scenes {

// Builds the closing scene ("TheEndDemo" when `demo`).
void buildEndScene(platform::Engine& engine, bool demo);

}  // namespace zelvane::scenes
