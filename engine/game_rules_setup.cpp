// Level set-up of the play scene: what happens when the scene loads and starts, and where the
// level comes from (the command line, the content index of the current mode, or the level
// being edited). Every source answers through a promise; continuations check that the scene
// still exists, since a level read from a URL answers frames later.
#include "content/level_editor_paths.h"
#include "content/stream_data.h"
#include "engine/game_rules.h"
#include "platform/engine.h"
#include "platform/json_form.h"
#include "platform/log.h"
#include "platform/render/tilemap.h"
#include "platform/render/ui_button.h"
#include "progress/game_data.h"

namespace zelvane::engine {

using content::StreamData;
using level::Orientation;
using platform::GameObject;
using progress::GameData;

namespace {
// The editor's level when no edited one can be opened, and the name it is saved under.
constexpr const char* EDITOR_FIRST_LEVEL = "Levels/story/debut.json";
constexpr const char* EDITOR_FIRST_FILE = "level_001.json";

void logError(const platform::Error& e) { platform::log::error("{}", platform::errorMessage(e)); }
}  // namespace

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
    Ref<GameRules> self(this);
    auto setUp = [self](int turns) {
        if (!self) return;
        self->globalTurnCount = turns;
        if (GameData::getCurrentMode() == progress::GameMode::editor)
            self->InitEditorMode();
        else
            self->InitPlayMode();
    };
    GameData::getGlobalTurnCount().then(setUp).catchError([setUp](const platform::Error& e) {
        // Without a readable record (no content index) a level given directly still plays.
        logError(e);
        setUp(0);
    });
}

void GameRules::InitPlayMode() {
    started = false;
    Ref<GameRules> self(this);
    auto play = [self](const std::optional<level::LevelData>& level) {
        if (!self || !level || !self->tilemap) return;
        self->levelData = level;
        level::LevelData::updateMap(*self->levelData, *self->tilemap,
                                    platform::Matrix4x4::identity());
        self->dialogTexts = StreamData::GetLevelTexts(self->levelData->id);
        self->StartLevel(self->tilemap->gameObject());
    };
    // A level given on the command line is played until the player moves on to a level of the
    // content index (which sets currentLevel).
    if (commandLineLevel && GameData::currentLevel < 0) {
        try {
            play(commandLineLevel);
        } catch (const std::exception& e) {
            platform::log::error("{}", e.what());
        }
        return;
    }
    StreamData::GetLevel(GameData::currentLevel, GameData::getCurrentMode())
        .then(play)
        .catchError(logError);
}

void GameRules::InitEditorMode() {
    started = false;
    Ref<GameRules> self(this);
    auto edit = [self](const std::optional<level::LevelData>& level) {
        if (!self || !self->tilemap) return;
        if (level)
            level::LevelData::updateMap(*level, *self->tilemap, platform::Matrix4x4::identity());
        self->dialogTexts.clear();
        self->StartLevel(self->tilemap->gameObject());
    };
    auto first = [edit] {
        auto loading = StreamData::loadLevel(EDITOR_FIRST_LEVEL);
        GameData::setLastEditedLevel(EDITOR_FIRST_FILE);
        return loading.then([edit](const level::LevelData& l) { edit(l); });
    };
    const std::string last = GameData::LastEditedLevel();
    if (last.empty()) {
        first().catchError(logError);
        return;
    }
    // A stored name is outside text too: only a plain file name of the level folder is opened.
    if (!content::LevelEditorPaths::isLevelName(last)) {
        platform::log::warning(
            "The edited level \"{}\" is not a level name; the first level is used",
            platform::json_form::printable(last));
        first().catchError(logError);
        return;
    }
    StreamData::loadLevel(content::LevelEditorPaths::GetLevelFilePath(last))
        .then([edit](const level::LevelData& l) { edit(l); })
        .catchError([first](const platform::Error& e) {
            platform::log::warning(
                "The edited level cannot be opened ({}); the first level is used",
                platform::errorMessage(e));
            first().catchError(logError);
        });
}

void GameRules::StartLevel() {
    if (tilemap) StartLevel(tilemap->gameObject());
}

void GameRules::StartLevel(GameObject& map) {
    Ref<GameRules> self(this);
    Ref<GameObject> mapRef(&map);
    GameData::Get(false)
        // A record that cannot be read does not stop play (the player is told): the level
        // plays as if no key had been earned in it.
        .catchError(logError)
        .then([self, mapRef](const progress::HolderPtr& record) {
            if (!self || !mapRef) return;
            self->progressRecord = record;
            self->InitGame(*mapRef);
        })
        .catchError(logError);
}

}  // namespace zelvane::engine
