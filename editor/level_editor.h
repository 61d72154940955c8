// The level editor inside the play scene: the tool buttons, the controller that paints tiles
// and places level objects on the playing field, the drag handles that move and remove placed
// objects, the pad sub-tools, the guide lines, and the editor's files (saving, loading,
// autosave, the switch between editing and playing). The level being edited is the field
// itself: the tilemap and its tagged children; LevelData::fromMap reads it when saving.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/level/level_data.h"
#include "platform/engine.h"
#include "platform/event_bus.h"
#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/promise.h"
#include "platform/render/sprite.h"

namespace zelvane::platform {
class Camera;
class Tilemap;
class UIButton;
class UIImage;
class UIText;
class SpriteRenderer;
class LineRenderer;
}  // namespace zelvane::platform

namespace zelvane::engine {
class GameRules;
}

namespace zelvane::editor {

class LevelEditor;
class LevelEditorDrag;
class LevelEditorSaveUI;
class LevelEditorLoadUI;
class EditorToggle;

// What a tool does on the grid.
enum class LevelEditorTool {
    Move = 0,
    PlaceFloor = 1,
    PlaceWall = 2,  // its first tile kind is the border wall
    PlaceHolomur = 3,
    PlaceDecoration = 4,
    PlaceCollectible = 5,
    PlaceKey = 6,
    AddDoor = 7,
    AddMolecularDisassembler = 8,
    Player1Start = 9,
    Player2Start = 10,
    End = 11,
    Remove = 12,
};

// What the editor is busy with; pointer actions, guide lines, shortcuts and autosave only in
// Editing. Managing: a panel of the scene that takes the keyboard is open ("My levels").
enum class Focus { Editing = 0, Saving = 1, Loading = 2, Playing = 3, Managing = 4 };

// One tool button. A click on `button` selects it.
class EditorTool final : public platform::Component {
public:
    LevelEditorTool tool = LevelEditorTool::Move;
    // Tile kinds it paints, in cycling order (palette names); empty for tools that paint none.
    std::vector<std::string> tile;
    // Found in the scene at start when not set.
    platform::Ref<LevelEditor> editor;
    // The icon shown on drag handles while this tool is selected (Move and Remove).
    platform::Sprite icon;
    // Translation key of the tool's name (shown beside the palette).
    std::string nameKey;

