// The level picture: the play scene run for a moment offscreen, then the interface put away
// and the camera pointed at the level for one more frame.
#include "tools/render/render_level.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>

#include "app/replay.h"
#include "engine/game_rules.h"
#include "engine/level/level_file.h"
#include "engine/level/palette.h"
#include "engine/level/tile_check.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/preferences.h"
#include "platform/render/camera.h"
#include "platform/sdl/sdl_renderer.h"
#include "presentation/camera_size_from_ratio.h"
#include "presentation/screen_layout.h"
#include "progress/game_data.h"
#include "scenes/scenes.h"

namespace zelvane::tools {

namespace {

constexpr float STEP = 1.0f / 60.0f;
// Long enough for the level's fade-in and the heroes' first stand animation.
constexpr int SETTLE_FRAMES = 90;
// After the last move's turn: the walkers finish their steps.
constexpr int AFTER_MOVES_FRAMES = 40;
// A replay that has not ended after this many frames a move is stuck.
constexpr int FRAMES_PER_MOVE = 240;

int fail(int status, const std::string& message) {
    std::fprintf(stderr, "zelvane-render: %s\n", message.c_str());
    return status;
}

// Points the camera at the middle of the level's cells, sized so that every cell shows with
// the play scene's margin around them: the play scene's own fitting, without title or pads.
void fitCamera(platform::Engine& engine, const level::LevelData& data, int width, int height) {
    auto cameras = engine.scene().findComponents<platform::Camera>();
    for (auto* fitter : engine.scene().findComponents<presentation::CameraSizeFromRatio>())
        fitter->setEnabled(false);
    if (cameras.empty()) return;
    platform::Camera& cam = *cameras.front();
    // The cells as laid on the map; the file's bounds when no map holds them.
    platform::Rect board{
        static_cast<float>(data.bounds.position.x), static_cast<float>(data.bounds.position.y),
        static_cast<float>(data.bounds.size.x), static_cast<float>(data.bounds.size.y)};
    for (auto* rules : engine.scene().findComponents<engine::GameRules>()) {
        const platform::Tilemap* map = rules->tilemap.get();
        if (map == nullptr) continue;
        if (const auto cells = presentation::CameraSizeFromRatio::cellsOf(*map)) board = *cells;
        break;
    }
    presentation::ScreenLayoutRequest request;
    request.width = width;
    request.height = height;
    request.board = board;
    request.pads = 0;
    request.titleBand = false;
    const presentation::ScreenLayout layout = presentation::layoutScreen(request);
    cam.orthographicSize = layout.orthographicSize;
    auto& t = cam.gameObject().transform();
    t.localPosition.x = layout.cameraCentre.x;
    t.localPosition.y = layout.cameraCentre.y;
}

// Everything drawn over the level: the canvases and the screen fade.
void hideInterface(platform::Engine& engine) {
    for (platform::GameObject* root : engine.scene().roots()) {
        const std::string& n = root->name();
        if (n == "HUD" || n == "Controls" || n == "Menu" || n == "Panels") root->setActive(false);
    }
    for (auto* cam : engine.scene().findComponents<platform::Camera>())
        if (auto* fade = cam->gameObject().findDescendant("TransitionFG")) fade->setActive(false);
}

// The moves of each hero up to the asked turn, or nothing (with the reason) when they cannot
// be played.
std::optional<std::array<std::string, 2>> movesToPlay(const RenderRequest& r, std::string& error) {
    std::array<std::string, 2> moves;
    const std::string* given[] = {&r.moves, &r.moves2};
    for (size_t p = 0; p < 2; ++p) {
        const auto parsed = app::parseMoves(*given[p], error);
        if (!parsed) return std::nullopt;
        moves[p] = *parsed;
    }
    const int longest = static_cast<int>(std::max(moves[0].size(), moves[1].size()));
    if (r.turn > longest) {
        error = "turn " + std::to_string(r.turn) + " is beyond the " + std::to_string(longest) +
                " moves given";
        return std::nullopt;
    }
    if (r.turn >= 0)
        for (auto& m : moves) m.resize(std::min(m.size(), static_cast<size_t>(r.turn)));
    return moves;
}

}  // namespace

int renderLevel(const RenderRequest& r) {
    if (r.width <= 0 || r.height <= 0) return fail(64, "the size must be positive");
    std::string movesError;
    const auto moves = movesToPlay(r, movesError);
    if (!moves) return fail(64, movesError);
    platform::Files::configure(r.assets, r.dataDir);

    const std::string paletteFile = platform::Files::join(r.assets, "palette.json");
    const auto paletteText = platform::Files::readText(paletteFile);
    if (!paletteText) return fail(66, "cannot read the tile palette " + paletteFile);
    const auto levelText = platform::Files::readText(r.level);
    if (!levelText) return fail(66, "cannot read the level " + r.level);

    scenes::SceneSettings settings;
    try {
        settings.palette = level::loadPalette(*paletteText, paletteFile);
        level::LevelData data = level::parseLevel(*levelText, r.level);
        data.path = r.level;
        data.id = level::LevelData::AssetPathToId(r.level);
        level::validateTiles(data, settings.palette.kinds);
        settings.commandLineLevel = std::move(data);
    } catch (const std::exception& e) {
        return fail(65, e.what());
    }

    int status = 0;
    {
        auto renderer = platform::SdlRenderer::offscreen(
            r.width, r.height,
            {platform::Files::join(r.assets, "sprites"), platform::findFont(r.assets, false),
             platform::findFont(r.assets, true)});
        if (!renderer) return fail(70, "cannot draw offscreen");

        progress::GameData::currentLevel = -1;  // the level given, not one of a mode
        platform::Engine engine;
        engine.setScreenSize(r.width, r.height);
        engine.setRenderer(renderer.get());
        scenes::registerScenes(engine, settings);
        try {
            engine.loadSceneNow(scenes::PLAY_SCENE);
        } catch (const std::exception& e) {
            status = fail(70, std::string("cannot build the play scene: ") + e.what());
        }
        if (status == 0) {
            for (int i = 0; i < SETTLE_FRAMES; ++i) {
                engine.runFrame(STEP);
                engine.input().newFrame();
            }
            if (!(*moves)[0].empty() || !(*moves)[1].empty()) {
                app::MoveReplay replay((*moves)[0], (*moves)[1]);
                const size_t count = std::max((*moves)[0].size(), (*moves)[1].size());
                const int limit = FRAMES_PER_MOVE * static_cast<int>(count + 1);
                for (int i = 0; i < limit && !replay.done(); ++i) {
                    replay.feed(engine, STEP);
                    engine.runFrame(STEP);
                    engine.input().newFrame();
                }
                for (int i = 0; i < AFTER_MOVES_FRAMES; ++i) {
                    engine.runFrame(STEP);
                    engine.input().newFrame();
                }
            }
            hideInterface(engine);
            fitCamera(engine, *settings.commandLineLevel, r.width, r.height);
            engine.runFrame(STEP);
            if (!renderer->saveScreenshot(r.output)) status = fail(66, "cannot write " + r.output);
        }
        engine.setRenderer(nullptr);
    }
    platform::Preferences::close();
    return status;
}

}  // namespace zelvane::tools
