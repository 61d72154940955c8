// The level editor's scene content: the controller and its tools with their tile lists, the
// interface (button bar, tool palette, panels), the handle templates, and EditorScreen, which
// lays the interface out for the screen's shape and drives the camera of the editing view
// (fit, zoom by pinch, wheel, keys or buttons, pan by two fingers or the arrow keys).
#include "scenes/editor_scene.h"

#include <algorithm>
#include <cmath>

#include "content/player_levels.h"
#include "content/stream_data.h"
#include "editor/editor_widgets.h"
#include "editor/level_editor.h"
#include "editor/level_editor_files.h"
#include "engine/game_rules.h"
#include "engine/level/asset_provider.h"
#include "engine/move_replay.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/preferences.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/line_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/ui_button.h"
#include "presentation/camera_size_from_ratio.h"
#include "presentation/screen_layout.h"
#include "progress/game_data.h"
#include "scenes/editor_verdict_panel.h"
#include "scenes/level_menu.h"
#include "scenes/player_levels_panel.h"
#include "scenes/screen_kit.h"
#include "scenes/style.h"

namespace zelvane::scenes {

using editor::EditorTool;
using editor::Focus;
using editor::LevelEditor;
using editor::LevelEditorTool;
using platform::Canvas;
using platform::Color;
using platform::Engine;
using platform::GameObject;
using platform::Rect;
using platform::RectTransform;
using platform::Ref;
using platform::Sprite;
using platform::UIButton;
using platform::UIImage;
using platform::UIText;
using platform::Vec2;
using progress::GameData;

namespace {

// Whether the verdict panel is shown: the player's choice, kept across sessions.
constexpr const char* VERDICT_SHOWN = "editor.verdictShown";

constexpr Color PLATE{0.11f, 0.16f, 0.27f, 0.96f};

struct ToolSpec {
    LevelEditorTool tool;
    const char* nameKey;
    const char* icon;
    std::vector<std::string> tiles;
    Color tint = Color::white();
};

// The palette, in order (the number keys 1-9 and 0 choose the first ten). Floor, holographic
// wall and the walls paint while held; decoration cycles through its kinds press by press.
std::vector<ToolSpec> toolSpecs() {
    return {
        {LevelEditorTool::PlaceFloor, "leveleditor.tool.floor", "tiles/floor.svg", {"floor"}},
        {LevelEditorTool::PlaceWall,
         "leveleditor.tool.wall",
         "tiles/wall.svg",
         {"wall", "wall_dark"}},
        {LevelEditorTool::PlaceHolomur, "leveleditor.tool.holo", "tiles/holo.svg", {"holo"}},
        {LevelEditorTool::PlaceDecoration,
         "leveleditor.tool.decoration",
         "tiles/decoration.svg",
         {"decoration", "floor_metal", "echo"}},
        {LevelEditorTool::Player1Start, "leveleditor.tool.start", "objects/start_base.svg", {}},
        {LevelEditorTool::End, "leveleditor.tool.end", "objects/exit_frame.svg", {}},
        {LevelEditorTool::PlaceCollectible,
         "leveleditor.tool.capsule",
         "objects/capsule_0.svg",
         {}},
        {LevelEditorTool::PlaceKey, "leveleditor.tool.key", "objects/key_0.svg", {}},
        {LevelEditorTool::AddDoor,
         "leveleditor.tool.door",
         "objects/door_default.svg",
         {},
         style::PLATE_IDLE},
        {LevelEditorTool::AddMolecularDisassembler,
         "leveleditor.tool.disassembler",
         "objects/pad.svg",
         {}},
        {LevelEditorTool::Player2Start,
         "leveleditor.tool.start2",
         "objects/start_base.svg",
         {},
         style::START2_TINT},
        {LevelEditorTool::Move, "leveleditor.tool.move", "ui/icon_move.svg", {}},
        {LevelEditorTool::Remove, "leveleditor.tool.remove", "ui/icon_remove.svg", {}},
    };
}

std::string T(const char* key) { return content::StreamData::T(key); }

UIText& label(GameObject& parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size,
              float fontSize, Color color, bool bold = false) {
    GameObject& o = kit::widget(parent, name, anchor, pos, size);
    auto& t = o.addComponent<UIText>();
    t.fontSize = fontSize;
    t.color = color;
    t.bold = bold;
    return t;
}

// Dresses a widget as an editor button: a rounded plate with an icon.
UIButton& dressAsButton(GameObject& o, float size, const char* icon,
                        Color iconColor = style::TEXT) {
    auto& look = o.addComponent<UIImage>();
    look.sprite = Sprite{"ui/button.svg"};
    look.color = PLATE;
    look.raycastTarget = true;
    kit::picture(o, "icon", {0, 0}, {size * 0.56f, size * 0.56f}, icon, iconColor);
    return o.addComponent<UIButton>();
}

// A rounded plate with an icon: the look of every editor button.
UIButton& iconButton(GameObject& parent, const char* name, float size, const char* icon,
                     Color iconColor = style::TEXT) {
    GameObject& o = kit::widget(parent, name, {0.5f, 0.5f}, {0, 0}, {size, size});
    auto& look = o.addComponent<UIImage>();
    look.sprite = Sprite{"ui/button.svg"};
    look.color = PLATE;
    look.raycastTarget = true;
    kit::picture(o, "icon", {0, 0}, {size * 0.56f, size * 0.56f}, icon, iconColor);
    return o.addComponent<UIButton>();
}

// A wide button with a text (the panels' Back, Save and the list's entries).
UIButton& textButton(GameObject& parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size,
                     const std::string& text, Color plate, Color ink) {
    GameObject& o = kit::widget(parent, name, anchor, pos, size);
    auto& look = o.addComponent<UIImage>();
    look.sprite = Sprite{"ui/button.svg"};
    look.color = plate;
    look.raycastTarget = true;
    UIText& t = label(o, "text", {0.5f, 0.5f}, {0, 1}, {size.x - 16, size.y - 8}, 16, ink, true);
    t.text = text;
    t.wrap = false;
    return o.addComponent<UIButton>();
}

// A caption under a bar button.
UIText& caption(GameObject& button, const std::string& text) {
    UIText& t = label(button, "caption", {0.5f, 0}, {0, -16}, {78, 28}, 12, style::TEXT_DIM);
    t.text = text;
    return t;
}

// A modal panel: a dim backdrop that takes every touch, and a plate centred on it.
GameObject& modal(GameObject& canvas, const char* name, Vec2 size, GameObject** plateOut) {
    GameObject& root = canvas.engine().createObject(name, &canvas);
    root.addComponent<RectTransform>().stretch();
    auto& dim = root.addComponent<UIImage>();
    dim.color = style::PANEL_DIM;
    dim.raycastTarget = true;
    GameObject& plate = kit::widget(root, "plate", {0.5f, 0.5f}, {0, 0}, size);
    auto& img = plate.addComponent<UIImage>();
    img.sprite = Sprite{"ui/panel.svg"};
    img.raycastTarget = true;
    *plateOut = &plate;
    root.setActive(false);
    return root;
}

// Lays the editor's interface out for the screen's shape and, while editing, fits the camera
// to the editing square in the room the interface leaves; zoom and pan on top of that.
class EditorScreen final : public platform::Component {
public:
    static constexpr float MIN_ZOOM = 1, MAX_ZOOM = 4;
    Ref<LevelEditor> editor;
    Ref<presentation::CameraSizeFromRatio> fitting;
    std::vector<Ref<Canvas>> canvases;
    Ref<Canvas> canvas;
    Ref<GameObject> bar, toolPlaces, palette, zoomIn, zoomOut;
    Ref<RectTransform> toolName, status;
    // The load panel's plate and list viewport: as tall as the screen allows.
    Ref<RectTransform> loadPlate, loadViewport, loadList;
    // The verdict panel: over the bottom of the square's room while shown, which the square
    // then leaves to it.
    Ref<RectTransform> verdict;
    Ref<RectTransform> levels;  // the "My levels" panel
    float zoom = 1;
    Vec2 pan;