    // Makes this the editor's selected tool.
    void Select();

protected:
    void start() override;
};

// Tiny listener list with ids (the editor's onToolChange, the panels' events).
template <class... A>
class Signal {
public:
    int add(std::function<void(A...)> f) {
        listeners_.push_back({next_, std::move(f)});
        return next_++;
    }
    void remove(int id) {
        for (size_t i = 0; i < listeners_.size(); ++i)
            if (listeners_[i].first == id) {
                listeners_.erase(listeners_.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }
    // Calls every listener in order (a snapshot: listeners may add or remove themselves).
    void raise(A... args) {
        const auto snapshot = listeners_;
        for (const auto& l : snapshot) l.second(args...);
    }
    size_t size() const { return listeners_.size(); }

private:
    std::vector<std::pair<int, std::function<void(A...)>>> listeners_;
    int next_ = 1;
};

// The level editor's controller; one per play scene, deactivated outside the editor mode.
class LevelEditor final : public platform::Component {
public:
    // Pointer actions happen only strictly inside this square of world units.
    static constexpr float AREA = 6;
    // Seconds between the last change and the autosave.
    static constexpr double AUTOSAVE_DELAY = 1.5;
    // Frames a finger on the grid waits before it acts, so that a pinch paints nothing.
    static constexpr int TOUCH_SETTLE_FRAMES = 3;
    // Colours of the guide lines.
    static constexpr platform::Color mdColor{1, 1, 1, 1};
    static constexpr platform::Color doorColor{1, 0.5f, 0.5f, 1};

    // --- scene settings ----------------------------------------------------------------------
    platform::Ref<platform::Camera> mainCamera;
    platform::Ref<platform::GameObject> selectInidicator;
    platform::Ref<platform::Tilemap> tilemap;
    platform::Ref<engine::GameRules> gameRules;
    std::vector<platform::Ref<platform::GameObject>> visibleInPlayMode, visibleInEditMode;
    platform::Ref<platform::GameObject> toolPlaces;
    // Where the tool buttons are (they live on a canvas); the editor's own object when unset.
    platform::Ref<platform::GameObject> toolsRoot;
    // The editor's own interface (a canvas root): removed outside the editor mode.
    platform::Ref<platform::GameObject> interfaceRoot;
    platform::Ref<platform::UIButton> load, save;
    platform::Ref<EditorToggle> editState, autosave;
    platform::Ref<LevelEditorSaveUI> saveUI;
    platform::Ref<LevelEditorLoadUI> loadUI;
    platform::Ref<platform::GameObject> dirtyIndicator;
    // Templates of a pad handle and of every other handle.
    std::string molecularDisassemblerTool = "EditorPadHandle";
    std::string doorTool = "EditorHandle";
    // Optional: the selected tool's name, and the status line (what could not be saved).
    platform::Ref<platform::UIText> toolName, status;
    // Called when the view changes between editing and playing (the scene's own layout).
    std::function<void(bool editing)> onViewChange;

    // --- state ---------------------------------------------------------------------------------
    Focus focus = Focus::Playing;
    bool dirty = false;
    double nextAutoSave = 0;
    // Whether the editor was last left in editing; for the life of the process.
    static inline bool lastEditState = true;
    // Raised whenever the selection changes and after the drag handles are rebuilt.
    Signal<EditorTool*> onToolChange;
    // Raised after every edit of the level (with SetDirty) and once the level is laid.
    Signal<> onLevelChange;

    EditorTool* selected() const { return selected_.get(); }
    const std::vector<platform::Ref<EditorTool>>& tools() const { return tools_; }
    platform::GameObject* dynamicTools() const { return dynamicTools_.get(); }

    // --- tools ---------------------------------------------------------------------------------
    // Makes `tool` the selected tool and raises onToolChange.
    void Select(EditorTool* tool);
    // The first tool of that kind, or null.
    EditorTool* toolOf(LevelEditorTool kind) const;
    // Marks unsaved changes; autosave may run AUTOSAVE_DELAY seconds from now.
    void SetDirty();
    // Destroys every drag handle and builds them again from the field's objects.
    void RecreateDynamicTools();
    // Keeps a one-cell border of the border wall around every tile that is not wall.
    void RecalculateBorders();
    // Paints `cell` with the selected tool (`pressed`: the button went down this frame);
    // true when the cell changed.
    bool PlaceSelectedTile(platform::Vec3Int cell, bool pressed);
    // Acts with the selected tool on the cell of a world point, as a press (`pressed`) or a
    // hold; what the pointer does on the grid. Points outside the square do nothing.
    void ActAt(platform::Vec2 world, bool pressed);
    // Empties the cell of a world point (the mouse's right button) and fixes the border.
    void EraseAt(platform::Vec2 world);
    // Lays out the tool buttons on the slots of toolPlaces that lie on the screen.
    void PlaceTools();
    // The pointer in world units: the first touch, else the mouse (screen units without a
    // camera).
    static platform::Vec2 GetMouseWorldPos(platform::Engine& engine);

    // --- files ---------------------------------------------------------------------------------
    // The folder of the player's levels joined with `levelName` (the folder for "").
    // Throws std::invalid_argument for a name that is not a plain file name.
    static std::string GetLevelFilePath(const std::string& levelName);
    // Writes the grid under `levelName` (designer data of the level being edited carried
    // over). Resolves true once written, false when nothing was written (an empty or refused
    // name, a failed write). Hides the save panel and flashes the save button.
    platform::Promise<bool> SaveLevel(const std::string& levelName);
    // The level being edited as SaveLevel would write it under its current name (designer data
    // of the file carried over); nothing before the level is laid.
    std::optional<level::LevelData> CurrentLevel();
    // Writes one level file and puts the record in the level cache; false (logged) on failure.
    static bool DoWriteLevel(const std::string& levelName, const level::LevelData& data);
    // Switches the view between editing and playing (focus, visibility, the turn engine).
    void HandleEditStateChange(bool editing);
    // What the editState toggle does: editing -> playing saves first, then reloads the scene
    // in the new view (the field is laid again from the file, so play starts fresh and
    // editing goes on from what was saved). The promise resolves when the reload is asked.
    platform::Promise<void> ChangeEditState(bool editing);
    // Shows a line to the player beside the palette ("" clears it).
    void showStatus(const std::string& text);
    // Zoom and pan of the editing view (set by the scene's camera driver).
    std::function<void(float factor)> zoomBy;

protected:
    void awake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;

private:
    void wireButtons();
    void flashSave();
    void drawGuideLines();
    void handleKeys();
    void handlePointer();
    void applyTurnEngine();
    LevelEditorDrag* handleAt(platform::Vec2 world, bool padSubtools, int* subtool) const;

    platform::Ref<EditorTool> selected_;
    std::vector<platform::Ref<EditorTool>> tools_;
    platform::Ref<platform::GameObject> dynamicTools_;
    platform::Ref<platform::GameObject> guideLines_;
    int lastWidth_ = 0, lastHeight_ = 0;
    bool pointerWasDown_ = false;
    bool pointerBlocked_ = false;  // the press began on the interface or as a pinch
    int settle_ = 0;               // frames a new touch still waits
    platform::Ref<LevelEditorDrag> dragging_;
    std::unique_ptr<platform::Subscription> restartListener_;
    bool flashing_ = false;
    platform::RoutineId flashRoutine_;
    std::vector<std::pair<platform::Ref<platform::UIImage>, platform::Color>> flashColors_;
    bool rulesApplied_ = false;
    bool laid_ = false;     // the turn engine has laid the level once
    bool leaving_ = false;  // the scene is going: no flash
};

// A drag handle on a placed object (or a door part, or a pad): moves it in move mode and
// removes it in remove mode.
class LevelEditorDrag final : public platform::Component {
public:
    platform::Ref<platform::GameObject> relatedObject;
    std::vector<platform::Ref<platform::GameObject>> subtools;  // shown only in move mode
    platform::Ref<platform::SpriteRenderer> spriteRenderer;     // the handle's icon
    bool removeMode = false, moveMode = false;

    // Snaps a world point to the centre of its cell.
    static platform::Vec3 SnapToCellCenter(platform::Vec3 worldPos);
    // The tool selection changed: modes, sub-tools and icon follow it.
    void OnToolChange(EditorTool* tool);
    // The pointer drags the handle to a world point (move mode).
    void DragTo(platform::Vec2 world);
    // A press on the handle in remove mode.
    void PressRemove();
    LevelEditor* editor() const { return editor_.get(); }

protected:
    void start() override;
    void onDestroy() override;

private:
    platform::Ref<LevelEditor> editor_;
    int subscription_ = 0;
};

// Sub-tool of a pad handle: copies its pad one cell to the right, next in the pad order.
class EditorToolMDAdd final : public platform::Component {
public:
    platform::Ref<LevelEditorDrag> handle;
    platform::Ref<LevelEditor> editor;
    void press();
};

// Sub-tool of a pad handle: removes its pad (the whole disassembler below three pads).
class EditorToolMDRemove final : public platform::Component {
public:
    platform::Ref<LevelEditorDrag> handle;
    platform::Ref<LevelEditor> editor;
    void press();
};

// Destroys its object when the scene starts, unless the game mode is the editor.
class RemoveOnStartIfNotEditor final : public platform::Component {
protected:
    void start() override;
};

// A design-time guide box; the game never shows it: it removes its object as soon as it runs.
class ConstructionLineCube final : public platform::Component {
public:
    platform::Vec3 position{0, 0, 0};
    platform::Vec3 size{10, 10, 1};

protected:
    void awake() override;
};

}  // namespace zelvane::editor
