// The play scene "Game": the grid and its map, the heroes, the turn engine, the on-screen
// pads, the interface and the screen fade.
#include "scenes/game_scene.h"

#include <fmt/format.h>

#include "engine/final_level_mode.h"
#include "engine/game_rules.h"
#include "engine/level/asset_provider.h"
#include "engine/move.h"
#include "platform/engine.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/material.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/tilemap.h"
#include "platform/render/ui_button.h"
#include "presentation/camera_size_from_ratio.h"
#include "presentation/driver_best_score.h"
#include "presentation/driver_clock.h"
#include "presentation/driver_lock.h"
#include "presentation/driver_moment.h"
#include "presentation/joystick_updater.h"
#include "presentation/screen_layout.h"
#include "progress/game_data.h"
#include "progress/level_text_update_workflow.h"
#include "progress/store_problem_notice.h"
#include "scenes/decorations.h"
#include "scenes/editor_scene.h"
#include "scenes/level_menu.h"
#include "scenes/level_objects.h"
#include "scenes/panels.h"
#include "scenes/screen_kit.h"
#include "scenes/sound_kit.h"
#include "scenes/story_texts.h"
#include "scenes/style.h"
#include "scenes/walkers.h"

namespace zelvane::scenes {

using namespace platform;

namespace {

// Shows the chapter and number of a level given as a file on the command line (the levels of
// the content index are titled by LevelTextUpdateWorkflow).
class LevelTitle final : public Component {
public:
    Ref<engine::GameRules> rules;
    Ref<UIText> text;

protected:
    void update() override {
        if (progress::GameData::currentLevel >= 0) return;
        if (!rules || !text || !rules->levelData || !text->text.empty()) return;
        const auto& l = *rules->levelData;
        text->text =
            l.chapter.empty() ? std::string("Zelvane") : fmt::format("{} · {}", l.chapter, l.level);
    }
};

// The undo button: at the bottom, in a corner of the pads' band that neither a pad nor the
// board reaches (beside a lone pad in portrait, above a side pad in landscape); hidden where
// no corner is free (two pads below a narrow board); dimmed while there is no turn to take
// back. Placed every frame from the play screen's layout.
class UndoButtonPlacer final : public Component {
public:
    // Canvas units: the touch target, 44 CSS pixels on a phone of pixel ratio 3 at interface
    // scale 2 (the ring drawn is 40).
    static constexpr float SIZE = 66;
    Ref<engine::GameRules> rules;
    Ref<UIButton> button;
    Ref<UIImage> icon;
    Ref<Canvas> canvas;
    Ref<presentation::CameraSizeFromRatio> fitting;

protected:
    void update() override {
        UIButton* b = button.get();
        engine::GameRules* r = rules.get();
        if (b == nullptr || r == nullptr || !fitting || !canvas) return;
        const bool playing = r->Started() && !r->IsWon();
        const std::optional<Rect> at = playing ? spot() : std::nullopt;
        b->gameObject().setActive(at.has_value());
        if (!at) return;
        const float s = canvas->scaleFactor > 0 ? canvas->scaleFactor : 1;
        if (auto* rt = b->gameObject().getComponent<RectTransform>())
            rt->place({0, 0}, {(at->x + at->w / 2) / s, (at->y + at->h / 2) / s}, {SIZE, SIZE});
        b->interactable = r->CanUndo();
        if (auto* i = icon.get()) i->color = style::TEXT.withAlpha(b->interactable ? 0.95f : 0.35f);
    }

private:
    std::optional<Rect> spot() const {
        const presentation::ScreenLayout& l = fitting->layout();
        const float W = static_cast<float>(engine().screenWidth()),
                    H = static_cast<float>(engine().screenHeight());
        const float s = canvas->scaleFactor > 0 ? canvas->scaleFactor : 1;
        const float side = SIZE * s, gap = presentation::PAD_GAP * s;
        auto overlaps = [](const Rect& a, const Rect& b) {
            return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
        };
        // The corners of the safe area, not of the window: a notch hides no button.
        const platform::Insets& in = engine().safeArea();
        const float padTop = l.pads > 0 ? l.padRects[0].y + l.padRects[0].h : in.bottom;
        const float R = W - in.right - gap - side, L = in.left + gap;
        const Rect candidates[] = {{R, in.bottom + gap, side, side},
                                   {L, in.bottom + gap, side, side},
                                   {R, padTop + gap, side, side},
                                   {L, padTop + gap, side, side}};
        for (const Rect& c : candidates) {
            if (c.y + c.h > H - in.top - presentation::TITLE_BAND * s) continue;
            if (overlaps(c, l.boardRect)) continue;
            bool clear = true;
            for (int p = 0; p < l.pads; ++p)
                clear = clear && !overlaps(c, l.padRects[static_cast<size_t>(p)]);
            if (clear) return c;
        }
        return std::nullopt;
    }
};

// Places the top band's widgets for the canvas' width (presentation::titleBandFor): the turn
// clock's row under the title on a narrow canvas, else in the band's left part with the title
// kept clear of it; the store notice just under the band.
class TitleBandLayout final : public Component {
public:
    Ref<RectTransform> title, clock, notice;
    Ref<DriverMenu> menu;  // its line rests under the title

