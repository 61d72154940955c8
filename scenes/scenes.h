// The scene content that an engine's editor would hold, built in code: every scene of the
// game and every template, registered with the engine by name.
#pragma once

#include <optional>

#include "engine/level/level_data.h"
#include "engine/level/palette.h"
#include "tools/rules/solver_verdict.h"

namespace zelvane::platform {
class AudioBackend;
class Engine;
class MomentRecorder;
class ScreenBackend;
}  // namespace zelvane::platform

namespace zelvane::scenes {

// The scene the program opens first (it loads the content, then opens the menu), and the
// play scene, opened first when a level is asked for on the command line.
inline constexpr const char* FIRST_SCENE = "Boot";
inline constexpr const char* PLAY_SCENE = "Game";

// What the program hands to the scenes at start-up. Must outlive the engine's scenes.
struct SceneSettings {
    level::TilePalette palette;
    // A level file given on the command line (already read and checked), played instead of
    // the content index's levels.
    std::optional<level::LevelData> commandLineLevel;
    // The sound output (not owned); null: no music player and no sound.
    platform::AudioBackend* audio = nullptr;
    // The device's screen switches (not owned); null: none (headless, the browser).
    platform::ScreenBackend* screen = nullptr;
    // The capture tool's recorder (not owned); null: no capture (headless, the browser).
    platform::MomentRecorder* moments = nullptr;
    // How the level editor's verdict searches: a worker thread on the desktop, slices of
    // frames in the browser.
    rules::SolverVerdict::Mode verdictMode = rules::SolverVerdict::defaultMode();
};

// Registers every scene and template with the engine.
void registerScenes(platform::Engine& engine, const SceneSettings& settings);

}  // namespace zelvane::scenes