    void setEditing(bool on) {
        editing_ = on;
        if (fitting) {
            fitting->setEnabled(!on);
            if (!on) fitting->apply();
        }
        arrange();
    }
    void zoomBy(float factor) {
        zoom = std::clamp(zoom * factor, MIN_ZOOM, MAX_ZOOM);
        clampPan();
    }

protected:
    void lateUpdate() override {
        arrange();
        if (!editing_) return;
        steer();
        fitCamera();
    }

private:
    float scale() const {
        return presentation::CameraSizeFromRatio::interfaceScale(
            std::min(engine().screenWidth(), engine().screenHeight()));
    }

    void clampPan() {
        const float room = LevelEditor::AREA * (1 - 1 / zoom);
        pan.x = std::clamp(pan.x, -room, room);
        pan.y = std::clamp(pan.y, -room, room);
    }

    // Pinch and two-finger pan, the wheel, and the arrow keys.
    void steer() {
        const platform::Input& in = engine().input();
        platform::Camera* cam = platform::Camera::main(engine());
        const float ppu = cam ? 1 / cam->pixelsPerUnit() : 1;
        if (in.touchCount() >= 2) {
            const Vec2 a = in.touches()[0].position, b = in.touches()[1].position;
            const float d = std::hypot(a.x - b.x, a.y - b.y);
            const Vec2 mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
            if (pinching_ && pinchFrom_ > 1) {
                zoom = std::clamp(zoom * d / pinchFrom_, MIN_ZOOM, MAX_ZOOM);
                pan.x -= (mid.x - midFrom_.x) / std::max(ppu, 1e-3f);
                pan.y -= (mid.y - midFrom_.y) / std::max(ppu, 1e-3f);
                clampPan();
            }
            pinching_ = true;
            pinchFrom_ = d;
            midFrom_ = mid;
        } else {
            pinching_ = false;
        }
        if (editor && editor->focus == editor::Focus::Editing) {
            if (in.mouseScroll() != 0 &&
                !platform::isPointerOverInterface(engine(), in.mousePosition()))
                zoomBy(std::pow(1.15f, in.mouseScroll()));
            using platform::Key;
            const float step = 1;
            if (in.getKeyDown(Key::Left)) pan.x -= step;
            if (in.getKeyDown(Key::Right)) pan.x += step;
            if (in.getKeyDown(Key::Up)) pan.y += step;
            if (in.getKeyDown(Key::Down)) pan.y -= step;
            clampPan();
        }
    }

    void fitCamera() {
        const float s = scale();
        for (auto& c : canvases)
            if (c) c->scaleFactor = s;
        platform::Camera* cam = platform::Camera::main(engine());
        if (cam == nullptr || area_.w <= 0 || area_.h <= 0) return;
        const float span = 2 * LevelEditor::AREA + 0.6f;
        const float ppu = std::min(area_.w, area_.h) / span * zoom;
        const float W = static_cast<float>(engine().screenWidth());
        const float H = static_cast<float>(engine().screenHeight());
        cam->orthographicSize = H / ppu / 2;
        auto& p = cam->transform().localPosition;
        p.x = pan.x + (W / 2 - (area_.x + area_.w / 2)) / ppu;
        p.y = pan.y + (H / 2 - (area_.y + area_.h / 2)) / ppu;
    }

