// Registration of the scenes and templates.
#include "scenes/scenes.h"

#include "platform/engine.h"
#include "scenes/boot_scene.h"
#include "scenes/end_scenes.h"
#include "scenes/game_scene.h"
#include "scenes/level_objects.h"
#include "scenes/level_selector.h"

namespace zelvane::scenes {

void registerScenes(platform::Engine& engine, const SceneSettings& settings) {
    registerLevelObjectTemplates(engine);
    registerActorTemplates(engine);
    engine.registerScene("Game", [&settings](platform::Engine& e, platform::Scene&) {
        buildGameScene(e, settings);
    });
    using platform::Engine;
    using platform::Scene;
    engine.registerScene("Boot", [](Engine& e, Scene&) { buildBootScene(e); });
    engine.registerScene("LevelSelector", [](Engine& e, Scene&) { buildLevelSelectorScene(e); });
    engine.registerScene("TheEnd", [](Engine& e, Scene&) { buildEndScene(e, false); });
    engine.registerScene("TheEndDemo", [](Engine& e, Scene&) { buildEndScene(e, true); });
}

}  // namespace zelvane::scenes
