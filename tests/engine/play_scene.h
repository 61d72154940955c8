// The real play scene, headless: a level drawn as text is laid by the turn engine and played
// with scripted input at a fixed 60 Hz step.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/replay.h"
#include "engine/game_rules.h"
#include "engine/level/ascii_level.h"
#include "engine/level/palette.h"
#include "engine/move.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "progress/game_data.h"
#include "scenes/scenes.h"

namespace zelvane::testing {

inline constexpr float STEP = 1.0f / 60.0f;

inline level::TilePalette gamePalette() {
    const auto text = platform::Files::readText(ZELVANE_ASSET_DIR "/palette.json");
    return level::loadPalette(text.value_or(""), "palette.json");
}

class PlayScene {
public:
    // `beforeLoad` runs once the data folder is ready and the level is built, before the
    // scene loads (to edit the level or prepare the stored progress).
    // `tune` may change the scenes' settings before they are registered.
    explicit PlayScene(const std::vector<std::string>& picture,
                       level::AsciiLevelOptions options = {},
                       const std::function<void(level::LevelData&)>& beforeLoad = {},
                       const std::function<void(scenes::SceneSettings&)>& tune = {}) {
        // A data folder of its own: stored progress never leaks from one test to another.
        platform::Files::configure(ZELVANE_ASSET_DIR, data.path.string());
        progress::GameData::turnDuration = 0.5f;
        progress::GameData::restartCount = 0;
        progress::GameData::currentLevel = -1;  // the level given here, not one of a mode
        settings.palette = gamePalette();
        settings.commandLineLevel = level::levelFromAscii(picture, options);
        if (beforeLoad) beforeLoad(*settings.commandLineLevel);
        if (tune) tune(settings);
        scenes::registerScenes(engine, settings);
        engine.setScreenSize(450, 800);
        engine.loadSceneNow(scenes::PLAY_SCENE);
        frame();  // start(): the level is laid and the turn engine started
    }

    engine::GameRules& rules() {
        return *engine.scene().findComponents<engine::GameRules>(true).front();
    }
    engine::Move& hero(int p = 0) { return *rules().heroMove[static_cast<size_t>(p)]; }
    platform::Vec3Int heroCell(int p = 0) { return rules().cellOf(hero(p).EndPosition()); }
    platform::Input& input() { return engine.input(); }
    double now() { return engine.clock().now(); }

    // One frame; keys pressed or released before it take effect in it.
    void frame() {
        engine.runFrame(STEP);
        engine.input().newFrame();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Frames until `done` holds (false if it never does within `limit` frames).
    bool until(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    // Frames until the running turn's checks have run and the engine waits again.
    bool untilWaiting(int limit = 600) {
        return until([this] { return rules().nextTurnTime == engine::GameRules::NO_TURN; }, limit);
    }
    // One press of a key: held until a turn starts, then released and the turn played out.
    int tap(platform::Key k) {
        const int before = rules().turnCount;
        input().keyDown(k);
        until([&] { return rules().turnCount > before; }, 120);
        input().keyUp(k);
        untilWaiting();
        return rules().turnCount - before;
    }

    // Plays move strings exactly as `zelvane --headless --moves` does; the report line.
    std::string replay(const std::string& moves1, const std::string& moves2 = "") {
        app::MoveReplay r(moves1, moves2);
        for (int i = 0; i < 100000 && !r.done(); ++i) {
            engine.input().newFrame();
            r.feed(engine, STEP);
            engine.runFrame(STEP);
        }
        engine.input().newFrame();
        return r.report(engine);
    }

    // Declared first, so it goes last: after the engine has let go of the store.
    struct DataFolder {
        std::filesystem::path path;
        DataFolder() {
            static int made = 0;
            path = std::filesystem::temp_directory_path() /
                   ("zelvane-engine-tests-" + std::to_string(::getpid()) + "-" +
                    std::to_string(++made));
            std::filesystem::remove_all(path);
        }
        ~DataFolder() {
            platform::Preferences::close();
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } data;
    scenes::SceneSettings settings;  // outlives the engine's scenes
    platform::Engine engine;
};

}  // namespace zelvane::testing
