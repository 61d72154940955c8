// The level editor's controller, its tools, drag handles and guide lines.
#include "editor/level_editor.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "content/level_editor_paths.h"
#include "content/stream_data.h"
#include "editor/editor_widgets.h"
#include "editor/level_editor_files.h"
#include "engine/game_rules.h"
#include "engine/level/asset_provider.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/line_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/tilemap.h"
#include "platform/render/ui_button.h"
#include "presentation/animation/animations.h"
#include "progress/game_data.h"

namespace zelvane::editor {

using platform::Ref;

using platform::GameObject;
using platform::Vec2;
using platform::Vec3;
using platform::Vec3Int;
using progress::GameData;

namespace {

// Turns pointer and key input into changes of the level laid in the tilemap, and writes that level
// to its file. Each frame LevelEditor::update reads the pointer, ActAt applies the selected tool,
// and SetDirty marks the level for autosave. The shared focus decides who may act: painting,
// shortcuts and autosave run only while it is Editing. Drag handles are separate objects that
// point at the placed ones, so a step that adds or removes objects must rebuild or retire handles.
// The turn engine lays the level in its own start, so the editor waits for that before it switches
// the engine or hands out a snapshot. Changing between playing and editing reloads the scene.
bool isEditorMode() { return GameData::getCurrentMode() == progress::GameMode::editor; }

LevelEditor* findEditor(platform::Engine& engine) {
    auto editors = engine.scene().findComponents<LevelEditor>(true);
    return editors.empty() ? nullptr : editors.front();
}

// Both edges are excluded, so a point exactly on AREA or -AREA is outside. Placing, erasing and
// dragging all pass this test first.
bool insideArea(Vec2 p) {
    return p.x > -LevelEditor::AREA && p.x < LevelEditor::AREA && p.y > -LevelEditor::AREA &&
           p.y < LevelEditor::AREA;
}

// The placed objects of the field with that tag, in order (inactive ones too).
std::vector<GameObject*> childrenTagged(GameObject& map, std::string_view tag) {
    // A list of its own, so a caller may destroy the objects while walking it, as ActAt does with
    // the old start and exit.
    std::vector<GameObject*> out;
    for (GameObject* c : map.children())
        if (c->compareTag(tag)) out.push_back(c);
    return out;
}

// Removes a handle at the end of the frame, hidden at once: the caller may be running code
// of the handle itself.
void retire(GameObject& handle) {
    handle.setActive(false);
    handle.engine().destroy(handle);
}

// A group of parts (a door, a disassembler) that losing one more part would leave unusable.
bool isSmallGroup(const GameObject* group) {
    // A door of trigger and door counts 2 and is small; a disassembler of three pads is not, since
    // losing one leaves a pair. A null group is not small, so a part without a parent is handled
    // alone.
    return group != nullptr &&
           (group->compareTag("Door") || group->compareTag("MolecularDisassembler")) &&
           group->childCount() < 3;
}

// Linear in every channel, alpha included: t = 0 gives a, t = 1 gives b. t is not clamped, so the
// caller keeps it between 0 and 1.
platform::Color mix(platform::Color a, platform::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

}  // namespace

// --- EditorTool ----------------------------------------------------------------------------

void EditorTool::start() {
    // LevelEditor::start fills this in too; looking it up here as well makes the order of the two
    // starts unimportant.
    if (!editor) editor = findEditor(engine());
    if (auto* b = gameObject().getComponent<platform::UIButton>()) {
        Ref<EditorTool> self(this);
        b->onClick.push_back([self] {
            if (self) self->Select();
        });
    }
}

// Works before start has run, since it looks the editor up itself. In a scene without an editor it
// does nothing.
void EditorTool::Select() {
    if (!editor) editor = findEditor(engine());
    if (LevelEditor* e = editor.get()) e->Select(this);
}

// --- LevelEditor: set-up -------------------------------------------------------------------

void LevelEditor::awake() {
    // Before any tool's start: the tools list is known from the first frame on.
    tools_.clear();
    GameObject& from = toolsRoot ? *toolsRoot : gameObject();
    // The order found here is used throughout: the first tool is selected at the start, digit keys
    // and Tab follow it, and PlaceTools gives tool i the slot i.
    for (EditorTool* t : from.getComponentsInChildren<EditorTool>(true)) tools_.push_back(t);
}

// The order matters: the containers must exist and a tool must be selected before
// RecreateDynamicTools, and the buttons are wired before the toggles get their stored state, which
// is why that state is set without notifying.
void LevelEditor::start() {
    // 1. Only the editor mode edits.
    if (!isEditorMode()) {
        // Before anything of it is drawn.
        if (GameObject* ui = interfaceRoot.get()) {
            ui->setActive(false);
            engine().destroy(*ui);
        }
        // Nothing below has run in this case: no handles, no button listeners and no restart
        // listener exist outside the editor mode.
        gameObject().setActive(false);
        return;
    }
    // 2. The container of the drag handles, just in front of the field.
    GameObject& container = engine().createObject("DynamicTools", &gameObject());
    container.transform().localPosition = {0, 0, -1};
    dynamicTools_ = &container;
    // A container apart from the handles, because RecreateDynamicTools retires everything inside
    // DynamicTools.
    guideLines_ = &engine().createObject("GuideLines", &gameObject());
    // 4. The tools, the first one selected (nothing hears it yet).
    if (!tools_.empty()) selected_ = tools_.front();
    for (auto& t : tools_)
        if (t && !t->editor) t->editor = this;
    // 5. The folder, then the buttons.
    platform::Files::makeDirectories(GetLevelFilePath(""));
    wireButtons();
    // 6. The handles (again once the level is laid: see applyTurnEngine).
    RecreateDynamicTools();
    // 7. A restart keeps what was drawn.
    Ref<LevelEditor> self(this);
    restartListener_ = std::make_unique<platform::Subscription>(
        engine().events().listen<GameData::RestartLevel>([self](const GameData::RestartLevel&) {
            // While playing, the file already holds the level (written when play began); the
            // field has been played on since and must not overwrite it.
            if (self && self->focus == Focus::Editing) self->SaveLevel(GameData::LastEditedLevel());
        }));
    // 8. The tools' places once the interface has its size.
    lastWidth_ = engine().screenWidth();
    lastHeight_ = engine().screenHeight();
    animation::Animations::setTimeout(
        *this,
        [self] {
            if (self) self->PlaceTools();
        },
        16);
    // The toggles show the stored state; the view opens in playing, then in editing when the
    // editor was last left there.
    if (autosave) autosave->setIsOn(GameData::AutoSave(), false);
    // The listener is already attached. With notification, a stored state of true would call
    // ChangeEditState, which reloads the scene, whose start would come here again without end.
    if (editState) editState->setIsOn(lastEditState, false);
    if (saveUI) saveUI->SetLevelName(GameData::LastEditedLevel());
    // If the rules have not started yet, applyTurnEngine changes nothing in this call, and update
    // tries again on later frames until they have.
    HandleEditStateChange(false);
    if (lastEditState)
        animation::Animations::setTimeout(
            *this,
            [self] {
                if (self) self->HandleEditStateChange(true);
            },
            16);
}

void LevelEditor::onDestroy() {
    restartListener_.reset();
    // Leaving the scene (back to the menus) keeps what was drawn; the field is still there,
    // its root being destroyed after the editor's.
    if (dirty && focus == Focus::Editing && tilemap) {
        // Makes flashSave return before it starts an animation on an object that is being
        // destroyed; the save itself goes on as usual.
        leaving_ = true;
        SaveLevel(GameData::LastEditedLevel());
    }
}

// The listeners hold a Ref and test it, since they may run after the editor is gone. They also
// move the focus: Editing to Saving or Loading and back. In between, pointer, shortcuts and
// autosave stand still because they ask for Editing.
void LevelEditor::wireButtons() {
    Ref<LevelEditor> self(this);
    if (save)
        save->onClick.push_back([self] {
            if (!self || self->focus != Focus::Editing) return;
            self->focus = Focus::Saving;
            if (self->saveUI) self->saveUI->Show();
        });
    if (saveUI)
        saveUI->onSave.add([self](const std::string& name) {
            if (!self) return;
            self->SaveLevel(name);
            // The focus returns with a delay, so the click or key that closed the panel does not
            // also act on the field. It returns whether or not the level was written.
            animation::Animations::setTimeout(
                *self,
                [self] {
                    if (self) self->focus = Focus::Editing;
                },
                300);
        });
    if (load)
        load->onClick.push_back([self] {
            if (!self || self->focus != Focus::Editing) return;
            self->focus = Focus::Loading;
            if (self->loadUI) self->loadUI->gameObject().setActive(true);
            // The list is built after the save, so that it holds the level being edited.
            self->SaveLevel(GameData::LastEditedLevel()).then([self](bool) {
                // The result of the save is not looked at: the list is built after a failed save
                // too.
                if (self && self->loadUI) self->loadUI->ReloadLevels();
            });
        });
    if (loadUI)
        loadUI->onLoad.add([self](const std::string& name) {
            if (!self) return;
            self->focus = Focus::Editing;
            if (self->loadUI) self->loadUI->gameObject().setActive(false);
            if (name.empty()) return;
            // Stored before the reload, because the start of the reloaded scene reads the last
            // edited level. An empty name has returned above and only closes the panel.
            GameData::setLastEditedLevel(name);
            self->engine().loadScene(self->engine().scene().name());
        });
    if (editState)
        editState->onValueChanged.push_back([self](bool editing) {
            if (self) self->ChangeEditState(editing);
        });
    if (autosave) autosave->onValueChanged.push_back([](bool on) { GameData::setAutoSave(on); });
}

// --- LevelEditor: view ---------------------------------------------------------------------

void LevelEditor::HandleEditStateChange(bool editing) {
    focus = editing ? Focus::Editing : Focus::Playing;
    // The label names what a click will do, not the present state: while editing it reads the play
    // text, while playing the edit text.
    if (editState && editState->label)
        editState->label->text =
            content::StreamData::T(editing ? "leveleditor.play" : "leveleditor.edit");
    for (auto& o : visibleInPlayMode)
        if (o) o->setActive(!editing);
    for (auto& o : visibleInEditMode)
        if (o) o->setActive(editing);
    if (dynamicTools_) dynamicTools_->setActive(editing);
    // The new focus has not reached the turn engine yet. Clearing the flag lets applyTurnEngine
    // act now, or lets update repeat the attempt when the rules have not started.
    rulesApplied_ = false;
    applyTurnEngine();
    if (!editing && saveUI) saveUI->gameObject().setActive(false);
    if (!editing && loadUI) loadUI->gameObject().setActive(false);
    if (onViewChange) onViewChange(editing);
}

// May be called at any time: it returns until the rules have started, and then acts once per view
// change. It enables the turn engine for playing and disables it for all other focus states.
void LevelEditor::applyTurnEngine() {
    engine::GameRules* rules = gameRules.get();
    // The turn engine lays the level in its own start: it is switched off only after that.
    if (rules == nullptr || rulesApplied_ || !rules->Started()) return;
    rulesApplied_ = true;
    if (!laid_) {
        // Set before the event is raised, since a listener may ask for CurrentLevel, which gives
        // nothing while this is false. The event tells the listeners that there is a level to
        // read.
        laid_ = true;
        onLevelChange.raise();
    }
    const bool playing = focus == Focus::Playing;
    rules->setEnabled(playing);
    if (playing) rules->InitPlayerCount();
}

// Both directions end in a scene reload. Going to editing saves nothing, because the field has
// been played on; going to playing must write the level first, since the reloaded scene lays it
// from what was saved.
platform::Promise<void> LevelEditor::ChangeEditState(bool editing) {
    Ref<LevelEditor> self(this);
    auto reload = [self](bool nowEditing) {
        if (!self) return;
        // Static, so it outlives this editor: the start of the reloaded scene reads it to choose
        // the view.
        lastEditState = nowEditing;
        self->engine().loadScene(self->engine().scene().name());
    };
    if (editing) {
        reload(true);
        return platform::Promise<void>::resolved();
    }
    // After a failed write the toggle is put back without notifying. A notification would call
    // ChangeEditState(true), which reloads without saving and so would drop the unsaved changes.
    return SaveLevel(GameData::LastEditedLevel()).then([self, reload](bool written) {
        if (written) {
            reload(false);
        } else if (self && self->editState) {
            // Not written: the level stays in editing, where nothing is lost.
            self->editState->setIsOn(true, false);
        }
    });
}

// --- LevelEditor: every frame --------------------------------------------------------------

void LevelEditor::update() {
    // Handles again once the turn engine has laid the level.
    if (!rulesApplied_ && gameRules && gameRules->Started()) {
        RecreateDynamicTools();
        applyTurnEngine();
    }
    // 1. A new screen size: the tools move to their new places.
    if (engine().screenWidth() != lastWidth_ || engine().screenHeight() != lastHeight_) {
        lastWidth_ = engine().screenWidth();
        lastHeight_ = engine().screenHeight();
        Ref<LevelEditor> self(this);
        animation::Animations::setTimeout(
            *this,
            [self] {
                if (self) self->PlaceTools();
            },
            16);
    }
    // 2. The selection marker on the selected tool.
    if (GameObject* marker = selectInidicator.get(); marker && selected_) {
        auto* to = marker->getComponent<platform::RectTransform>();
        auto* from = selected_->gameObject().getComponent<platform::RectTransform>();
        if (to && from) {
            to->anchorMin = from->anchorMin;
            to->anchorMax = from->anchorMax;
            to->pivot = from->pivot;
            to->anchoredPosition = from->anchoredPosition;
            // A frame around the tool: 8 units more on each axis, so a 40 x 40 button gets a 48 x
            // 48 marker.
            to->sizeDelta = from->sizeDelta + Vec2{8, 8};
        }
    }
    if (toolName && selected_) toolName->text = content::StreamData::T(selected_->nameKey);
    // 3-4. The pointer on the grid; the keys.
    handlePointer();
    handleKeys();
    // 5. Autosave, once the changes have rested.
    if (autosave && autosave->isOn() && dirty && focus == Focus::Editing &&
        engine().clock().now() > nextAutoSave) {
        // A failed write is tried again only after another rest, not every frame.
        nextAutoSave = engine().clock().now() + AUTOSAVE_DELAY;
        // A successful save clears dirty, which ends the repeats; after a failed one dirty stays
        // set and the time set above decides the next try.
        SaveLevel(GameData::LastEditedLevel());
    }
    // 6. The unsaved marker.
    if (dirtyIndicator && dirtyIndicator->activeSelf() != dirty) dirtyIndicator->setActive(dirty);
}

// Drawn after the frame's updates, so the lines follow an object dragged in the same frame.
void LevelEditor::lateUpdate() { drawGuideLines(); }

// The first finger takes precedence over the mouse. Without a main camera the screen position
// comes back unconverted.
Vec2 LevelEditor::GetMouseWorldPos(platform::Engine& engine) {
    const platform::Input& in = engine.input();
    const Vec2 screen = in.touchCount() > 0 ? in.touches().front().position : in.mousePosition();
    if (platform::Camera* cam = platform::Camera::main(engine)) {
        const Vec3 w = cam->screenToWorldPoint(screen);
        return {w.x, w.y};
    }
    return screen;
}

// Turns the raw pointer into press, hold and lift by comparing with the last frame. Whether a
// gesture is blocked is decided at the press and kept until the lift, so a drag that begins on a
// button does not start painting when it slides onto the field.
void LevelEditor::handlePointer() {
    platform::Input& in = engine().input();
    const bool touch = in.touchCount() > 0;
    if (in.touchCount() >= 2) {
        // Two fingers zoom and pan the view (the camera driver); they never paint.
        pointerBlocked_ = true;
        // Counts as held, so when one of the two fingers lifts, the other is not taken for a new
        // press and stays blocked until it lifts too.
        pointerWasDown_ = true;
        settle_ = 0;
        dragging_.reset();
        return;
    }
    bool down = false;
    if (touch) {
        const auto phase = in.touches().front().phase;
        // A finger that has just lifted is still in the touch list for this frame, so its phase
        // decides, not its presence.
        down = phase != platform::TouchPhase::Ended && phase != platform::TouchPhase::Canceled;
    } else {
        down = in.getMouseButton(0);
    }
    const Vec2 screen = touch ? in.touches().front().position : in.mousePosition();
    const bool pressed = down && !pointerWasDown_;
    const bool lifted = !down && pointerWasDown_;
    if (pressed) {
        pointerBlocked_ =
            focus != Focus::Editing || platform::isPointerOverInterface(engine(), screen);
        // A finger waits a moment before it acts: a second one may follow for a pinch.
        settle_ = touch ? TOUCH_SETTLE_FRAMES : 0;
    }
    // Copied before the flag is cleared below. When a quick tap on a button lifts, settle_ is
    // still above 0, and with the cleared flag that lift would act on the field behind the button.
    const bool blocked = pointerBlocked_;
    if (!down) {
        pointerBlocked_ = false;
        dragging_.reset();
    }
    pointerWasDown_ = down;
    if (focus != Focus::Editing || blocked) return;
    // The frame of the press counts too: with a wait of 3 frames, settle_ goes 3, 2, 1, 0 and the
    // tool acts on the third. The action is passed on as a press, since tools that act once would
    // otherwise ignore it; later frames of the same touch arrive below as a hold.
    if (settle_ > 0) {
        // A quick tap acts as it lifts; a held finger once the moment has passed.
        if (lifted || (down && --settle_ == 0)) {
            settle_ = 0;
            ActAt(GetMouseWorldPos(engine()), true);
        }
        return;
    }
    // pressed is true on the first frame alone; a hold repeats with false, which paints, drags, or
    // is ignored, depending on the tool.
    if (down) ActAt(GetMouseWorldPos(engine()), pressed);
    // The mouse's right button erases.
    if (!touch && in.getMouseButton(1) && !platform::isPointerOverInterface(engine(), screen))
        EraseAt(GetMouseWorldPos(engine()));
}

void LevelEditor::handleKeys() {
    const platform::Input& in = engine().input();
    using platform::Key;
    const bool ctrl = in.getKey(Key::LeftCtrl) || in.getKey(Key::RightCtrl);
    // Does nothing while the save or load panel has the focus. The toggle notifies its listener,
    // so the key takes the same way as a click: ChangeEditState and a reload.
    if (in.getKeyDown(Key::F5) && (focus == Focus::Editing || focus == Focus::Playing) &&
        editState) {
        editState->setIsOn(focus != Focus::Editing);
        return;
    }
    if (focus != Focus::Editing) return;
    // The zero key comes last, as on the keyboard: key 1 picks the first tool, key 0 the tenth.
    // Tools beyond the tenth are reached with Tab or a click.
    static constexpr Key DIGITS[] = {Key::Num1, Key::Num2, Key::Num3, Key::Num4, Key::Num5,
                                     Key::Num6, Key::Num7, Key::Num8, Key::Num9, Key::Num0};
    for (size_t i = 0; i < std::size(DIGITS) && i < tools_.size(); ++i)
        if (in.getKeyDown(DIGITS[i]) && !ctrl) Select(tools_[i].get());
    if (in.getKeyDown(Key::Tab) && !tools_.empty()) {
        const bool back = in.getKey(Key::LeftShift) || in.getKey(Key::RightShift);
        size_t at = 0;
        for (size_t i = 0; i < tools_.size(); ++i)
            if (tools_[i] == selected_.get()) at = i;
        const size_t n = tools_.size();
        // Going back adds n - 1, because subtracting 1 from an unsigned 0 would wrap. With 5 tools
        // and the first selected, (0 + 4) % 5 = 4 picks the last. A selection that is not in the
        // list counts as position 0.
        Select(tools_[(at + (back ? n - 1 : 1)) % n].get());
    }
    // Through the button's own click, so the focus checks in wireButtons hold for the shortcuts
    // too: once save has opened its panel, load refuses.
    if (ctrl && in.getKeyDown(Key::S) && save) save->click();
    if (ctrl && in.getKeyDown(Key::O) && load) load->click();
    if (zoomBy) {
        // The two factors are reciprocal (1.25 x 0.8 = 1), so one step in and one step out cancel.
        if (in.getKeyDown(Key::KeypadPlus)) zoomBy(1.25f);
        if (in.getKeyDown(Key::KeypadMinus)) zoomBy(0.8f);
    }
}

// --- LevelEditor: tools --------------------------------------------------------------------

void LevelEditor::Select(EditorTool* tool) {
    // Set before the event, so listeners that read the selection see the new one. Null is
    // accepted: ActAt then does nothing, and the handles leave both move and remove mode.
    selected_ = tool;
    showStatus("");
    onToolChange.raise(tool);
}

// The first tool of that kind in list order, or null when the scene has none; RecalculateBorders
// then leaves the field alone.
EditorTool* LevelEditor::toolOf(LevelEditorTool kind) const {
    for (const auto& t : tools_)
        if (t && t->tool == kind) return t.get();
    return nullptr;
}

void LevelEditor::SetDirty() {
    dirty = true;
    // Each change moves the deadline on: changes at 10 and 12 seconds are saved AUTOSAVE_DELAY
    // after 12, so a stroke of painting is not written tile by tile.
    nextAutoSave = engine().clock().now() + AUTOSAVE_DELAY;
    onLevelChange.raise();
}

// Pairs the tools with the slots that lie on the screen, in child order. It runs after the start
// and again after a change of screen size, as different slots may then be visible.
void LevelEditor::PlaceTools() {
    GameObject* places = toolPlaces.get();
    if (places == nullptr) return;
    const float w = static_cast<float>(engine().screenWidth());
    const float h = static_cast<float>(engine().screenHeight());
    std::vector<GameObject*> slots;
    for (GameObject* slot : places->children()) {
        Vec2 screen;
        if (auto* rect = slot->getComponent<platform::RectTransform>()) {
            screen = rect->screenPosition();
        } else if (platform::Camera* cam =
                       mainCamera ? mainCamera.get() : platform::Camera::main(engine())) {
            screen = cam->worldToScreenPoint(slot->transform().position());
        }
        // A screen without a size gives -1, which fails the test below and avoids a division by
        // zero. At a width of 1280, x = 640 gives 0.5 and is kept, while x = 1280 gives 1 and is
        // left out.
        const Vec2 viewport{w > 0 ? screen.x / w : -1, h > 0 ? screen.y / h : -1};
        if (viewport.x >= 0 && viewport.x < 1 && viewport.y >= 0 && viewport.y < 1)
            slots.push_back(slot);
    }
    // All or nothing: with too few visible slots every tool stays where it is, which also keeps
    // slots[i] below within its range.
    if (slots.size() < tools_.size()) return;
    for (size_t i = 0; i < tools_.size(); ++i) {
        EditorTool* t = tools_[i].get();
        if (t == nullptr) continue;
        auto* to = t->gameObject().getComponent<platform::RectTransform>();
        auto* from = slots[i]->getComponent<platform::RectTransform>();
        if (to && from) {
            to->anchorMin = from->anchorMin;
            to->anchorMax = from->anchorMax;
            to->pivot = from->pivot;
            to->anchoredPosition = from->anchoredPosition;
            to->sizeDelta = from->sizeDelta;
        } else {
            t->transform().setPosition(slots[i]->transform().position());
        }
    }
}

// Returns whether the field changed, so that the caller sweeps the walls only then. A null tool,
// an empty tile list or a name missing from the palette changes nothing.
bool LevelEditor::PlaceSelectedTile(Vec3Int cell, bool pressed) {
    EditorTool* tool = selected_.get();
    platform::Tilemap* map = tilemap.get();
    if (tool == nullptr || map == nullptr || tool->tile.empty()) return false;
    const auto& list = tool->tile;
    // A tool of several kinds acts once per press (cycling); one of a single kind paints
    // while held.
    if (list.size() > 1 && !pressed) return false;
    const platform::TileKind* current = map->getTile(cell);
    // Stays -1 when the cell is empty or holds a kind that is not in the list, so the next one is
    // entry 0. With kinds A, B, C: an empty cell becomes A, A becomes B, and C goes to (2 + 1) % 3
    // = 0, A again.
    std::ptrdiff_t k = -1;
    if (current != nullptr)
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == current->name) k = static_cast<std::ptrdiff_t>(i);
    const std::string& next = list[static_cast<size_t>(k + 1) % list.size()];
    // With a single kind, a cell that already has it yields the same name. Returning here keeps a
    // held brush from marking the level changed on each frame.
    if (current != nullptr && current->name == next) return false;
    platform::TileKindRef kind = level::findKind(level::AssetProvider::shared().palette, next);
    if (!kind) return false;
    map->setTile(cell, kind);
    SetDirty();
    return true;
}

// Makes the walls follow the other tiles: a cell gets or keeps a wall exactly when one of its
// eight neighbours holds something other than a wall. One floor tile in an empty field is ringed
// by eight walls; a wall that touches no such tile is cleared. The wall tool's first tile names
// the wall kind, so without that tool nothing is done.
void LevelEditor::RecalculateBorders() {
    platform::Tilemap* map = tilemap.get();
    EditorTool* wallTool = toolOf(LevelEditorTool::PlaceWall);
    if (map == nullptr || wallTool == nullptr || wallTool->tile.empty()) return;
    const std::string& wallName = wallTool->tile.front();
    platform::TileKindRef wall = level::findKind(level::AssetProvider::shared().palette, wallName);
    if (!wall) return;
    const platform::BoundsInt b = map->cellBounds();
    // One cell wider on each side, since a tile on the rim needs walls outside the present bounds.
    // The bounds are read before the sweep changes tiles.
    const Vec3Int lo = b.position - Vec3Int{1, 1, 0};
    const Vec3Int hi = b.max() + Vec3Int{1, 1, 0};
    // Wall and empty give the same answer, and the sweep swaps nothing but these two. Changes made
    // on the way therefore cannot affect later cells, and the sweep can work in place in any
    // order.
    auto wallOrEmpty = [&](Vec3Int c) {
        const platform::TileKind* k = map->getTile(c);
        return k == nullptr || k->name == wallName;
    };
    for (int z = lo.z; z < hi.z; ++z)
        for (int y = lo.y; y < hi.y; ++y)
            for (int x = lo.x; x < hi.x; ++x) {
                const Vec3Int c{x, y, z};
                if (!wallOrEmpty(c)) continue;
                bool touchesOther = false;
                // The middle cell is tested along with its neighbours, which does no harm: it
                // passed the same test above. The first hit ends both loops.
                for (int dy = -1; dy <= 1 && !touchesOther; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (!wallOrEmpty({x + dx, y + dy, z})) {
                            touchesOther = true;
                            break;
                        }
                const bool empty = map->getTile(c) == nullptr;
                // Two of the four cases need a change: a wall without a neighbour to border goes,
                // an empty cell beside one gets a wall. The other two are already right.
                if (!touchesOther && !empty)
                    map->setTile(c, nullptr);
                else if (touchesOther && empty)
                    map->setTile(c, wall);
            }
}

// Clears one tile under the pointer. It runs on each frame while the right button is held; a cell
// without a tile returns early, so the level is not marked changed again.
void LevelEditor::EraseAt(Vec2 world) {
    platform::Tilemap* map = tilemap.get();
    if (map == nullptr || focus != Focus::Editing || !insideArea(world)) return;
    const Vec3Int cell = map->worldToCell({world.x, world.y, 0});
    if (!map->hasTile(cell)) return;
    map->setTile(cell, nullptr);
    // Before SetDirty, so that listeners of the level change see the finished walls. Erasing a
    // wall that still borders another tile puts it back here.
    RecalculateBorders();
    SetDirty();
}

// Finds the handle under a point, the last created first. The small add and remove buttons are
// tried before the cells, so a button wins over an object in the cell beneath it. subtool is
// written only when such a button is hit: 1 for add, 2 for remove.
LevelEditorDrag* LevelEditor::handleAt(Vec2 world, bool padSubtools, int* subtool) const {
    GameObject* container = dynamicTools_.get();
    if (container == nullptr) return nullptr;
    const auto handles = container->children();
    if (padSubtools) {
        for (auto it = handles.rbegin(); it != handles.rend(); ++it) {
            // Retired handles remain in the container, inactive, until the end of the frame, side
            // by side with the new ones; they must not be hit.
            if (!(*it)->activeSelf()) continue;
            auto* drag = (*it)->getComponent<LevelEditorDrag>();
            if (drag == nullptr) continue;
            for (const auto& st : drag->subtools) {
                GameObject* o = st.get();
                if (o == nullptr || !o->activeInHierarchy()) continue;
                const int kind = o->getComponent<EditorToolMDAdd>()      ? 1
                                 : o->getComponent<EditorToolMDRemove>() ? 2
                                                                         : 0;
                if (kind == 0) continue;  // a decoration shown in move mode
                const Vec3 p = o->transform().position();
                // A square half a unit wide around the button: one at x = 2.5 is hit between 2.25
                // and 2.75, edges excluded.
                if (std::abs(world.x - p.x) < 0.25f && std::abs(world.y - p.y) < 0.25f) {
                    if (subtool != nullptr) *subtool = kind;
                    return drag;
                }
            }
        }
    }
    // Compares whole cells, using the position of the placed object and not the handle's. Flooring
    // also works left of zero: -0.3 lies in cell -1, as does an object centred at -0.5.
    const Vec3Int cell = platform::floorToInt({world.x, world.y, 0});
    for (auto it = handles.rbegin(); it != handles.rend(); ++it) {
        if (!(*it)->activeSelf()) continue;
        auto* drag = (*it)->getComponent<LevelEditorDrag>();
        if (drag == nullptr || !drag->relatedObject) continue;
        const Vec3 p = drag->relatedObject->transform().position();
        const Vec3Int at = platform::floorToInt({p.x, p.y, 0});
        if (at.x == cell.x && at.y == cell.y) return drag;
    }
    return nullptr;
}

// Carries out the selected tool at a point. pressed is true once per gesture; placing and removing
// objects wait for it, while dragging and painting with a single tile kind go on through the hold.
void LevelEditor::ActAt(Vec2 world, bool pressed) {
    EditorTool* tool = selected_.get();
    platform::Tilemap* map = tilemap.get();
    if (tool == nullptr || map == nullptr || !insideArea(world)) return;
    const Vec3 centre = LevelEditorDrag::SnapToCellCenter({world.x, world.y, 0});
    GameObject& field = map->gameObject();
    const level::SceneAssets assets = level::AssetProvider::shared();
    platform::Engine& e = engine();
    // Gives null when the template name is empty or unknown to the engine. New objects become
    // children of the field, which is where childrenTagged looks for them.
    auto create = [&](const std::string& name, Vec3 at) -> GameObject* {
        if (name.empty() || !e.hasTemplate(name)) return nullptr;
        GameObject& o = e.instantiate(name, &field);
        o.transform().setPosition(at);
        return &o;
    };
    // The second part of a new group: one cell to the right, or to the left at the edge.
    const Vec3 beside = centre + Vec3{centre.x + 1 < AREA ? 1.0f : -1.0f, 0, 0};

    switch (tool->tool) {
        case LevelEditorTool::Move: {
            if (pressed) {
                int subtool = 0;
                LevelEditorDrag* h = handleAt(world, true, &subtool);
                if (h != nullptr && subtool != 0) {
                    for (const auto& st : h->subtools) {
                        GameObject* o = st.get();
                        if (o == nullptr) continue;
                        if (subtool == 1)
                            if (auto* add = o->getComponent<EditorToolMDAdd>()) {
                                // Returns straight after the press: it may have rebuilt the
                                // handles, so h and the list being walked are no longer current.
                                add->press();
                                return;
                            }
                        if (subtool == 2)
                            if (auto* rem = o->getComponent<EditorToolMDRemove>()) {
                                rem->press();
                                return;
                            }
                    }
                    return;
                }
                // Null when the press hit no handle, which also ends an earlier drag: holding and
                // moving from empty ground then drags nothing.
                dragging_ = h;
            } else if (LevelEditorDrag* h = dragging_.get()) {
                h->DragTo(world);
            }
            return;
        }
        // Acts on the press alone, so a held pointer does not go on to remove whatever it passes
        // over. The pad buttons are not looked for, as they are shown in move mode only.
        case LevelEditorTool::Remove:
            if (pressed)
                if (LevelEditorDrag* h = handleAt(world, false, nullptr)) h->PressRemove();
            return;
        case LevelEditorTool::PlaceCollectible:
        case LevelEditorTool::PlaceKey:
            // Without this, holding the pointer would create another object on each frame.
            if (!pressed) return;
            if (create(tool->tool == LevelEditorTool::PlaceKey ? assets.keyTemplate
                                                               : assets.collectibleTemplate,
                       centre) == nullptr)
                return;
            RecreateDynamicTools();
            SetDirty();
            return;
        case LevelEditorTool::AddDoor:
        case LevelEditorTool::AddMolecularDisassembler: {
            if (!pressed) return;
            const bool door = tool->tool == LevelEditorTool::AddDoor;
            GameObject* group =
                create(door ? assets.doorTemplate : assets.disassemblerTemplate, centre);
            if (group == nullptr) return;
            // The trigger (or first pad) on the cell, the door (or second pad) beside it.
            if (group->childCount() >= 1) group->child(0).transform().setPosition(centre);
            // With an AREA of 10, a group at x = 3.5 gets its second part at 4.5, while one at 9.5
            // gets it at 8.5, because 10.5 would lie outside.
            if (group->childCount() >= 2) group->child(1).transform().setPosition(beside);
            // Moving is selected before the handles are rebuilt, because they take their mode from
            // the selected tool as they are made; both parts can then be dragged at once.
            Select(toolOf(LevelEditorTool::Move));
            RecreateDynamicTools();
            SetDirty();
            return;
        }
        case LevelEditorTool::Player1Start:
        case LevelEditorTool::Player2Start:
        case LevelEditorTool::End: {
            if (!pressed) return;
            const char* tag = tool->tool == LevelEditorTool::Player1Start   ? "Start"
                              : tool->tool == LevelEditorTool::Player2Start ? "Start2"
                                                                            : "End";
            // A level holds one object of each of these tags, so placing one replaces the old.
            // They go immediately, because the handle rebuild below would otherwise still find
            // them and give them handles.
            for (GameObject* o : childrenTagged(field, tag)) e.destroyImmediate(*o);
            const std::string& name = tool->tool == LevelEditorTool::End ? assets.endTemplate
                                      : tool->tool == LevelEditorTool::Player2Start
                                          ? assets.start2Template
                                          : assets.startTemplate;
            GameObject* o = create(name, centre);
            if (o != nullptr && tool->tool == LevelEditorTool::Player2Start) {
                // The second start is the start template retagged and tinted, as levels lay it.
                o->setName(o->name() + "2");
                // The tag is what counts later: the next placement finds the old second start by
                // it, and RecreateDynamicTools finds it to give it a handle.
                o->setTag("Start2");
                if (auto* sprite = o->getComponentInChildren<platform::SpriteRenderer>(true))
                    sprite->color = assets.start2Color;
            }
            RecreateDynamicTools();
            SetDirty();
            return;
        }
        default: {
            const Vec3Int cell = map->worldToCell({world.x, world.y, 0});
            // The sweep covers the whole field, so it runs after a real change and not on each
            // frame of a held brush.
            if (PlaceSelectedTile(cell, pressed)) RecalculateBorders();
            return;
        }
    }
}

// Rebuilds the handles from the objects now in the field. To be called when objects have been
// added or a whole group is gone; dragging needs no rebuild, because DragTo moves the handle
// along.
void LevelEditor::RecreateDynamicTools() {
    GameObject* container = dynamicTools_.get();
    platform::Tilemap* map = tilemap.get();
    if (container == nullptr || map == nullptr) return;
    dragging_.reset();
    // Hidden now and destroyed at the end of the frame, since this may have been called from one
    // of these handles, as by the add button of a pad.
    for (GameObject* h : container->children()) retire(*h);
    platform::Engine& e = engine();
    GameObject& field = map->gameObject();
    auto add = [&](const std::string& templateName, GameObject& related) {
        if (!e.hasTemplate(templateName)) return;
        GameObject& h = e.instantiate(templateName, container);
        h.transform().setPosition(related.transform().position() + Vec3{0, 0, -1});
        if (auto* drag = h.getComponent<LevelEditorDrag>()) {
            // Must be set here: the handle's own start throws when it has no related object.
            drag->relatedObject = &related;
            // The handle subscribes to tool changes in its start, so it gets the current tool
            // directly and has the right look before then.
            if (selected_) drag->OnToolChange(selected_.get());
        }
        for (auto* sub : h.getComponentsInChildren<EditorToolMDAdd>(true)) sub->editor = this;
        for (auto* sub : h.getComponentsInChildren<EditorToolMDRemove>(true)) sub->editor = this;
    };
    for (GameObject* md : childrenTagged(field, "MolecularDisassembler"))
        for (GameObject* pad : md->children()) add(molecularDisassemblerTool, *pad);
    for (GameObject* door : childrenTagged(field, "Door"))
        for (size_t part = 0; part < 2 && part < door->childCount(); ++part)
            add(doorTool, door->child(part));
    for (const char* tag : {"Collectible", "Key", "Start", "Start2", "End"})
        for (GameObject* o : childrenTagged(field, tag)) add(doorTool, *o);
    // The selection is unchanged; the event lets the listeners bring themselves in line after the
    // rebuild.
    onToolChange.raise(selected_.get());
}

// --- LevelEditor: guide lines --------------------------------------------------------------

void LevelEditor::drawGuideLines() {
    GameObject* root = guideLines_.get();
    if (root == nullptr) return;
    struct Line {
        std::vector<Vec3> points;
        platform::Color color;
    };
    std::vector<Line> lines;
    // The lines belong to the tools that work on existing objects. With another tool or focus the
    // list stays empty, and the loop at the end hides the lines there are.
    const bool show =
        focus == Focus::Editing && selected_ &&
        (selected_->tool == LevelEditorTool::Move || selected_->tool == LevelEditorTool::Remove);
    if (show && tilemap) {
        GameObject& field = tilemap->gameObject();
        constexpr float Z = -2;
        for (GameObject* md : childrenTagged(field, "MolecularDisassembler")) {
            const auto pads = md->children();
            for (size_t i = 0; i < pads.size(); ++i) {
                // The remainder closes the ring: three pads give 0 to 1, 1 to 2 and 2 to 0. Two
                // pads give a line each way, so both ends get an arrowhead.
                Vec3 a = pads[i]->transform().position(),
                     b = pads[(i + 1) % pads.size()]->transform().position();
                a.z = b.z = Z;
                lines.push_back({{a, b}, mdColor});
                // The arrowhead: a cone of length 0.4 and 45 degrees with its tip on the next pad.
                const float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
                // Pads on the same spot, or a single pad joined to itself, have no direction;
                // going on would divide by zero.
                if (len < 1e-4f) continue;
                const float ux = dx / len, uy = dy / len;
                constexpr float LENGTH = 0.4f;
                // Half the width of the base: 0.4 x tan(22.5 degrees) is about 0.166. For a line
                // from (0, 0) to (2, 0) the tip is at x = 2 and the base corners at x = 1.6, y =
                // 0.166 and -0.166.
                const float half = LENGTH * std::tan(22.5f * 3.14159265f / 180);
                const Vec3 base{b.x - ux * LENGTH, b.y - uy * LENGTH, Z};
                const Vec3 w1{base.x - uy * half, base.y + ux * half, Z};
                const Vec3 w2{base.x + uy * half, base.y - ux * half, Z};
                lines.push_back({{w1, b, w2, w1}, mdColor});
            }
        }
        for (GameObject* door : childrenTagged(field, "Door")) {
            if (door->childCount() < 2) continue;
            Vec3 a = door->child(0).transform().position(),
                 b = door->child(1).transform().position();
            a.z = b.z = Z;
            lines.push_back({{a, b}, doorColor});
        }
    }
    // Line objects are reused from frame to frame and their number only grows here; a ring of
    // three pads takes six, three lines and three arrowheads. Those not needed are switched off
    // below.
    while (root->childCount() < lines.size()) {
        GameObject& o = engine().createObject("line", root);
        auto& lr = o.addComponent<platform::LineRenderer>();
        lr.width = 0.06f;
        lr.sortingOrder = 25;
    }
    for (size_t i = 0; i < root->childCount(); ++i) {
        GameObject& o = root->child(i);
        const bool used = i < lines.size();
        if (o.activeSelf() != used) o.setActive(used);
        if (!used) continue;
        auto* lr = o.getComponent<platform::LineRenderer>();
        lr->positions = lines[i].points;
        lr->startColor = lr->endColor = lines[i].color.withAlpha(0.85f);
    }
}

// --- LevelEditor: files --------------------------------------------------------------------

std::string LevelEditor::GetLevelFilePath(const std::string& levelName) {
    return content::LevelEditorPaths::GetLevelFilePath(levelName);
}

// Writes the file first and updates the level cache only after success, so a failed write leaves
// the cached level as it was. Failures are logged and returned as false.
bool LevelEditor::DoWriteLevel(const std::string& levelName, const level::LevelData& data) {
    std::string path;
    try {
        // Throws for a name that gives no level file path; caught here so that callers have a
        // single kind of failure to handle.
        path = GetLevelFilePath(levelName);
    } catch (const std::exception& e) {
        platform::log::error("The level was not written: {}", e.what());
        return false;
    }
    platform::Files::makeDirectories(GetLevelFilePath(""));
    if (!platform::Files::writeText(path, level::writeLevel(data, true))) {
        platform::log::error("The level could not be written to {}", path);
        return false;
    }
    // The next load of the file answers from the cache, as a read of it would.
    level::LevelData cached = data;
    // Path and id are set from the path, as loadLevel does for a level it parses. Without the new
    // entry, loadLevel would go on giving the earlier version, since it parses a path once.
    cached.path = path;
    cached.id = level::LevelData::AssetPathToId(path);
    content::StreamData::Levels[path] = std::move(cached);
    return true;
}

void LevelEditor::showStatus(const std::string& text) {
    if (status) status->text = text;
}

void LevelEditor::flashSave() {
    if (!flashing_) {
        // The buttons' own colours are gathered only while no flash runs. During one they are
        // partly yellow, and taking those as their own would leave the buttons tinted for good.
        flashColors_.clear();
        auto collect = [this](GameObject* o) {
            if (o == nullptr) return;
            for (auto* img : o->getComponentsInChildren<platform::UIImage>(true))
                flashColors_.push_back({img, img->color});
        };
        collect(save ? &save->gameObject() : nullptr);
        collect(autosave ? &autosave->gameObject() : nullptr);
    }
    if (leaving_ || flashColors_.empty() || !gameObject().activeInHierarchy()) return;
    flashing_ = true;
    // A second save during a flash starts it afresh; two routines would write the same colours
    // against each other.
    if (flashRoutine_.value != 0) engine().stopRoutine(flashRoutine_);
    Ref<LevelEditor> self(this);
    flashRoutine_ = animation::Animations::AnimateOverTime01(*this, 0.5f, [self](float t) {
        if (!self) return;
        constexpr platform::Color YELLOW{1, 0.92f, 0.016f, 1};
        // The fourth power holds the yellow for long and fades late: at t = 0.5, k is 0.0625,
        // still nearly all yellow. At t = 1 each image has its own colour again.
        const float k = t * t * t * t;
        for (auto& [img, own] : self->flashColors_)
            if (img) img->color = mix(YELLOW, own, k);
        if (t >= 1) self->flashing_ = false;
    });
}

// A snapshot of the field as it stands, with the designer data of the stored version carried over
// when that can be loaded. It gives nothing before the level is laid, as the field would still be
// empty. The record is shared with the callback, which may run after this method has returned.
std::optional<level::LevelData> LevelEditor::CurrentLevel() {
    if (!laid_ || !tilemap) return std::nullopt;
    const std::string name = GameData::LastEditedLevel();
    auto record = std::make_shared<level::LevelData>(level::LevelData::fromMap(*tilemap, name));
    if (content::LevelEditorPaths::isLevelName(name))
        // The file being edited was read before: the level cache answers at once (a later
        // answer only touches this copy).
        content::StreamData::loadLevel(GetLevelFilePath(name))
            .then([record](const level::LevelData& previous) {
                DesignTagsHolder::Transfer(previous, *record);
            })
            .catchError([](const platform::Error&) {});
    return *record;
}

// Resolves with whether the level was written, and reports a failure in the status line as well.
// An empty name closes the panel and resolves false without a message; a name that is not allowed
// gets one.
platform::Promise<bool> LevelEditor::SaveLevel(const std::string& levelName) {
    flashSave();
    if (saveUI) saveUI->gameObject().setActive(false);
    if (levelName.empty()) return platform::Promise<bool>::resolved(false);
    if (!content::LevelEditorPaths::isLevelName(levelName) || !tilemap) {
        showStatus(fillArg(content::StreamData::T(LevelEditorSaveUI::BAD_NAME_KEY), levelName));
        return platform::Promise<bool>::resolved(false);
    }
    // Taken now, not when the previous version has loaded: by then the field may have changed or,
    // when the scene is being left, be gone.
    level::LevelData record = level::LevelData::fromMap(*tilemap, levelName);
    Ref<LevelEditor> self(this);
    platform::Promise<bool> result;
    // The one end of every attempt to write. The editor may be gone by then, so its own state is
    // touched behind the Ref, while the last edited name is stored in any case. dirty is cleared
    // after a success alone, so a failed level stays due for autosave.
    auto finish = [self, levelName, result](bool written) mutable {
        if (written) {
            GameData::setLastEditedLevel(levelName);
            if (self) {
                self->dirty = false;
                self->showStatus("");
            }
        } else if (self) {
            self->showStatus(fillArg(content::StreamData::T("leveleditor.saveFailed"), levelName));
        }
        result.resolve(written);
    };
    // The designer data come from the level that was being edited, not from the target name, so
    // saving under a new name carries them over. With no valid last name there is nothing to
    // carry, and the record is written as it is.
    const std::string last = GameData::LastEditedLevel();
    if (!content::LevelEditorPaths::isLevelName(last)) {
        finish(DoWriteLevel(levelName, record));
        return result;
    }
    content::StreamData::loadLevel(GetLevelFilePath(last))
        .then([record, levelName, finish](const level::LevelData& previous) mutable {
            level::LevelData withDesign = record;
            DesignTagsHolder::Transfer(previous, withDesign);
            // One more try before the level is left unsaved.
            finish(DoWriteLevel(levelName, withDesign) || DoWriteLevel(levelName, withDesign));
        })
        .catchError([record, levelName, finish](const platform::Error&) mutable {
            // No previous version: only the designer data are missing.
            finish(DoWriteLevel(levelName, record));
        });
    return result;
}

// --- LevelEditorDrag -----------------------------------------------------------------------

Vec3 LevelEditorDrag::SnapToCellCenter(Vec3 p) {
    // Floors and does not truncate, so it is right below zero too: (2.3, -0.2) gives (2.5, -0.5).
    // The depth is set to 0.
    return {std::floor(p.x) + 0.5f, std::floor(p.y) + 0.5f, 0};
}

// Subscribes to tool changes and then takes over the current tool, whose event came before this
// handle listened. A handle without its sprite or its related object is a set-up error and throws.
void LevelEditorDrag::start() {
    editor_ = findEditor(engine());
    if (LevelEditor* e = editor_.get()) {
        if (subscription_ != 0) e->onToolChange.remove(subscription_);
        Ref<LevelEditorDrag> self(this);
        subscription_ = e->onToolChange.add([self](EditorTool* tool) {
            if (self) self->OnToolChange(tool);
        });
    }
    if (!spriteRenderer) throw std::logic_error("spriteRenderer is required");
    if (!relatedObject) throw std::logic_error("relatedObject is required");
    if (LevelEditor* e = editor_.get()) OnToolChange(e->selected());
}

// The editor may already be gone, hence the test. An id of 0 stands for no subscription, so a
// second call removes nothing.
void LevelEditorDrag::onDestroy() {
    if (LevelEditor* e = editor_.get(); e && subscription_ != 0)
        e->onToolChange.remove(subscription_);
    subscription_ = 0;
}

// Shows the handle in move and remove mode and the pad buttons in move mode. Without a tool both
// modes are off and the handle is hidden.
void LevelEditorDrag::OnToolChange(EditorTool* tool) {
    removeMode = tool != nullptr && tool->tool == LevelEditorTool::Remove;
    moveMode = tool != nullptr && tool->tool == LevelEditorTool::Move;
    for (auto& s : subtools)
        if (s) s->setActive(moveMode);
    if (auto* sr = spriteRenderer.get()) {
        sr->setEnabled(removeMode || moveMode);
        if (tool != nullptr && !tool->icon.empty()) {
            // The icon replaces the whole sprite, its size included; the handle's size is kept and
            // put back, so it looks the same size with every tool.
            const platform::Vec2 size = sr->sprite.size;
            sr->sprite = tool->icon;
            sr->sprite.size = size;
        }
    }
}

void LevelEditorDrag::DragTo(Vec2 world) {
    GameObject* related = relatedObject.get();
    if (!moveMode || related == nullptr || !insideArea(world)) return;
    const Vec3 centre = SnapToCellCenter({world.x, world.y, 0});
    const Vec3 now = related->transform().position();
    // Still in the same cell: returning here keeps a pointer held at rest from marking the level
    // changed on each frame.
    if (now.x == centre.x && now.y == centre.y) return;
    related->transform().setPosition(centre);
    transform().setPosition(centre + Vec3{0, 0, -1});
    if (!editor_) editor_ = findEditor(engine());
    if (LevelEditor* e = editor_.get()) e->SetDirty();
}

void LevelEditorDrag::PressRemove() {
    GameObject* related = relatedObject.get();
    if (!removeMode || related == nullptr) return;
    if (!editor_) editor_ = findEditor(engine());
    // The reference and the parent are fetched before anything is destroyed, as both are needed
    // after the related object may be gone.
    Ref<LevelEditor> editor = editor_;
    platform::Engine& e = engine();
    GameObject* group = related->parent();
    if (isSmallGroup(group)) {
        // A door, or a disassembler of two pads, goes as a whole.
        e.destroyImmediate(*group);
        // The other parts of the group have lost their objects too, so all handles are rebuilt;
        // this one is retired with them. In the other branch a single handle is affected and goes
        // alone.
        if (editor) editor->RecreateDynamicTools();
    } else {
        // A level always has its start and its exit: they move, they are never removed.
        if (related->compareTag("Start") || related->compareTag("End")) {
            // The second start carries the tag Start2 and is not held back here, so it can be
            // removed.
            if (editor) editor->showStatus(content::StreamData::T("leveleditor.keepStartEnd"));
            return;
        }
        e.destroyImmediate(*related);
        retire(gameObject());
    }
    if (editor) editor->SetDirty();
}

// --- pad sub-tools -------------------------------------------------------------------------

void EditorToolMDAdd::press() {
    LevelEditorDrag* h = handle.get();
    // Any missing link, be it handle, pad or group, ends as a null group, and the press does
    // nothing.
    GameObject* pad = h ? h->relatedObject.get() : nullptr;
    GameObject* group = pad ? pad->parent() : nullptr;
    if (group == nullptr) return;
    Ref<LevelEditor> ed = editor ? editor : Ref<LevelEditor>(findEditor(engine()));
    const std::string& padTemplate = level::AssetProvider::shared().disassemblerPadTemplate;
    platform::Engine& e = engine();
    if (padTemplate.empty() || !e.hasTemplate(padTemplate)) return;
    const size_t at = pad->siblingIndex();
    const Vec3 where = pad->transform().position() + Vec3{1, 0, 0};
    // Collected before the copy exists, so the copy is not among them. With pads A, B, C and a
    // press on A, the copy is added last; moving B and C to the end gives A, copy, B, C. The order
    // counts, as it is the order in which the pads are linked.
    std::vector<GameObject*> after;
    for (size_t i = at + 1; i < group->childCount(); ++i) after.push_back(&group->child(i));
    GameObject& copy = e.instantiate(padTemplate, group);
    copy.setName("TP");
    copy.transform().setPosition(where);
    // Directly after the copied pad: the pads behind it move behind the copy.
    for (GameObject* o : after) o->setParent(group, true);
    if (LevelEditor* le = ed.get()) {
        le->RecreateDynamicTools();
        le->SetDirty();
    }
}

// Of three pads one goes and a pair is left; of two the whole disassembler goes, and the handle of
// the other pad with it through the rebuild. The field changes in both cases, so the level is
// marked changed last.
void EditorToolMDRemove::press() {
    LevelEditorDrag* h = handle.get();
    GameObject* pad = h ? h->relatedObject.get() : nullptr;
    GameObject* group = pad ? pad->parent() : nullptr;
    if (pad == nullptr) return;
    Ref<LevelEditor> ed = editor ? editor : Ref<LevelEditor>(findEditor(engine()));
    platform::Engine& e = engine();
    if (isSmallGroup(group)) {
        e.destroyImmediate(*group);
        if (LevelEditor* le = ed.get()) le->RecreateDynamicTools();
    } else {
        e.destroyImmediate(*pad);
        retire(h->gameObject());
    }
    if (LevelEditor* le = ed.get()) le->SetDirty();
}

// --- helpers -------------------------------------------------------------------------------

void RemoveOnStartIfNotEditor::start() {
    // For objects that serve the editor alone; the destruction takes effect at the end of the
    // frame.
    if (!isEditorMode()) engine().destroy(gameObject());
}

// Removes its object as soon as it awakes, in the editor mode too.
void ConstructionLineCube::awake() { engine().destroy(gameObject()); }

}  // namespace zelvane::editor