    // Places a widget by its centre from the top-left (left = true) or top-right corner of the
    // safe area, or from the bottom centre.
    static void at(GameObject* o, Vec2 anchor, Vec2 pos, Vec2 size) {
        if (o == nullptr) return;
        if (auto* r = o->getComponent<RectTransform>()) r->place(anchor, pos, size);
    }

    void arrange() {
        const Engine& e = engine();
        const float s = scale();
        const platform::Insets& in = e.safeArea();
        const float W = (static_cast<float>(e.screenWidth()) - in.left - in.right) / s;
        const float H = (static_cast<float>(e.screenHeight()) - in.top - in.bottom) / s;
        const bool portrait = W < H;
        // While playing the turn clock may take a row under the title.
        const float band =
            editing_ ? presentation::TITLE_BAND : presentation::titleBandFor(W, H).height;
        constexpr float BTN = 54, STEP = 78, GAP = 6;
        // The bar: its active buttons in a row under the band (portrait) or a column on the
        // right (landscape).
        float barBottom = H - band;
        int perColumn = 1, barColumns = 1;
        if (GameObject* b = bar.get()) {
            int shown = 0;
            for (GameObject* c : b->children()) shown += c->activeSelf() ? 1 : 0;
            // A row narrower than the screen: the buttons close up, their captions with them.
            const float step =
                std::clamp((W - 24) / static_cast<float>(std::max(shown, 1)), BTN + 4, STEP);
            perColumn = std::max(1, static_cast<int>((H - band - 8) / (BTN + 24)));
            barColumns = (shown + perColumn - 1) / perColumn;
            int i = 0;
            for (GameObject* c : b->children()) {
                if (!c->activeSelf()) continue;
                if (GameObject* cap = c->findDescendant("caption"))
                    if (auto* r = cap->getComponent<RectTransform>())
                        r->sizeDelta.x = portrait || !editing_ ? step - 2 : STEP;
                if (portrait || !editing_)
                    at(c, {0, 1},
                       {16 + step / 2 + step * static_cast<float>(i), -band - 4 - BTN / 2},
                       {BTN, BTN});
                else
                    // Down the right edge, a second column beside it when one is too short.
                    at(c, {1, 1},
                       {-10 - BTN / 2 - STEP * static_cast<float>(i / perColumn),
                        -band - 4 - BTN / 2 - (BTN + 24) * static_cast<float>(i % perColumn)},
                       {BTN, BTN});
                ++i;
            }
            // Room for captions of two lines.
            barBottom = H - band - 4 - BTN - 32;
        }
        // The palette: two rows at the bottom (portrait) or two columns on the left.
        const int n = toolPlaces ? static_cast<int>(toolPlaces->childCount()) : 0;
        const int perLine = (n + 1) / 2;
        float tool = 48;
        Rect boardCanvas;  // canvas units, origin bottom-left of the safe area
        if (portrait) {
            tool = std::min(48.0f, (W - 16 - GAP * static_cast<float>(perLine - 1)) /
                                       static_cast<float>(perLine));
            const float rowW =
                tool * static_cast<float>(perLine) + GAP * static_cast<float>(perLine - 1);
            for (int k = 0; k < n; ++k) {
                const int row = k / perLine, col = k % perLine;
                at(&toolPlaces->child(static_cast<size_t>(k)), {0.5f, 0},
                   {-rowW / 2 + tool / 2 + (tool + GAP) * static_cast<float>(col),
                    10 + tool / 2 + (tool + GAP) * static_cast<float>(1 - row)},
                   {tool, tool});
            }
            const float top = 10 + 2 * tool + GAP;
            at(palette.get(), {0.5f, 0}, {0, top / 2 + 2}, {rowW + 16, top + 4});
            if (toolName) toolName->place({0, 0}, {10 + 110, top + 22}, {220, 26});
            if (status) status->place({0.5f, 0}, {0, top + 50}, {W - 20, 24});
            at(zoomOut.get(), {1, 0}, {-10 - 22 - 50, top + 26}, {44, 44});
            at(zoomIn.get(), {1, 0}, {-10 - 22, top + 26}, {44, 44});
            float bottom = top + 52;
            if (RectTransform* v = shownVerdict()) {
                v->place({0.5f, 0}, {0, bottom + 10 + v->sizeDelta.y / 2}, v->sizeDelta);
                bottom += v->sizeDelta.y + 16;
            }
            boardCanvas = {0, bottom, W, std::max(0.0f, barBottom - bottom)};
        } else {
            tool = std::min(48.0f, (H - band - 16 - GAP * static_cast<float>(perLine - 1)) /
                                       static_cast<float>(perLine));
            for (int k = 0; k < n; ++k) {
                const int col = k % 2, row = k / 2;
                at(&toolPlaces->child(static_cast<size_t>(k)), {0, 1},
                   {10 + tool / 2 + (tool + GAP) * static_cast<float>(col),
                    -band - 4 - tool / 2 - (tool + GAP) * static_cast<float>(row)},
                   {tool, tool});
            }
            const float colH =
                tool * static_cast<float>(perLine) + GAP * static_cast<float>(perLine - 1);
            at(palette.get(), {0, 1}, {10 + tool + GAP / 2, -band - 4 - colH / 2},
               {2 * tool + GAP + 16, colH + 28});
            const float left = 10 + 2 * tool + GAP + 14,
                        right =
                            10 + BTN + 14 + STEP * static_cast<float>(std::max(0, barColumns - 1));
            if (toolName) toolName->place({0, 0}, {left + 110, 22}, {220, 26});
            if (status) status->place({0.5f, 0}, {(left - right) / 2, 48}, {W - left - right, 24});
            at(zoomOut.get(), {1, 0}, {-right - 22 - 50, 24}, {44, 44});
            at(zoomIn.get(), {1, 0}, {-right - 22, 24}, {44, 44});
            float bottom = 60;
            if (RectTransform* v = shownVerdict()) {
                v->place({0.5f, 0}, {(left - right) / 2, bottom + 6 + v->sizeDelta.y / 2},
                         v->sizeDelta);
                bottom += v->sizeDelta.y + 12;
            }
            boardCanvas = {left, bottom, std::max(0.0f, W - left - right),
                           std::max(0.0f, H - band - 4 - bottom)};
        }
        // "My levels" under the bar where a phone has the room, else in the middle.
        if (RectTransform* l = levels.get()) {
            const float h = l->sizeDelta.y;
            const float y = portrait && barBottom >= h + 8 ? barBottom / 2 : H / 2;
            l->place({0.5f, 0}, {0, y}, l->sizeDelta);
        }
        area_ = {in.left + boardCanvas.x * s, in.bottom + boardCanvas.y * s, boardCanvas.w * s,
                 boardCanvas.h * s};
        if (loadPlate && loadViewport) {
            // Room for the whole list where the screen has it, no more.
            const float listH = loadList ? loadList->sizeDelta.y : 280;
            const float plateH = std::clamp(std::min(H - 120, 60 + 90 + listH), 300.0f, 620.0f);
            loadPlate->sizeDelta.y = plateH;
            loadViewport->sizeDelta.y = plateH - 60 - 90;
        }
    }

