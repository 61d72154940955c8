// The menu scene "LevelSelector": the spiral choosers of modes, chapters, levels and
// challenges over the laboratory's night, turned with a finger or the mouse (a drag on the
// wheel), the arrows or a controller; Enter, a tap on the halo or the select button chooses,
// Escape or the back button goes back. On the mode chooser the overlay shows the key counter
// and the language switch; Escape there asks whether to quit where the program may end
// itself (not in a browser or on a phone).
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

// Registers the menu's circle templates ("MenuCircle", "MenuCircleMode") once.
void registerMenuTemplates(platform::Engine& engine);

// Whether level `idx` of a mode's list (`levels`, in list order) may be played: the menu's
// rule (menus::levelIsOpen) over a list of loaded levels.
bool levelIsOpen(const progress::PersistentDataHolder& record, content::GameMode mode,
                 const std::vector<level::LevelData>& levels, std::size_t idx);

}  // namespace zelvane::scenes
