// Registration of the scenes and templates.
#include "scenes/scenes.h"

#include "platform/engine.h"
#include "scenes/game_scene.h"
#include "scenes/level_objects.h"

namespace zelvane::scenes {

void registerScenes(platform::Engine& engine, const SceneSettings& settings) {
    registerLevelObjectTemplates(engine);
    registerActorTemplates(engine);
    engine.registerScene("Game", [&settings](platform::Engine& e, platform::Scene&) {
        buildGameScene(e, settings);
    });
}

}  // namespace zelvane::scenes