    RectTransform* shownVerdict() const {
        RectTransform* v = verdict.get();
        return v != nullptr && v->gameObject().activeSelf() ? v : nullptr;
    }

    bool editing_ = false;
    bool pinching_ = false;
    float pinchFrom_ = 0;
    Vec2 midFrom_;
    Rect area_;
};

// Plays the verdict's win once the scene has been laid again in the playing view. It lives in
// the persistent scene (the switch to playing reloads the scene) and feeds the replay before
// the scene's frame, a short pause between moves so that the player can follow them. It goes
// once the moves are played, or when the scene changes again (back to editing, the menus).
class SolutionPlayback final : public platform::Component {
public:
    static constexpr double PAUSE = 0.2;     // seconds a hero stands between two moves
    static constexpr int WAIT_FRAMES = 600;  // for the playing view to come
    std::string moves1, moves2;
    Ref<LevelEditor> origin;  // the editor that asked; gone once the scene is laid again

protected:
    void update() override {
        Engine& e = engine();
        if (origin) {
            // Still the editing scene, the reload asked (a failed save removes this at once).
            if (++waited_ > WAIT_FRAMES) finish();
            return;
        }
        if (!replay_) {
            if (++waited_ > 2 * WAIT_FRAMES) return finish();
            auto found = e.scene().findComponents<engine::GameRules>(true);
            engine::GameRules* r = found.empty() ? nullptr : found.front();
            if (r == nullptr || LevelEditor::lastEditState) return finish();
            if (!r->Started() || !r->enabled()) return;
            rules_ = r;
            replay_ = std::make_unique<engine::MoveReplay>(moves1, moves2, PAUSE);
        }
        if (!rules_) return finish();
        replay_->feed(e, e.clock().deltaTime());
        if (replay_->done()) finish();
    }

private:
    void finish() {
        replay_.reset();
        engine().destroy(gameObject());
    }
    int waited_ = 0;
    Ref<engine::GameRules> rules_;
    std::unique_ptr<engine::MoveReplay> replay_;
};

// The panels mounted in the editor's bar: the verdict (shown or hidden by its button) and
// "My levels" (a modal panel), and Escape, which closes the open panel first.
class EditorPanels final : public platform::Component {
public:
    Ref<LevelEditor> editor;
    Ref<EditorVerdictPanel> verdict;
    Ref<GameObject> levelsRoot;  // the backdrop holding the "My levels" panel
    Ref<PlayerLevelsPanel> levels;

    void showVerdict(bool on) {
        verdictWanted_ = on;
        platform::Preferences::setInt(VERDICT_SHOWN, on ? 1 : 0);
        platform::Preferences::flush();
        follow();
    }
    bool verdictShown() const { return verdict && verdict->gameObject().activeSelf(); }

    void openLevels() {
        LevelEditor* ed = editor.get();
        if (ed == nullptr || ed->focus != Focus::Editing || !levelsRoot) return;
        ed->focus = Focus::Managing;
        levelsRoot->setActive(true);
        if (levels) levels->gameObject().setActive(true);
        // The list is built after the save, so that it holds the level being edited as drawn.
        Ref<PlayerLevelsPanel> panel = levels;
        ed->SaveLevel(GameData::LastEditedLevel()).then([panel](bool) {
            if (panel) panel->reload();
        });
    }
    void closeLevels() {
        if (levelsRoot) levelsRoot->setActive(false);
        LevelEditor* ed = editor.get();
        if (ed == nullptr || ed->focus != Focus::Managing) return;
        ed->focus = Focus::Editing;
        if (reloadOnClose_) {
            // The file of the field is gone or was replaced: the editor opens what is now the
            // level being edited, and nothing of the old field is written.
            ed->dirty = false;
            engine().loadScene(engine().scene().name());
        }
    }

    // The player deleted, renamed or imported a level: the editor follows, so that nothing
    // points at a file that is gone.
    void deleted(const std::string& name) {
        refreshLists();
        if (name != GameData::LastEditedLevel()) return;
        const std::vector<std::string> left = content::PlayerLevels::list();
        GameData::setLastEditedLevel(left.empty() ? std::string() : left.front());
        reloadOnClose_ = true;
    }
    void renamed(const std::string& from, const std::string& to) {
        refreshLists();
        const std::string open = GameData::LastEditedLevel();
        if (from == open)
            GameData::setLastEditedLevel(to);
        else if (to == open)
            reloadOnClose_ = true;  // another level took the open one's name
    }
    void imported(const std::string& name) {
        refreshLists();
        if (name == GameData::LastEditedLevel()) reloadOnClose_ = true;
    }

