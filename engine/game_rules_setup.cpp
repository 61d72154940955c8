// Level set-up of the play scene: what happens when the scene loads and starts, and where the
// level comes from (the command line, the content index of the current mode, or the level
// being edited).
#include "engine/game_rules.h"

#include "engine/level/level_file.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/render/tilemap.h"
#include "platform/render/ui_button.h"
#include "progress/game_data.h"

namespace zelvane::engine {

using level::Orientation;
using platform::GameObject;
using progress::GameData;

void GameRules::awake() {
    FadeIn();
    for (size_t p = 0; p < 2; ++p) {
        path[p] = std::make_shared<std::vector<Vec3>>();
        teleportations[p] = std::make_shared<std::vector<std::optional<Vec3>>>();
        orientations[p] = std::make_shared<std::vector<Orientation>>();
    }
    createPools();
    if (gotoNextLevel) {
        Ref<GameRules> self(this);
        gotoNextLevel->onClick.push_back([self] {
            if (self) self->GotoNextLevel();
        });
    }
}

void GameRules::start() {
    for (auto& h : heroMove)
        if (h && h->character) h->character->setActive(false);
    docMParent = &engine().createObject("DocMParent");
    if (tilemap) animatedDecorations = tilemap->material;
    // The player's lifetime turn total comes from the progress record once it exists.
    globalTurnCount = 0;
    InitPlayMode();
}

void GameRules::InitPlayMode() {
    started = false;
    std::optional<level::LevelData> level = commandLineLevel;
    if (!level && !defaultLevel.empty()) {
        const auto text = platform::Files::readAsset(defaultLevel);
        if (!text) {
            platform::log::error("Asset {} could not be loaded.", defaultLevel);
            return;
        }
        try {
            level = level::parseLevel(*text, defaultLevel);
            level->path = defaultLevel;
            level->id = level::LevelData::AssetPathToId(defaultLevel);
        } catch (const std::exception& e) {
            platform::log::error("{}", e.what());
            return;
        }
    }
    if (!level || !tilemap) return;
    try {
        levelData = std::move(level);
        level::LevelData::updateMap(*levelData, *tilemap, platform::Matrix4x4::identity());
        StartLevel(tilemap->gameObject());
    } catch (const std::exception& e) {
        platform::log::error("{}", e.what());
    }
}

void GameRules::StartLevel(GameObject& map) {
    // The progress record (which keys were already earned) is read first once it exists.
    InitGame(map);
}

}  // namespace zelvane::engine
