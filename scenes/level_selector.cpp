// The menu scene's objects: the physics world and the touch drag, four spiral choosers with
// their wheels, halos and lines, the titles, the buttons, the key counter and the unlock
// animation's keys and locks, and the quit question.
#include "scenes/level_selector.h"

#include <cmath>
#include <memory>
#include <string>

#include "content/stream_data.h"
#include "engine/input_bindings.h"
#include "menus/menu_script.h"
#include "menus/multi_drag_rigidbody2d.h"
#include "menus/spirale_menu.h"
#include "online/sync_screen.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics2d.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/line_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_mesh.h"
#include "platform/render/ui_button.h"
#include "progress/game_data.h"
#include "progress/lang_switcher.h"
#include "scenes/keys_screen.h"
#include "scenes/screen_kit.h"
#include "scenes/sound_kit.h"
#include "scenes/style.h"
#include "scenes/sync_screen_view.h"

namespace zelvane::scenes {

using content::GameMode;
using content::StreamData;
using progress::GameData;
using namespace platform;

bool levelIsOpen(const progress::PersistentDataHolder& record, GameMode mode,
                 const std::vector<level::LevelData>& levels, std::size_t idx) {
    if (idx >= levels.size()) return false;
    return menus::levelIsOpen(record, mode, levels[idx].level, static_cast<int>(idx),
                              idx > 0 ? levels[idx - 1].id : std::string());
}

namespace {

constexpr Color SPIRAL{0.35f, 0.95f, 0.82f, 1};  // the teal glow of the laboratory
constexpr float WHEEL_DRAG = 3;                  // a released wheel coasts, then snaps
constexpr float HELD_DRAG = 20;                  // a held wheel (10 or more counts as held)
constexpr float NEXT_LINE_WIDTH = 354;  // the next-reward line: a phone's width, margins off
constexpr float TITLE_Y = -104;         // a chooser's title in portrait, under that line

// Whether this build may end the program itself: a browser page or a phone app is left by
// the platform's own means.
#if defined(__EMSCRIPTEN__) || defined(__ANDROID__)
constexpr bool CAN_QUIT = false;
#else
constexpr bool CAN_QUIT = true;
#endif

void circleTemplate(GameObject& root, float diameter, float labelSize, float scoreSize) {
    Engine& e = root.engine();
    root.addComponent<SpriteRenderer>(Sprite{"ui/menu_circle.svg", {diameter, diameter}}, 10);
    GameObject& label = e.createObject("Label", &root);
    label.transform().localPosition = {0, diameter * 0.07f, 0};
    auto& l = label.addComponent<TextMesh>();
    l.characterSize = labelSize;
    l.bold = true;
    l.sortingOrder = 12;
    GameObject& score = e.createObject("Score", &root);
    score.transform().localPosition = {0, -diameter * 0.22f, 0};
    auto& s = score.addComponent<TextMesh>();
    s.characterSize = scoreSize;
    s.color = {0.78f, 0.86f, 1.0f, 1};
    s.sortingOrder = 12;
}

UIButton& button(Engine& e, GameObject& parent, const char* name, Vec2 anchor, Vec2 position,
                 Vec2 size, UIText*& label, Color color = kit::PANEL) {
    UIImage& back = kit::rect(e, parent, name, anchor, position, size, color);
    GameObject& o = back.gameObject();
    label =
        &kit::text(e, o, "Text", {0.5f, 0.5f}, {0, 0}, size - Vec2{12, 4}, 19, style::TEXT, true);
    label->wrap = false;
    label->minFontScale = 0.6f;
    return o.addComponent<UIButton>();
}

menus::SpiraleMenu& selector(Engine& e, GameObject& canvas, const char* name, const char* circle) {
    GameObject& root = e.createObject(name);
    GameObject& wheelObject = e.createObject("Wheel", &root);
    auto& wheel = wheelObject.addComponent<Rigidbody2D>();
    wheel.pinned = true;
    wheel.circleRadius = 8;
    wheel.setAngularDrag(WHEEL_DRAG);
    GameObject& haloObject = e.createObject("Halo", &root);
    auto& halo =
        haloObject.addComponent<SpriteRenderer>(Sprite{"ui/menu_halo.svg", {3.4f, 3.4f}}, 14);
    halo.blend = BlendMode::Additive;
    halo.color = SPIRAL;
    GameObject& lineObject = e.createObject("Spiral", &root);
    auto& line = lineObject.addComponent<LineRenderer>();
    line.width = 0.05f;
    line.startColor = line.endColor = SPIRAL;
    line.sortingOrder = 2;
    line.blend = BlendMode::Additive;

    auto& top =
        kit::text(e, canvas, "Title", {0.5f, 1}, {0, TITLE_Y}, {340, 40}, 26, style::TEXT, true);
    top.minFontScale = 0.6f;
    auto& dynamic =
        kit::text(e, canvas, "EntryTitle", {0.5f, 0}, {0, 150}, {340, 54}, 19, kit::ACCENT, true);
    dynamic.minFontScale = 0.6f;

    auto& s = root.addComponent<menus::SpiraleMenu>();
    s.circleTemplate = circle;
    s.disabledSprite =
        Sprite{"ui/menu_circle_locked.svg",
               std::string(circle) == "MenuCircleMode" ? Vec2{4, 4} : Vec2{2.6f, 2.6f}};
    s.topTitle = &top;
    s.dynamicTitle = &dynamic;
    s.wheel = &wheel;
    s.halo = &halo;
    s.line = &line;
    s.completed = kit::GOLD;
    root.setActive(false);
    return s;
}

// Lays the titles out for the screen's shape: across the top and above the buttons in
// portrait; in landscape the entry's title moves to the free side left of the spiral.
class MenuLayout final : public Component {
public:
    std::vector<Ref<RectTransform>> wide;     // the choosers' top titles
    std::vector<Ref<RectTransform>> entries;  // their entries' titles, in the same order
    Ref<RectTransform> notice;                // the empty chooser's notice

protected:
    void update() override {
        const auto* canvas = gameObject().getComponent<Canvas>();
        const float scale = canvas && canvas->scaleFactor > 0 ? canvas->scaleFactor : 1;
        const float width = static_cast<float>(engine().screenWidth()) / scale;
        const float height = static_cast<float>(engine().screenHeight()) / scale;
        if (RectTransform* r = notice.get())
            r->sizeDelta.x = std::max(160.0f, std::min(width - 40, 620.0f));
        const Camera* cam = Camera::main(engine());
        const float ortho = cam ? cam->orthographicSize : 10;
        // Canvas units from the centre to the spiral's main turn and its circles.
        const float spiral = 5.6f / ortho * height / 2;
        const float side = width / 2 - spiral;
        const bool landscape = side > 200;
        for (size_t i = 0; i < entries.size(); ++i) {
            RectTransform* entry = entries[i].get();
            RectTransform* top = i < wide.size() ? wide[i].get() : nullptr;
            if (entry == nullptr || top == nullptr) continue;
            if (landscape) {
                const float w = std::min(side - 40, 360.0f);
                top->anchorMin = top->anchorMax = entry->anchorMin = entry->anchorMax = {0, 0.5f};
                top->sizeDelta = {w, 80};
                top->anchoredPosition = {side / 2 + 8, 64};
                entry->sizeDelta = {w, 110};
                entry->anchoredPosition = {side / 2 + 8, -40};
            } else {
                const float w = std::max(160.0f, std::min(width - 40, 620.0f));
                top->anchorMin = top->anchorMax = {0.5f, 1};
                top->sizeDelta = {w, 40};
                top->anchoredPosition = {0, TITLE_Y};
                entry->anchorMin = entry->anchorMax = {0.5f, 0};
                entry->sizeDelta = {w, 54};
                entry->anchoredPosition = {0, 150};
            }
        }
    }
};

// Frames the spiral: in landscape the camera comes closer so that the wheel fills most of
// the height (the fitting of the menu camera leaves it small there).
class MenuCamera final : public Component {
protected:
    void lateUpdate() override {
        if (auto* cam = gameObject().getComponent<Camera>(); cam && cam->aspect() > 1)
            cam->orthographicSize = LANDSCAPE_SIZE;
    }

private:
    static constexpr float LANDSCAPE_SIZE = 6.6f;  // half the visible height, world units
};

// The quit question (desktop): Escape on the mode chooser opens it; Enter quits, Escape stays.
class QuitQuestion final : public Component {
public:
    Ref<UIButton> yes, no;
    Ref<GameObject> yesRing, noRing;
    Ref<menus::MenuScript> menu;
    int choice = 0;  // 0: quit, 1: cancel

