// The closing scenes "TheEnd" (story and duo) and "TheEndDemo": a closing card that returns
// to the menu on any key, click or tap. The mode's closing chapter text comes with the text
// presenters.
#pragma once

namespace zelvane::platform {
class Engine;
}

namespace zelvane::scenes {

void buildEndScene(platform::Engine& engine, bool demo);

}  // namespace zelvane::scenes