    void arrange() {
        const Engine& e = engine();
        const int w = e.screenWidth(), h = e.screenHeight();
        const float scale = presentation::CameraSizeFromRatio::interfaceScale(std::min(w, h));
        // The band lies in the safe area, whose sides are kept alike as the play layout
        // keeps them (presentation::layoutScreen); the HUD's shades still cover the window.
        const platform::Insets& in = e.safeArea();
        const float side = std::max(in.left, in.right) / scale, top = in.top / scale;
        const float width = static_cast<float>(w) / scale - 2 * side;
        const auto band =
            presentation::titleBandFor(width, (static_cast<float>(h) - in.top - in.bottom) / scale);
        constexpr float EDGE = 12;
        // The in-level menu's round buttons take the band's corners: the menu on the left,
        // the quick retry on the right (66 units each, 5 from the edge).
        constexpr float CORNER_BUTTON = 5 + 66;
        constexpr float TITLE_MIN = 240;  // room the title keeps centred on the window
        const Vec2 size{presentation::CLOCK_GROUP_WIDTH, presentation::CLOCK_ROW};
        const float rowY = -(presentation::TITLE_BAND - 4 + size.y / 2) - top;
        if (auto* c = clock.get()) {
            if (band.clockBelowTitle)
                c->place({0.5f, 1}, {0, rowY}, size);
            else
                c->place({0, 1}, {side + CORNER_BUTTON + EDGE + size.x / 2, -44 - top}, size);
        }
        if (auto* t = title.get()) {
            // Beside the clock the title keeps clear of it: centred on the window when both
            // sides leave it room, else in the room right of the clock.
            // A hidden clock (the level editor's editing view) leaves the title centred.
            const bool besideClock =
                !band.clockBelowTitle && clock && clock->gameObject().activeInHierarchy();
            const float left =
                !besideClock ? CORNER_BUTTON + 4 : CORNER_BUTTON + EDGE + size.x + EDGE;
            const float right = !besideClock                   ? CORNER_BUTTON + 4
                                : width - 2 * left < TITLE_MIN ? CORNER_BUTTON + 8
                                                               : left;
            t->anchoredPosition.x = (left - right) / 2;
            t->anchoredPosition.y = -18 - top;
            t->sizeDelta.x = -(left + right) - 2 * side;
            // Under the title's 52 units, above the clock's row when it is below; the menu's
            // canvas lies inside the safe area (its top and its own middle).
            if (DriverMenu* m = menu.get())
                m->setClosedTarget(
                    {t->anchoredPosition.x - (in.left - in.right) / (2 * scale), -71});
        }
        if (auto* n = notice.get()) n->anchoredPosition.y = -(band.height - 4) - top;
    }

protected:
    void awake() override { arrange(); }
    void lateUpdate() override { arrange(); }
};

UIImage& image(Engine& e, GameObject& parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size,
               const char* sprite = nullptr) {
    GameObject& o = e.createObject(name, &parent);
    o.addComponent<RectTransform>().place(anchor, pos, size);
    auto& img = o.addComponent<UIImage>();
    if (sprite != nullptr) img.sprite = Sprite{sprite, size};
    return img;
}

presentation::JoystickUpdater& buildPad(Engine& e, GameObject& canvas, int player) {
    GameObject& root = e.createObject(player == 0 ? "Pad" : "Pad2", &canvas);
    // Anchored at the bottom centre; CameraSizeFromRatio gives it its place and scale.
    root.addComponent<RectTransform>().place({0.5f, 0}, {0, 0}, {200, 200});
    auto& pad = root.addComponent<presentation::JoystickUpdater>();
    pad.playerId = player;
    pad.virtualJoystick = &root;
    pad.joystickIddleSprite = Sprite{"ui/joystick_arrow.svg", {52, 52}};
    pad.joystickActiveSprite = Sprite{"ui/joystick_arrow_active.svg", {52, 52}};
    pad.insideIddleSprite = Sprite{"ui/joystick_inside.svg", {70, 70}};
    pad.insideActiveSprite = Sprite{"ui/joystick_inside_active.svg", {70, 70}};
    pad.normalColor = style::PAD_ONE;
    pad.normal2Color = style::PAD_TWO;
    struct Arrow {
        const char* name;
        Vec2 at;
        float angle;
        Ref<UIImage>* slot;
    } arrows[] = {{"top", {0, 66}, 0, &pad.topVisual},
                  {"right", {66, 0}, -90, &pad.rightVisual},
                  {"bottom", {0, -66}, 180, &pad.bottomVisual},
                  {"left", {-66, 0}, 90, &pad.leftVisual}};
    for (const Arrow& a : arrows) {
        UIImage& img =
            image(e, root, a.name, {0.5f, 0.5f}, a.at, {52, 52}, "ui/joystick_arrow.svg");
        img.gameObject().transform().localEulerAngles.z = a.angle;
        *a.slot = &img;
    }
    pad.insideVisual =
        &image(e, root, "inside", {0.5f, 0.5f}, {0, 0}, {70, 70}, "ui/joystick_inside.svg");
    return pad;
}

// The turn clock (hand, elapsed sector, gears) and the turn figures beside it, in a row
// CLOCK_GROUP_WIDTH x CLOCK_ROW that TitleBandLayout places.
RectTransform& buildTurnClock(Engine& e, GameObject& hud, engine::GameRules& rules) {
    GameObject& root = e.createObject("TurnClock", &hud);
    auto& rect = root.addComponent<RectTransform>();
    rect.place({0.5f, 1}, {0, -100}, {presentation::CLOCK_GROUP_WIDTH, presentation::CLOCK_ROW});
    const float left = -presentation::CLOCK_GROUP_WIDTH / 2;
    constexpr float FACE = 48;

    GameObject& clockObject = e.createObject("Clock", &root);
    clockObject.addComponent<RectTransform>().place({0.5f, 0.5f}, {left + FACE / 2, 0},
                                                    {FACE, FACE});
    // Gears peeking out around the face, drawn behind it.
    const struct {
        const char* name;
        Vec2 at;
        float size;
    } gearPlaces[] = {
        {"Gear1", {-15, 12}, 30}, {"Gear2", {17, -14}, 22}, {"Gear3", {-17, -16}, 18}};
    std::array<UIImage*, 3> gears{};
    for (size_t g = 0; g < 3; ++g) {
        const auto& p = gearPlaces[g];
        gears[g] =
            &image(e, clockObject, p.name, {0.5f, 0.5f}, p.at, {p.size, p.size}, "ui/gear.svg");
        gears[g]->color = {0.62f, 0.7f, 0.86f, 0.85f};
    }
    image(e, clockObject, "Face", {0.5f, 0.5f}, {0, 0}, {FACE, FACE}, "ui/clock_face.svg");
    UIImage& sector = image(e, clockObject, "TimePassed", {0.5f, 0.5f}, {0, 0}, {FACE, FACE},
                            "ui/clock_fill.svg");
    sector.fillMethod = FillMethod::Radial360;
    sector.fillAmount = 0;
    UIImage& hand =
        image(e, clockObject, "Ticker", {0.5f, 0.5f}, {0, 0}, {FACE, FACE}, "ui/clock_hand.svg");
    auto& clock = clockObject.addComponent<presentation::DriverClock>();
    clock.Ticker = &hand.gameObject();
    clock.TimePassed = &sector;
    // The sweep back at a loop's end takes 0.9 s, about two turns.
    clock.rewindAnimationDurationInSeconds = 1;
    auto& gearDriver = clockObject.addComponent<presentation::DriverGears>();
    gearDriver.ClockDriver = &clock;
    gearDriver.Gear1 = &gears[0]->gameObject();
    gearDriver.Gear2 = &gears[1]->gameObject();
    gearDriver.Gear3 = &gears[2]->gameObject();
    // gearDriver.menuMask: the in-level menu's mask, wired once the menu is built (below); the
    // menu drives it as it opens and closes, and without it the gears follow the clock.

    // The figures: a short label over a number each.
    auto& figures = root.addComponent<presentation::DriverBestScore>();
    const struct {
        const char* name;
        float width;
        Ref<UIText>* label;
        Ref<UIText>* value;
    } blocks[] = {{"Turn", 60, &figures.turnLabel, &figures.turnValue},
                  {"EchoIn", 82, &figures.echoLabel, &figures.echoValue},
                  {"Par", 70, &figures.parLabel, &figures.parValue}};
    float x = left + FACE + 10;
    for (const auto& b : blocks) {
        GameObject& block = e.createObject(b.name, &root);
        block.addComponent<RectTransform>().place({0.5f, 0.5f}, {x + b.width / 2, 0},
                                                  {b.width, presentation::CLOCK_ROW});
        x += b.width;
        GameObject& labelObject = e.createObject("label", &block);
        labelObject.addComponent<RectTransform>().place({0.5f, 1}, {0, -10}, {b.width, 16});
        auto& label = labelObject.addComponent<UIText>();
        label.fontSize = 12;
        label.color = style::TEXT_DIM;
        label.wrap = false;
        *b.label = &label;
        GameObject& valueObject = e.createObject("value", &block);
        valueObject.addComponent<RectTransform>().place({0.5f, 0}, {0, 16}, {b.width, 28});
        auto& value = valueObject.addComponent<UIText>();
        value.fontSize = 22;
        value.bold = true;
        value.color = style::TEXT;
        value.wrap = false;
        *b.value = &value;
    }
    figures.textColor = style::TEXT;
    figures.warningColor = style::GOLD;
    figures.beatenColor = style::PLATE_ACTIVE;
    figures.unbeatenColor = style::PLATE_IDLE;
    figures.state =
        [r = Ref<engine::GameRules>(&rules)]() -> std::optional<presentation::TurnState> {
        const engine::GameRules* g = r.get();
        if (g == nullptr || !g->Started()) return std::nullopt;
        presentation::TurnState s;
        s.turnCount = g->TurnCount();
        s.turnBeforeLoop = g->turnBeforeLoop;
        s.won = g->IsWon();
        s.bestScore = g->levelData ? g->levelData->bestScore : 0;
        return s;
    };
    return rect;
}

engine::Move& buildHero(Engine& e, int player) {
    GameObject& hero = e.createObject(player == 0 ? "Hero" : "Hero2");
    GameObject& body = e.createObject(player == 0 ? "Character" : "Character2", &hero);
    body.setTag("Player");
    buildWalkerBody(body, player == 0 ? "hero" : "hero2", true);
    auto& move = hero.addComponent<engine::Move>();
    move.playerId = player;
    move.character = &body;
    return move;
}

}  // namespace

void buildGameScene(Engine& engine, const SceneSettings& settings) {
    // --- interface ----------------------------------------------------------------------
    GameObject& hud = engine.createObject("HUD");
    Canvas& hudCanvas = hud.addComponent<Canvas>();
    hudCanvas.sortingOrder = 10;
    GameObject& vignette = engine.createObject("Vignette", &hud);
    vignette.addComponent<RectTransform>().stretch();
    auto& shade = vignette.addComponent<UIImage>();
    shade.sprite = Sprite{"ui/vignette.svg"};
    shade.color = {1, 1, 1, 0.85f};
    GameObject& pauseObject = engine.createObject("Pause", &hud);
    pauseObject.addComponent<RectTransform>().stretch();
    auto& pause = pauseObject.addComponent<UIImage>();
    pause.sprite = Sprite{"ui/vignette.svg"};
    pause.color = style::PAUSE_TINT;
    GameObject& titleObject = engine.createObject("Title", &hud);
    auto& titleRect = titleObject.addComponent<RectTransform>();
    titleRect.anchorMin = {0, 1};
    titleRect.anchorMax = {1, 1};
    titleRect.pivot = {0.5f, 1};
    titleRect.anchoredPosition = {0, -18};
    // Clear of the menu button on the left and the retry button on the right.
    titleRect.sizeDelta = {-144, 52};
    auto& title = titleObject.addComponent<UIText>();
    title.fontSize = 20;
    title.bold = true;
    title.color = style::TEXT;
    // Under the title: told when the progress could not be read or saved.
    GameObject& noticeObject = engine.createObject("StoreProblem", &hud);
    auto& noticeRect = noticeObject.addComponent<RectTransform>();
    noticeRect.anchorMin = {0, 1};
    noticeRect.anchorMax = {1, 1};
    noticeRect.pivot = {0.5f, 1};
    noticeRect.anchoredPosition = {0, -72};
    noticeRect.sizeDelta = {-40, 24};
    auto& notice = noticeObject.addComponent<UIText>();
    notice.fontSize = 15;
    notice.color = style::PLATE_IDLE;
    noticeObject.addComponent<progress::StoreProblemNotice>().text = &notice;
    // The sound's button is in the in-level menu's panel (M works everywhere).

    GameObject& controls = engine.createObject("Controls");
    Canvas& controlsCanvas = controls.addComponent<Canvas>();
    controlsCanvas.sortingOrder = 20;
    auto& pad1 = buildPad(engine, controls, 0);
    auto& pad2 = buildPad(engine, controls, 1);

    // The in-level menu's band and panel: over the pads (its panel may reach down to them),
    // under the result screens.
    GameObject& menuRoot = engine.createObject("Menu");
    Canvas& menuCanvas = menuRoot.addComponent<Canvas>();
    menuCanvas.sortingOrder = 25;
    // Its band buttons and panel keep clear of a notch.
    menuCanvas.fitSafeArea = true;

    GameObject& panels = engine.createObject("Panels");
    Canvas& panelsCanvas = panels.addComponent<Canvas>();
    panelsCanvas.sortingOrder = 30;
    const ResultScreens results = buildResultScreens(panels);

    // --- camera and the screen fade -----------------------------------------------------
    GameObject& cameraObject = engine.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    // x and y follow the level: the fitting centres its cells in the room the pads leave.
    cameraObject.transform().localPosition = {0, 1.1f, -10};
    cameraObject.addComponent<Camera>().backgroundColor = style::BACKGROUND;
    auto& fitting = cameraObject.addComponent<presentation::CameraSizeFromRatio>();
    fitting.canvasScalers = {&hudCanvas, &controlsCanvas, &menuCanvas, &panelsCanvas};
    fitting.pads = {&pad1, &pad2};
    fitting.screen = settings.screen;
    pad1.fitting = &fitting;
    pad2.fitting = &fitting;
    // The capture tool, and its notice over the title band (outside what it records).
    auto& moment = cameraObject.addComponent<presentation::DriverMoment>();
    moment.recorder = settings.moments;
    moment.fitting = &fitting;
    {
        GameObject& root = kit::widget(hud, "CaptureNotice", {0.5f, 1}, {0, -40}, {300, 64});
        auto& plate = root.addComponent<UIImage>();
        plate.color = {0.03f, 0.04f, 0.08f, 0.97f};  // over the band's texts, which it hides
        kit::rect(engine, root, "Line", {0.5f, 0}, {0, 1}, {300, 2}, kit::ACCENT);
        UIText& text =
            kit::text(engine, root, "text", {0.5f, 0.5f}, {0, 0}, {290, 58}, 14, style::TEXT);
        moment.notice = &text;
        moment.noticeRoot = &root;
    }
    GameObject& fade = engine.createObject("TransitionFG", &cameraObject);
    fade.transform().localPosition = {0, 0, 10};
    // Larger than any screen shape the camera shows (about 34 x 14 cells at 21:9).
    fade.addComponent<SpriteRenderer>(Sprite{"ui/fade.svg", {60, 60}}, style::ORDER_FADE);

    // --- the level ----------------------------------------------------------------------
    GameObject& assets = engine.createObject("AssetProvider");
    auto& provider = assets.addComponent<level::AssetProvider>();
    provider.settings.palette = settings.palette.kinds;
    provider.settings.edgeShadow = settings.palette.edgeShadow;
    assignLevelObjectTemplates(provider.settings);
    for (int mood = 0; mood < 2; ++mood) {
        provider.settings.docSprites.push_back(Sprite{fmt::format("portraits/doc_{}.svg", mood)});
        provider.settings.echoSprites.push_back(Sprite{fmt::format("portraits/echo_{}.svg", mood)});
        provider.settings.doc2Sprites.push_back(Sprite{fmt::format("portraits/doc2_{}.svg", mood)});
    }

    GameObject& grid = engine.createObject("Grid");
    GameObject& map = engine.createObject("map", &grid);
    auto& tilemap = map.addComponent<Tilemap>();
    tilemap.sortingOrder = style::ORDER_TILES;
    tilemap.edgeShadow = settings.palette.edgeShadow;
    fitting.board = &tilemap;
    GameObject& decorations = engine.createObject("Decorations");
    decorations.addComponent<DecorationMotions>().tilemap = &tilemap;

    GameObject& lockObject = engine.createObject("ExitLock");
    auto& lock = lockObject.addComponent<presentation::DriverLock>();
    GameObject& lockIcon = engine.createObject("lock", &lockObject);
    lockIcon.transform().localPosition = {0, 0.62f, 0};
    lock.lockImage = &lockIcon.addComponent<SpriteRenderer>(
        Sprite{"objects/lock.svg", {0.42f, 0.42f}}, style::ORDER_EFFECT);
    GameObject& pips = engine.createObject("pips", &lockObject);
    pips.transform().localPosition = {0, 0.34f, 0};
    lock.countImage = &pips.addComponent<SpriteRenderer>(
        Sprite{"objects/lock_pip.svg", {0, 0.16f}, {0.5f, 0.5f}}, style::ORDER_EFFECT);
    lock.remaining = 0;

    // --- heroes and the turn engine -----------------------------------------------------
    std::array<engine::Move*, 2> moves{&buildHero(engine, 0), &buildHero(engine, 1)};
    GameObject& clones = engine.createObject("Clones");
    GameObject& clones2 = engine.createObject("Clones2");

    GameObject& rulesObject = engine.createObject("GameRules");
    auto& rules = rulesObject.addComponent<engine::GameRules>();
    rules.tilemap = &tilemap;
    // The teleporter pads' material: its time runs three times as fast as the map's.
    rules.animatedTP = std::make_shared<platform::Material>();
    rules.mapObjects = &map;
    rules.levelClear = results.levelClear;
    rules.gotoNextLevel = results.next;
    rules.paradox = results.paradox;
    connectResultScreens(results, rules);
    rules.transitionFG = &fade;
    rules.pause = &pause;
    rules.driverLock = &lock;
    rules.clones = {&clones, &clones2};
    rules.dialogs = &engine.createObject("Dialogs");
    rules.docTalkColor = style::DOC_TALK;
    rules.doc2TalkColor = style::DOC2_TALK;
    rules.echoTalkColor = style::ECHO_TALK;
    rules.joystickUpdater = {&pad1, &pad2};
    rules.commandLineLevel = settings.commandLineLevel;
    auto& finalLevel = rulesObject.addComponent<engine::FinalLevelMode>();
    finalLevel.tilemap = &tilemap;
    finalLevel.pause = &pause;
    finalLevel.commandLineLevel = settings.commandLineLevel;
    for (int p = 0; p < 2; ++p) {
        engine::Move& m = *moves[static_cast<size_t>(p)];
        rules.hero[static_cast<size_t>(p)] = &m.gameObject();
        rules.heroMove[static_cast<size_t>(p)] = &m;
        m.tilemap = &tilemap;
        m.gameRules = &rules;
        m.canvasScaler = &controlsCanvas;
        m.joystickUpdater = p == 0 ? &pad1 : &pad2;
    }

    // The undo button, on the pads' canvas (whose touches it takes before the pads do).
    GameObject& undoObject = engine.createObject("Undo", &controls);
    undoObject.addComponent<RectTransform>().place(
        {0, 0}, {0, 0}, {UndoButtonPlacer::SIZE, UndoButtonPlacer::SIZE});
    auto& undoPlate = undoObject.addComponent<UIImage>();
    undoPlate.sprite = Sprite{"ui/joystick_inside.svg"};
    undoPlate.color = style::PAD_ONE;
    undoPlate.raycastTarget = true;
    UIImage& undoIcon =
        image(engine, undoObject, "icon", {0.5f, 0.5f}, {0, 0}, {30, 30}, "ui/icon_undo.svg");
    auto& undoButton = undoObject.addComponent<UIButton>();
    undoButton.submitInputs.clear();  // never clicked by the focus: Z, Backspace and B are its keys
    {
        Ref<engine::GameRules> self(&rules);
        undoButton.onClick.push_back([self] {
            if (self) self->Undo();
        });
    }
    rules.undoButton = &undoButton;
    auto& placer = controls.addComponent<UndoButtonPlacer>();
    placer.rules = &rules;
    placer.button = &undoButton;
    placer.icon = &undoIcon;
    placer.canvas = &controlsCanvas;
    placer.fitting = &fitting;

    RectTransform& turnClock = buildTurnClock(engine, hud, rules);
    auto& band = hud.addComponent<TitleBandLayout>();
    band.title = &titleRect;
    band.clock = &turnClock;
    band.notice = &noticeRect;

    // The in-level menu: the band's buttons, the panel, the pause and the pads' placement.
    DriverMenu& menu = buildLevelMenu(menuRoot, rules, pad1, pad2, settings.screen);
    band.menu = &menu;
    if (auto* gears =
            turnClock.gameObject().getComponentInChildren<presentation::DriverGears>(true))
        gears->menuMask = menu.mask;

    auto& titleDriver = hud.addComponent<LevelTitle>();
    titleDriver.rules = &rules;
    titleDriver.text = &title;
    auto& workflow = hud.addComponent<progress::LevelTextUpdateWorkflow>();
    workflow.textLevel = &title;
    workflow.move = moves[0];

    // The chapter introduction over the board, the pads and the menu; the tips line under the
    // title band. While the introduction is open no key or touch is a move (a tip is advice
    // during play: it never holds the hero back).
    DriverChapterText& chapter = buildChapterPanel(engine, panels);
    DriverTipsText& tips = buildTipsLine(engine, hud);
    tips.gameRules = &rules;
    tips.joystick = &pad1;
    workflow.chapterText = &chapter;
    workflow.tipsText = &tips;
    {
        Ref<DriverChapterText> chapterRef(&chapter);
        rules.menuOpen = [menuOpen = rules.menuOpen, chapterRef] {
            return (menuOpen && menuOpen()) || (chapterRef && chapterRef->IsOpen());
        };
        for (const auto& m : rules.heroMove)
            if (engine::Move* move = m.get()) move->menuOpen = rules.menuOpen;
    }

    // The level editor (it removes itself outside the editor mode).
    EditorSceneParts editorParts;
    editorParts.rules = &rules;
    editorParts.tilemap = &tilemap;
    editorParts.fitting = &fitting;
    editorParts.canvases = {&hudCanvas, &controlsCanvas, &menuCanvas, &panelsCanvas};
    editorParts.playOnly = {&controls, &moves[0]->gameObject(), &moves[1]->gameObject(),
                            &turnClock.gameObject()};
    editorParts.menu = &menu;
    editorParts.palette = &settings.palette.kinds;
    editorParts.verdictMode = settings.verdictMode;
    buildLevelEditor(engine, editorParts);
}

}  // namespace zelvane::scenes