    void open() {
        gameObject().setActive(true);
        choice = 0;
        skipFrame_ = true;
    }
    void close() { gameObject().setActive(false); }

protected:
    void update() override {
        const Input& in = engine().input();
        if (menu) menu->setEnabled(false);
        if (skipFrame_) {
            skipFrame_ = false;
        } else {
            for (const char* axis : {"Horizontal1", "Vertical1"})
                if (in.getButtonDown(axis)) choice = 1 - choice;
            if (in.getButtonDown("Cancel1") || in.getKeyDown(Key::Backspace)) {
                close();
                return;
            }
        }
        if (yes) yes->focused = choice == 0;
        if (no) no->focused = choice == 1;
        if (yesRing) yesRing->setActive(choice == 0);
        if (noRing) noRing->setActive(choice == 1);
    }
    void onDisable() override {
        if (menu) menu->setEnabled(true);
    }

private:
    bool skipFrame_ = false;
};

}  // namespace

void registerMenuTemplates(Engine& engine) {
    if (!engine.hasTemplate("MenuCircle"))
        engine.registerTemplate("MenuCircle",
                                [](GameObject& root) { circleTemplate(root, 2.6f, 2.9f, 4.2f); });
    if (!engine.hasTemplate("MenuCircleMode"))
        engine.registerTemplate("MenuCircleMode",
                                [](GameObject& root) { circleTemplate(root, 4.0f, 2.1f, 3.0f); });
}

void buildLevelSelectorScene(Engine& engine) {
    registerMenuTemplates(engine);
    InputBindings bindings = engine::bindingsForHeroes(1);
    bindings.buttons.push_back(
        ButtonBinding{menus::MenuScript::KEYS_INPUT, {Key::Tab}, 0, {PadButton::North}});
    engine.input().setBindings(std::move(bindings));
    GameObject& canvas = kit::screen(engine, "LevelSelector");
    if (Camera* cam = engine.scene().findComponents<Camera>(true).front())
        cam->gameObject().addComponent<MenuCamera>();
    engine.createObject("Physics").addComponent<PhysicsWorld2D>();
    auto& drag = engine.createObject("Drag").addComponent<menus::MultiDragRigidbody2D>();
    drag.angularDrag = HELD_DRAG;

    auto& modes = selector(engine, canvas, "ModeSelector", "MenuCircleMode");
    auto& chapters = selector(engine, canvas, "ChapterSelector", "MenuCircle");
    auto& levels = selector(engine, canvas, "LevelsSelector", "MenuCircle");
    auto& challenges = selector(engine, canvas, "ChallengesSelector", "MenuCircle");

    auto& empty = kit::text(engine, canvas, "Empty", {0.5f, 0.5f}, {0, 0}, {320, 90}, 20,
                            style::TEXT_DIM, true);
    empty.text = StreamData::T("ui.noLevels");
    empty.gameObject().setActive(false);

    UIText* label = nullptr;
    UIButton& back = button(engine, canvas, "Back", {0, 1}, {74, -34}, {124, 48}, label);
    label->text = StreamData::T("ui.back");
    back.gameObject().setActive(false);  // shown once a chooser below the modes has come in
    UIButton& select =
        button(engine, canvas, "Select", {0.5f, 0}, {0, 56}, {150, 56}, label, kit::PANEL_SELECTED);
    label->text = StreamData::T("ui.play");
    UIText* unlockLabel = nullptr;
    UIButton& unlock = button(engine, canvas, "Unlock", {0.5f, 0}, {0, 56}, {230, 56}, unlockLabel,
                              kit::PANEL_SELECTED);
    unlockLabel->color = kit::GOLD;

    // The overlay: the keys button with its counter and the next-reward line (the keys screen
    // opens from it, built below) and the language; on the challenge chooser the other corner
    // shows the keys left to spend.
    GameObject& keysSlot = kit::widget(canvas, "Keys", {0, 1}, {74, -34}, {124, 48});
    GameObject& remaining = kit::widget(canvas, "KeysRemaining", {1, 1}, {-74, -34}, {124, 48});
    kit::picture(remaining, "Icon", {-36, 0}, {32, 32}, "ui/icon_key.svg", kit::GOLD);
    auto& remainingCount =
        kit::text(engine, remaining, "Count", {0.5f, 0.5f}, {18, 0}, {72, 36}, 22, kit::GOLD, true);
    remainingCount.align = TextAlign::Left;
    remainingCount.wrap = false;
    remaining.setActive(false);
    UIText* langLabel = nullptr;
    UIButton& lang = button(engine, canvas, "Language", {1, 1}, {-44, -34}, {60, 48}, langLabel);
    auto& switcher = lang.gameObject().addComponent<progress::LangSwitcher>();
    switcher.btn = &lang;
    switcher.txt = langLabel;
    buildMuteButton(engine, canvas, {1, 0}, {-44, 44}, {66, 66});  // 44 CSS px on a phone

    // The unlock animation: keys fly from above the spiral into locks on the halo.
    GameObject& locks = engine.createObject("Locks");
    GameObject& flying = engine.createObject("FlyingKeys");
    const int cost = GameData::unlockChallengeCost;
    const Vec2 halo = modes.haloPosition();
    for (int k = 0; k < cost; ++k) {
        // An arc over the halo, left to right; the keys wait in a row above it.
        const float angle = 2.6f - 2.2f * static_cast<float>(k) / std::max(1, cost - 1);
        const float x = (static_cast<float>(k) - (cost - 1) / 2.0f) * 0.8f;
        GameObject& lock = engine.createObject("Lock", &locks);
        lock.transform().localPosition = {halo.x + 1.75f * std::cos(angle),
                                          halo.y + 1.75f * std::sin(angle), 0};
        lock.addComponent<SpriteRenderer>(Sprite{"objects/lock.svg", {0.62f, 0.62f}}, 16);
        GameObject& key = engine.createObject("Key", &flying);
        key.transform().localPosition = {halo.x + x, halo.y + 3.6f, 0};
        key.addComponent<SpriteRenderer>(Sprite{"objects/key_0.svg", {0.7f, 0.7f}}, 17);
        key.setActive(false);
    }
    locks.setActive(false);

    auto& overlay = canvas.addComponent<menus::MenuOverlay>();
    overlay.buttons = {&keysSlot, &lang.gameObject()};

    auto& menu = canvas.addComponent<menus::MenuScript>();
    menu.uiScript = &overlay;
    menu.modeSelector = &modes;
    menu.chapterSelector = &chapters;
    menu.levelSelector = &levels;
    menu.challengeSelector = &challenges;
    menu.backButton = &back;
    menu.selectButton = &select;
    menu.unlockButton = {&unlock, unlockLabel};
    menu.locksAnim = &locks;
    menu.keysAnim = &flying;
    menu.keysRemainingDisplay = &remaining;
    menu.emptyText = &empty;
    auto entry = [](const char* action) {
        menus::MenuEntry e;
        e.action = action;
        e.label = action;
        e.titleLabel = std::string(action) + ".title";
        return e;
    };
    menu.modeEntries = {entry("mode.continue"), entry("mode.story"), entry("mode.challenges"),
                        entry("mode.multi"),    entry("mode.demo"),  entry("mode.editor")};

    auto& layout = canvas.addComponent<MenuLayout>();
    for (auto* s : {&modes, &chapters, &levels, &challenges}) {
        layout.wide.push_back(s->topTitle->gameObject().getComponent<RectTransform>());
        layout.entries.push_back(s->dynamicTitle->gameObject().getComponent<RectTransform>());
    }
    layout.notice = empty.gameObject().getComponent<RectTransform>();

    // The online overlay: the account screen behind the version button, the status line, and
    // the contact with the service when the menu opens; this week's keys are asked for once the
    // service has answered. It is built before the keys screen, which is drawn over it.
    auto weeklyKeys = std::make_shared<Ref<KeysScreen>>();
    online::SyncScreen& sync = attachMenuOverlay(engine, canvas, [weeklyKeys] {
        if (KeysScreen* k = weeklyKeys->get()) k->TryActivateWeeklies();
    });

    // The keys screen, over the menu and its overlay. The line about the next weekly keys runs
    // from under the button's left edge, in two lines at most, above the chooser's title.
    KeysScreen& keysScreen = KeysScreen::attach(engine, canvas, &keysSlot);
    if (UIText* next = keysScreen.keysNextText.get()) {
        next->align = TextAlign::Left;
        if (auto* rt = next->gameObject().getComponent<RectTransform>()) {
            rt->sizeDelta = {NEXT_LINE_WIDTH, 30};
            rt->anchoredPosition = {NEXT_LINE_WIDTH / 2 - 62, -39};
        }
    }
    GameObject& keysButton = keysScreen.keysOpenButton->gameObject();
    menu.keysButton = keysScreen.keysOpenButton;
    menu.keysButtonRing = &kit::focusRing(engine, keysButton, 4, kit::RingShape::Rounded);
    menu.keysButtonRing->setActive(false);
    if (auto* count = keysButton.getComponent<UpdateKeyCount>()) menu.keysCounter = count->text;
    menu.screensOver = {keysScreen.keysUI};

    // The version button and the status line belong to the mode chooser, like the keys.
    if (UIButton* v = sync.versionButton.get()) overlay.buttons.push_back(&v->gameObject());
    if (UIText* t = sync.contentText.get()) overlay.buttons.push_back(&t->gameObject());
    menu.screensOver.push_back(sync.synchronizeUI);
    *weeklyKeys = &keysScreen;

    // The quit question, over everything else.
    GameObject& quit = engine.createObject("Quit", &canvas);
    quit.addComponent<RectTransform>().stretch();
    auto& dim = quit.addComponent<UIImage>();
    dim.color = style::PANEL_DIM;
    dim.raycastTarget = true;
    UIImage& card = kit::rect(engine, quit, "card", {0.5f, 0.5f}, {0, 0}, {300, 170},
                              Color::white(), "ui/panel.svg");
    kit::text(engine, card.gameObject(), "title", {0.5f, 0.5f}, {0, 38}, {270, 36}, 22, style::TEXT,
              true)
        .text = StreamData::T("ui.quitTitle");
    UIText* yesLabel = nullptr;
    UIText* noLabel = nullptr;
    UIButton& yes =
        button(engine, card.gameObject(), "Yes", {0.5f, 0.5f}, {-68, -34}, {120, 48}, yesLabel);
    UIButton& no =
        button(engine, card.gameObject(), "No", {0.5f, 0.5f}, {68, -34}, {120, 48}, noLabel);
    yesLabel->text = StreamData::T("ui.quit");
    noLabel->text = StreamData::T("ui.cancel");
    auto& question = quit.addComponent<QuitQuestion>();
    question.yes = &yes;
    question.no = &no;
    question.yesRing = &kit::focusRing(engine, yes.gameObject(), 4);
    question.noRing = &kit::focusRing(engine, no.gameObject(), 4);
    question.menu = &menu;
    quit.setActive(false);
    yes.onClick.push_back([&engine] { engine.requestQuit(); });
    Ref<QuitQuestion> q(&question);
    no.onClick.push_back([q] {
        if (q) q->close();
    });
    if (CAN_QUIT) {
        Ref<menus::MenuScript> m(&menu);
        menu.onEscapeAtModes = [q] {
            if (QuitQuestion* qq = q.get()) qq->open();
        };
    }
}

}  // namespace zelvane::scenes
