// Registration of the scenes and templates.
#include "scenes/scenes.h"

#include "platform/engine.h"
#include "scenes/boot_scene.h"
#include "scenes/editor_scene.h"
#include "scenes/end_scenes.h"
#include "scenes/game_scene.h"
#include "scenes/level_objects.h"
#include "scenes/level_selector.h"
#include "scenes/sound_kit.h"

namespace zelvane::scenes {

void registerScenes(platform::Engine& engine, const SceneSettings& settings) {
    registerLevelObjectTemplates(engine);
    registerActorTemplates(engine);
    registerEditorTemplates(engine);
    using platform::Engine;
    using platform::Scene;
    // Every scene builds the music player: the game may start in any of them, and the first
    // one built plays on through the others.
    auto withMusic = [&settings](void (*build)(Engine&, const SceneSettings&)) {
        return [&settings, build](Engine& e, Scene&) {
            buildMusicPlayer(e, settings.audio);
            build(e, settings);
        };
    };
    engine.registerScene(
        "Game", withMusic([](Engine& e, const SceneSettings& s) { buildGameScene(e, s); }));
    engine.registerScene("Boot",
                         withMusic([](Engine& e, const SceneSettings&) { buildBootScene(e); }));
    engine.registerScene("LevelSelector", withMusic([](Engine& e, const SceneSettings&) {
                             buildLevelSelectorScene(e);
                         }));
    engine.registerScene(
        "TheEnd", withMusic([](Engine& e, const SceneSettings&) { buildEndScene(e, false); }));
    engine.registerScene(
        "TheEndDemo", withMusic([](Engine& e, const SceneSettings&) { buildEndScene(e, true); }));
}

}  // namespace zelvane::scenes
