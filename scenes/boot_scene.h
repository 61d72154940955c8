// The boot scene "Boot": the title on the laboratory's ground while PreloadOnStart loads the
// content, then the menu.
#pragma once

#include "platform/game_object.h"

namespace zelvane::scenes {

// Loads the whole content index (every level and the translations) when the first scene
// starts, then opens "LevelSelector"; a failure is logged ("Init error ...") and the menu
// opens all the same. (The engine sends no usage reports of its own: nothing to switch off
// before the first scene.)
class PreloadOnStart final : public platform::Component {
protected:
    void start() override;
};

void buildBootScene(platform::Engine& engine);

}  // namespace zelvane::scenes
