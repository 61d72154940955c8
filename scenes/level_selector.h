// The menu scene "LevelSelector", as a plain list screen until the spiral menus replace it:
// the play modes, then the levels of the chosen mode with their chapter and level numbers,
// best scores and locks. Keyboard (arrows or W/S, Enter, Escape), game pad (d-pad or stick,
// A, B), mouse (hover, click, wheel) and touch (tap, drag to scroll); the keyboard focus is a
// glowing ring that also reaches the language switch and the back button. Escape on the first
// page asks whether to quit, where the program may end itself (not in a browser or on a
// phone).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "content/game_mode.h"
#include "engine/level/level_data.h"

namespace zelvane::platform {
class Engine;
}
namespace zelvane::progress {
class PersistentDataHolder;
}

namespace zelvane::scenes {

void buildLevelSelectorScene(platform::Engine& engine);

// Whether level `idx` of a mode's list (`levels`, in list order) may be played: in the
// challenges and duo modes when it is the first of its chapter or the level before it has a
// recorded score; in the other modes when idx is at most the mode's best level index. (Keys
// opening the challenge chapters come with the menus.)
bool levelIsOpen(const progress::PersistentDataHolder& record, content::GameMode mode,
                 const std::vector<level::LevelData>& levels, std::size_t idx);

}  // namespace zelvane::scenes
