// The level editor's part of the play scene: its controller, the tool palette, the button bar,
// the save and load panels, the drag handle templates and the editing view's camera. Built
// in every play scene; outside the editor mode it removes itself when the scene starts.
#pragma once

#include <vector>

#include "engine/level/palette.h"
#include "platform/object.h"
#include "tools/rules/solver_verdict.h"

namespace zelvane::platform {
class Engine;
class GameObject;
class Canvas;
class Tilemap;
}  // namespace zelvane::platform
namespace zelvane::engine {
class GameRules;
}
namespace zelvane::presentation {
class CameraSizeFromRatio;
}
namespace zelvane::editor {
class LevelEditor;
}

namespace zelvane::scenes {

class DriverMenu;

// What the editor takes from the play scene.
struct EditorSceneParts {
    engine::GameRules* rules = nullptr;
    platform::Tilemap* tilemap = nullptr;
    presentation::CameraSizeFromRatio* fitting = nullptr;
    // Canvases whose scale the editing view keeps (the fitting does it while playing).
    std::vector<platform::Canvas*> canvases;
    // Shown only while playing (the pads, the heroes, the turn clock).
    std::vector<platform::GameObject*> playOnly;
    // The in-level menu: Escape closes an open editor panel before it reaches the menu.
    DriverMenu* menu = nullptr;
    // The game's tile palette (outlives the scene): the verdict's solver and the import check.
    const level::Palette* palette = nullptr;
    rules::SolverVerdict::Mode verdictMode = rules::SolverVerdict::defaultMode();
};

// The names under the editor's button bar where panels of other parts of the game are mounted:
// an empty, inactive widget each, laid out with the bar's buttons once active.
inline constexpr const char* VERDICT_MOUNT = "VerdictMount";
inline constexpr const char* MY_LEVELS_MOUNT = "MyLevelsMount";

// Builds the editor into the current scene; returns its controller.
editor::LevelEditor& buildLevelEditor(platform::Engine& engine, const EditorSceneParts& parts);
// The drag handles and the load list's entry.
void registerEditorTemplates(platform::Engine& engine);

}  // namespace zelvane::scenes
