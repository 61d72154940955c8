// The play scene.
#pragma once

#include "scenes/scenes.h"

namespace zelvane::scenes {

void buildGameScene(platform::Engine& engine, const SceneSettings& settings);

}  // namespace zelvane::scenes
