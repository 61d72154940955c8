// The play scene "Game": the grid and its map, the heroes, the turn engine, the on-screen
// pads, the interface and the screen fade.
#include "scenes/game_scene.h"

#include <fmt/format.h>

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
#include "presentation/driver_lock.h"
#include "presentation/joystick_updater.h"
#include "progress/game_data.h"
#include "progress/level_text_update_workflow.h"
#include "progress/store_problem_notice.h"
#include "scenes/level_menu.h"
#include "scenes/level_objects.h"
#include "scenes/panels.h"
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
    pad1.fitting = &fitting;
    pad2.fitting = &fitting;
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

    GameObject& grid = engine.createObject("Grid");
    GameObject& map = engine.createObject("map", &grid);
    auto& tilemap = map.addComponent<Tilemap>();
    tilemap.sortingOrder = style::ORDER_TILES;
    tilemap.edgeShadow = settings.palette.edgeShadow;
    fitting.board = &tilemap;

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
    rules.joystickUpdater = {&pad1, &pad2};
    rules.commandLineLevel = settings.commandLineLevel;
    for (int p = 0; p < 2; ++p) {
        engine::Move& m = *moves[static_cast<size_t>(p)];
        rules.hero[static_cast<size_t>(p)] = &m.gameObject();
        rules.heroMove[static_cast<size_t>(p)] = &m;
        m.tilemap = &tilemap;
        m.gameRules = &rules;
        m.canvasScaler = &controlsCanvas;
        m.joystickUpdater = p == 0 ? &pad1 : &pad2;
    }

    // The in-level menu: the band's buttons, the panel, the pause and the pads' placement.
    buildLevelMenu(menuRoot, rules, pad1, pad2);

    auto& titleDriver = hud.addComponent<LevelTitle>();
    titleDriver.rules = &rules;
    titleDriver.text = &title;
    auto& workflow = hud.addComponent<progress::LevelTextUpdateWorkflow>();
    workflow.textLevel = &title;
    workflow.move = moves[0];
}

}  // namespace zelvane::scenes