    // Escape: closes the open panel (the topmost first); false when none was open.
    bool closeTopPanel() {
        LevelEditor* ed = editor.get();
        if (ed == nullptr || !ed->gameObject().activeInHierarchy()) return false;
        if (levelsRoot && levelsRoot->activeSelf()) {
            closeLevels();
            return true;
        }
        if (ed->saveUI && ed->saveUI->gameObject().activeSelf()) {
            ed->saveUI->Back();
            return true;
        }
        if (ed->loadUI && ed->loadUI->gameObject().activeSelf()) {
            ed->loadUI->onLoad.raise(std::string());
            return true;
        }
        if (ed->focus == Focus::Editing && verdictShown()) {
            showVerdict(false);
            return true;
        }
        return false;
    }

protected:
    void awake() override { verdictWanted_ = platform::Preferences::getInt(VERDICT_SHOWN, 0) == 1; }
    void update() override { follow(); }

private:
    // The verdict shows only while editing, and while the player wants it.
    void follow() {
        const LevelEditor* ed = editor.get();
        const bool on = verdictWanted_ && ed != nullptr && ed->focus != Focus::Playing;
        if (verdict && verdict->gameObject().activeSelf() != on)
            verdict->gameObject().setActive(on);
    }
    void refreshLists() {
        if (LevelEditor* ed = editor.get(); ed && ed->loadUI) ed->loadUI->ReloadLevels();
    }
    bool verdictWanted_ = false;
    bool reloadOnClose_ = false;
};

// "Play solution": the level is saved and laid again in the playing view (as the switch to
// playing does), and the moves are played there.
void playSolution(const Ref<LevelEditor>& edRef, const std::string& moves1,
                  const std::string& moves2) {
    LevelEditor* ed = edRef.get();
    if (ed == nullptr || ed->focus != Focus::Editing) return;
    Engine& e = ed->engine();
    GameObject& o = e.createObject("SolutionPlayback");
    e.keepAcrossScenes(o);
    auto& playback = o.addComponent<SolutionPlayback>();
    playback.moves1 = moves1;
    playback.moves2 = moves2;
    playback.origin = ed;
    if (ed->editState) ed->editState->setIsOn(false, false);
    Ref<GameObject> playbackRef(&o);
    ed->ChangeEditState(false).then([playbackRef] {
        // Not written, so not switched: the editor stays in editing and nothing is played.
        if (LevelEditor::lastEditState && playbackRef) playbackRef->engine().destroy(*playbackRef);
    });
}

}  // namespace

void registerEditorTemplates(Engine& engine) {
    // Every handle but a pad's: a small badge in the cell's corner showing the tool's icon.
    auto handle = [](GameObject& root) {
        auto& drag = root.addComponent<editor::LevelEditorDrag>();
        GameObject& ring = root.engine().createObject("ring", &root);
        auto& ringSprite = ring.addComponent<platform::SpriteRenderer>(
            Sprite{"ui/focus_ring.svg", {0.98f, 0.98f}}, style::ORDER_BUBBLE - 3);
        ringSprite.color = {1, 1, 1, 0.6f};
        // The badge: the tool's icon on a dark round plate in the cell's lower right corner.
        GameObject& badge = root.engine().createObject("badge", &root);
        badge.transform().localPosition = {0.25f, -0.25f, 0};
        auto& plate = badge.addComponent<platform::SpriteRenderer>(
            Sprite{"ui/joystick_inside.svg", {0.5f, 0.5f}}, style::ORDER_BUBBLE - 2);
        plate.color = {0.1f, 0.14f, 0.24f, 0.95f};
        GameObject& icon = root.engine().createObject("icon", &badge);
        auto& sprite = icon.addComponent<platform::SpriteRenderer>(
            Sprite{"ui/icon_move.svg", {0.34f, 0.34f}}, style::ORDER_BUBBLE - 1);
        drag.subtools.push_back(&badge);
        drag.spriteRenderer = &sprite;
        // The ring follows the icon's visibility (only in move and remove mode).
        drag.subtools.push_back(&ring);
        return &drag;
    };
    engine.registerTemplate("EditorHandle", [handle](GameObject& root) { handle(root); });
    engine.registerTemplate("EditorPadHandle", [handle](GameObject& root) {
        editor::LevelEditorDrag* drag = handle(root);
        Engine& e = root.engine();
        struct Sub {
            const char* name;
            const char* icon;
            float x;
        } subs[] = {{"add", "ui/icon_plus.svg", 0.28f}, {"remove", "ui/icon_minus.svg", -0.28f}};
        for (const Sub& s : subs) {
            GameObject& o = e.createObject(s.name, &root);
            o.transform().localPosition = {s.x, 0.28f, 0};
            auto& plate = o.addComponent<platform::SpriteRenderer>(
                Sprite{"ui/joystick_inside.svg", {0.4f, 0.4f}}, style::ORDER_BUBBLE - 1);
            plate.color = s.x > 0 ? style::PLATE_ACTIVE : style::PLATE_IDLE;
            GameObject& glyph = e.createObject("glyph", &o);
            glyph.addComponent<platform::SpriteRenderer>(Sprite{s.icon, {0.26f, 0.26f}},
                                                         style::ORDER_BUBBLE);
            if (s.x > 0)
                o.addComponent<editor::EditorToolMDAdd>().handle = drag;
            else
                o.addComponent<editor::EditorToolMDRemove>().handle = drag;
            drag->subtools.push_back(&o);
        }
    });
    engine.registerTemplate("EditorLoadEntry", [](GameObject& root) {
        root.addComponent<RectTransform>().place({0, 1}, {0, 0}, {260, 39});
        auto& look = root.addComponent<UIImage>();
        look.sprite = Sprite{"ui/button.svg"};
        look.color = kit::PANEL_SELECTED;
        look.raycastTarget = true;
        GameObject& textObject = root.engine().createObject("text", &root);
        textObject.addComponent<RectTransform>().stretch(8);
        auto& t = textObject.addComponent<UIText>();
        t.fontSize = 16;
        t.color = style::TEXT;
        t.align = platform::TextAlign::Left;
        t.wrap = false;
        root.addComponent<UIButton>();
    });
}

LevelEditor& buildLevelEditor(Engine& engine, const EditorSceneParts& parts) {
    // --- the interface ---------------------------------------------------------------------
    GameObject& ui = engine.createObject("EditorUI");
    auto& canvas = ui.addComponent<Canvas>();
    canvas.sortingOrder = 22;  // over the pads, under the in-level menu and the result screens
    canvas.fitSafeArea = true;
    ui.addComponent<editor::RemoveOnStartIfNotEditor>();

    // The controller: a world object, the parent of the drag handles and the guide lines.
    GameObject& root = engine.createObject("LevelEditor");
    auto& ed = root.addComponent<LevelEditor>();
    ed.tilemap = parts.tilemap;
    ed.gameRules = parts.rules;
    ed.mainCamera = platform::Camera::main(engine);

    // The bar.
    GameObject& bar = engine.createObject("Bar", &ui);
    bar.addComponent<RectTransform>().stretch();
    UIButton& stateButton = iconButton(bar, "EditState", 54, "ui/icon_play.svg", style::GOLD);
    auto& state = stateButton.gameObject().addComponent<editor::EditorToggle>();
    state.label = &caption(stateButton.gameObject(), T("leveleditor.play"));
    UIButton& saveButton = iconButton(bar, "Save", 54, "ui/icon_save.svg");
    caption(saveButton.gameObject(), T("leveleditor.save"));
    GameObject& dirtyDot =
        kit::widget(saveButton.gameObject(), "Unsaved", {1, 1}, {-8, -8}, {12, 12});
    auto& dot = dirtyDot.addComponent<UIImage>();
    dot.sprite = Sprite{"ui/joystick_inside.svg"};
    dot.color = style::GOLD;
    UIButton& openButton = iconButton(bar, "Open", 54, "ui/icon_open.svg");
    caption(openButton.gameObject(), T("leveleditor.load"));
    UIButton& autoButton = iconButton(bar, "Autosave", 54, "ui/icon_clock.svg", style::TEXT_DIM);
    caption(autoButton.gameObject(), T("leveleditor.autosave"));
    auto& autoToggle = autoButton.gameObject().addComponent<editor::EditorToggle>();
    GameObject& check = kit::widget(autoButton.gameObject(), "On", {1, 1}, {-9, -9}, {14, 14});
    auto& checkImg = check.addComponent<UIImage>();
    checkImg.sprite = Sprite{"ui/joystick_inside.svg"};
    checkImg.color = kit::ACCENT;
    autoToggle.checkmark = &checkImg;
    // Where the verdict on the level and the player's level manager are mounted: empty and
    // inactive until those panels come; the layout gives them a place as soon as they are active.
    GameObject& verdictMount = kit::widget(bar, VERDICT_MOUNT, {0, 1}, {0, 0}, {54, 54});
    GameObject& levelsMount = kit::widget(bar, MY_LEVELS_MOUNT, {0, 1}, {0, 0}, {54, 54});
    verdictMount.setActive(false);
    levelsMount.setActive(false);

    // The palette.
    GameObject& palette = kit::widget(ui, "Palette", {0.5f, 0}, {0, 0}, {100, 100});
    auto& paletteLook = palette.addComponent<UIImage>();
    paletteLook.sprite = Sprite{"ui/panel.svg"};
    paletteLook.raycastTarget = true;
    GameObject& slots = engine.createObject("ToolPlaces", &ui);
    slots.addComponent<RectTransform>().stretch();
    GameObject& toolsCanvas = engine.createObject("Tools", &ui);
    toolsCanvas.addComponent<RectTransform>().stretch();
    GameObject& marker = kit::widget(toolsCanvas, "SelectIndicator", {0.5f, 0}, {0, 0}, {56, 56});
    marker.addComponent<UIImage>().sprite = Sprite{"ui/focus_ring.svg"};
    for (const ToolSpec& spec : toolSpecs()) {
        kit::widget(slots, "slot", {0.5f, 0}, {0, 0}, {48, 48});
        UIButton& b = iconButton(toolsCanvas, spec.nameKey + 17 /* after "leveleditor.tool." */, 48,
                                 spec.icon, spec.tint);
        auto& t = b.gameObject().addComponent<EditorTool>();
        t.tool = spec.tool;
        t.tile = spec.tiles;
        t.editor = &ed;
        t.nameKey = spec.nameKey;
        t.icon = Sprite{spec.tool == LevelEditorTool::Remove ? "ui/icon_remove.svg"
                                                             : "ui/icon_move.svg"};
    }
    UIText& toolName = label(ui, "ToolName", {0, 0}, {0, 0}, {220, 26}, 16, style::TEXT, true);
    toolName.align = platform::TextAlign::Left;
    UIText& status = label(ui, "Status", {0.5f, 0}, {0, 0}, {300, 24}, 14, style::PARADOX);
    UIButton& zoomOut = iconButton(ui, "ZoomOut", 44, "ui/icon_minus.svg");
    UIButton& zoomIn = iconButton(ui, "ZoomIn", 44, "ui/icon_plus.svg");

    // The verdict: whether the level drawn can be won, over the bottom of the square while
    // its bar button has it shown (under the modal panels).
    auto& panels = ui.addComponent<EditorPanels>();
    panels.editor = &ed;
    Ref<EditorPanels> panelsRef(&panels);
    Ref<LevelEditor> edRef(&ed);
    static const level::Palette noPalette;
    EditorVerdictPanel& verdict = mountVerdictPanel(
        ui, parts.palette ? *parts.palette : noPalette,
        [edRef]() -> std::optional<level::LevelData> {
            return edRef ? edRef->CurrentLevel() : std::nullopt;
        },
        [edRef](const std::string& moves1, const std::string& moves2) {
            playSolution(edRef, moves1, moves2);
        },
        {}, parts.verdictMode);
    verdict.gameObject().setActive(false);
    panels.verdict = &verdict;
    Ref<EditorVerdictPanel> verdictRef(&verdict);
    ed.onLevelChange.add([verdictRef] {
        if (verdictRef) verdictRef->levelChanged();
    });
    dressAsButton(verdictMount, 54, "ui/icon_turns.svg").onClick.push_back([panelsRef] {
        if (panelsRef) panelsRef->showVerdict(!panelsRef->verdictShown());
    });
    caption(verdictMount, T("leveleditor.verdict.title"));

    // The save panel.
    GameObject* plate = nullptr;
    GameObject& savePanel = modal(ui, "SavePanel", {340, 270}, &plate);
    label(*plate, "title", {0.5f, 1}, {0, -34}, {300, 30}, 20, style::TEXT, true).text =
        T("leveleditor.saveTitle");
    label(*plate, "nameLabel", {0.5f, 1}, {0, -70}, {300, 20}, 14, style::TEXT_DIM).text =
        T("leveleditor.levelName");
    GameObject& fieldObject = kit::widget(*plate, "LevelName", {0.5f, 1}, {0, -106}, {300, 44});
    auto& fieldLook = fieldObject.addComponent<UIImage>();
    fieldLook.sprite = Sprite{"ui/button.svg"};
    fieldLook.color = {0.04f, 0.06f, 0.1f, 1};
    fieldLook.raycastTarget = true;
    fieldObject.addComponent<UIButton>();
    UIText& fieldText =
        label(fieldObject, "text", {0.5f, 0.5f}, {0, 1}, {280, 36}, 18, style::TEXT);
    fieldText.align = platform::TextAlign::Left;
    fieldText.wrap = false;
    auto& field = fieldObject.addComponent<editor::TextField>();
    field.label = &fieldText;
    field.placeholder = "level.json";
    field.prompt = T("leveleditor.levelName");
    UIText& feedback = label(*plate, "Feedback", {0.5f, 1}, {0, -160}, {300, 48}, 14, style::GOLD);
    UIButton& back = textButton(*plate, "Back", {0.5f, 0}, {-78, 38}, {140, 48},
                                T("leveleditor.back"), kit::PANEL_SELECTED, style::TEXT);
    UIButton& validate = textButton(*plate, "Validate", {0.5f, 0}, {78, 38}, {140, 48},
                                    T("leveleditor.save"), style::BUTTON, style::BUTTON_TEXT);
    auto& saveUI = savePanel.addComponent<editor::LevelEditorSaveUI>();
    saveUI.validateSave = &validate;
    saveUI.backBtn = &back;
    saveUI.levelNameInput = &field;
    saveUI.feedback = &feedback;

    // The load panel.
    GameObject& loadPanel = modal(ui, "LoadPanel", {380, 420}, &plate);
    label(*plate, "title", {0.5f, 1}, {0, -42}, {340, 30}, 20, style::TEXT, true).text =
        T("leveleditor.loadTitle");
    GameObject& viewport = kit::widget(*plate, "Viewport", {0.5f, 1}, {0, -66}, {360, 280});
    viewport.getComponent<RectTransform>()->pivot = {0.5f, 1};
    GameObject& scrollBar = kit::widget(viewport, "ScrollBar", {1, 1}, {-4, 0}, {4, 40});
    scrollBar.getComponent<RectTransform>()->pivot = {1, 1};
    scrollBar.addComponent<UIImage>().color = kit::ACCENT.withAlpha(0.7f);
    GameObject& list = engine.createObject("List", &viewport);
    auto& listRect = list.addComponent<RectTransform>();
    listRect.anchorMin = listRect.anchorMax = {0, 1};
    listRect.pivot = {0, 1};
    listRect.sizeDelta = {360, 50};
    UIText& emptyNote =
        label(*plate, "Empty", {0.5f, 0.5f}, {0, 20}, {320, 60}, 16, style::TEXT_DIM);
    emptyNote.text = T("leveleditor.noLevels");
    UIButton& loadBack = textButton(*plate, "Back", {0.5f, 0}, {0, 38}, {160, 48},
                                    T("leveleditor.back"), kit::PANEL_SELECTED, style::TEXT);
    auto& loadUI = loadPanel.addComponent<editor::LevelEditorLoadUI>();
    loadUI.list = &list;
    loadUI.viewport = &viewport;
    loadUI.backBtn = &loadBack;
    loadUI.emptyNote = &emptyNote;
    loadUI.scrollBar = scrollBar.getComponent<RectTransform>();

    // The square the editor paints in: a faint grid over the field, its edge in the accent.
    GameObject& area = engine.createObject("EditArea", &root);
    const float A = LevelEditor::AREA;
    for (int i = -6; i <= 6; ++i) {
        const bool edge = i == -6 || i == 6;
        const Color c = edge ? kit::ACCENT.withAlpha(0.35f) : Color{0.6f, 0.75f, 1, 0.07f};
        for (int axis = 0; axis < 2; ++axis) {
            GameObject& o = engine.createObject("line", &area);
            auto& lr = o.addComponent<platform::LineRenderer>();
            const float v = static_cast<float>(i);
            lr.positions = axis == 0 ? std::vector<platform::Vec3>{{v, -A, 0}, {v, A, 0}}
                                     : std::vector<platform::Vec3>{{-A, v, 0}, {A, v, 0}};
            lr.width = edge ? 0.05f : 0.03f;
            lr.startColor = lr.endColor = c;
            lr.sortingOrder = style::ORDER_TILES + 1;
        }
    }

    // --- the controller's settings ---------------------------------------------------------
    ed.selectInidicator = &marker;
    ed.toolPlaces = &slots;
    ed.toolsRoot = &toolsCanvas;
    ed.interfaceRoot = &ui;
    ed.load = &openButton;
    ed.save = &saveButton;
    ed.editState = &state;
    ed.autosave = &autoToggle;
    ed.saveUI = &saveUI;
    ed.loadUI = &loadUI;
    ed.dirtyIndicator = &dirtyDot;
    ed.toolName = &toolName;
    ed.status = &status;
    for (GameObject* o : parts.playOnly) ed.visibleInPlayMode.push_back(o);
    for (GameObject* o : {&saveButton.gameObject(), &openButton.gameObject(),
                          &autoButton.gameObject(), &palette, &toolsCanvas, &toolName.gameObject(),
                          &status.gameObject(), &zoomIn.gameObject(), &zoomOut.gameObject(), &area})
        ed.visibleInEditMode.push_back(o);

    // "My levels": a modal panel over a dim backdrop, on a canvas of its own over everything
    // of the editor and the in-level menu's band (under the result screens).
    GameObject& levelsUi = engine.createObject("EditorLevelsUI");
    auto& levelsCanvas = levelsUi.addComponent<Canvas>();
    levelsCanvas.sortingOrder = 26;
    levelsCanvas.fitSafeArea = true;
    levelsUi.addComponent<editor::RemoveOnStartIfNotEditor>();
    GameObject& levelsRoot = engine.createObject("MyLevels", &levelsUi);
    levelsRoot.addComponent<RectTransform>().stretch();
    auto& levelsDim = levelsRoot.addComponent<UIImage>();
    levelsDim.color = style::PANEL_DIM.withAlpha(0.85f);  // the panel's plate lets it through
    levelsDim.raycastTarget = true;
    PlayerLevelsPanel& levels = mountPlayerLevelsPanel(levelsRoot, parts.palette);
    levels.onDeleted = [panelsRef](const std::string& name) {
        if (panelsRef) panelsRef->deleted(name);
    };
    levels.onRenamed = [panelsRef](const std::string& from, const std::string& to) {
        if (panelsRef) panelsRef->renamed(from, to);
    };
    levels.onImported = [panelsRef](const std::string& name) {
        if (panelsRef) panelsRef->imported(name);
    };
    levels.onClose = [panelsRef] {
        if (panelsRef) panelsRef->closeLevels();
    };
    levelsRoot.setActive(false);
    panels.levelsRoot = &levelsRoot;
    panels.levels = &levels;
    dressAsButton(levelsMount, 54, "ui/icon_star.svg").onClick.push_back([panelsRef] {
        if (panelsRef) panelsRef->openLevels();
    });
    caption(levelsMount, T("leveleditor.levels.title"));
    ed.visibleInEditMode.push_back(&verdictMount);
    ed.visibleInEditMode.push_back(&levelsMount);
    // Escape closes the open panel before the in-level menu hears it.
    if (parts.menu != nullptr)
        parts.menu->takeMenuKey = [panelsRef] { return panelsRef && panelsRef->closeTopPanel(); };

    auto& screen = ui.addComponent<EditorScreen>();
    screen.verdict = verdict.gameObject().getComponent<RectTransform>();
    screen.levels = levels.gameObject().getComponent<RectTransform>();
    screen.editor = &ed;
    screen.fitting = parts.fitting;
    for (Canvas* c : parts.canvases) screen.canvases.push_back(c);
    screen.canvases.push_back(&canvas);
    screen.canvases.push_back(&levelsCanvas);
    screen.canvas = &canvas;
    screen.bar = &bar;
    screen.toolPlaces = &slots;
    screen.palette = &palette;
    screen.zoomIn = &zoomIn.gameObject();
    screen.zoomOut = &zoomOut.gameObject();
    screen.toolName = toolName.gameObject().getComponent<RectTransform>();
    screen.status = status.gameObject().getComponent<RectTransform>();
    screen.loadPlate = plate->getComponent<RectTransform>();
    screen.loadViewport = viewport.getComponent<RectTransform>();
    screen.loadList = &listRect;
    Ref<EditorScreen> screenRef(&screen);
    Ref<UIImage> stateIcon =
        stateButton.gameObject().findDescendant("icon")->getComponent<UIImage>();
    ed.onViewChange = [screenRef, stateIcon](bool editing) {
        if (screenRef) screenRef->setEditing(editing);
        if (UIImage* i = stateIcon.get())
            i->sprite.path = editing ? "ui/icon_play.svg" : "ui/icon_edit.svg";
    };
    ed.zoomBy = [screenRef](float f) {
        if (screenRef) screenRef->zoomBy(f);
    };
    zoomIn.onClick.push_back([screenRef] {
        if (screenRef) screenRef->zoomBy(1.25f);
    });
    zoomOut.onClick.push_back([screenRef] {
        if (screenRef) screenRef->zoomBy(0.8f);
    });
    return ed;
}

}  // namespace zelvane::scenes
