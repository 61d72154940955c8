// The in-level menu and its scene content.
#include "scenes/level_menu.h"

#include <algorithm>

#include "content/stream_data.h"
#include "engine/game_rules.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/preferences.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_button.h"
#include "presentation/animation/easing.h"
#include "presentation/audio_script.h"
#include "presentation/driver_quality_switch.h"
#include "presentation/joystick_updater.h"
#include "presentation/screen_rotation.h"
#include "progress/game_data.h"
#include "scenes/screen_kit.h"
#include "scenes/style.h"

namespace zelvane::scenes {

using namespace platform;
using progress::GameData;

namespace {

void setShown(const Ref<UIButton>& button, bool shown) {
    if (UIButton* b = button.get()) b->gameObject().setActive(shown);
}

Vec2 lerp(Vec2 a, Vec2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

}  // namespace

// --- the driver -----------------------------------------------------------------------------

void DriverMenu::awake() {
    Ref<DriverMenu> self(this);
    const auto wire = [&self](const Ref<UIButton>& button, void (DriverMenu::*action)()) {
        if (UIButton* b = button.get())
            b->onClick.push_back([self, action] {
                if (DriverMenu* d = self.get()) (d->*action)();
            });
    };
    wire(menuButton, &DriverMenu::ToggleMenu);
    wire(editMode, &DriverMenu::ToggleEditMode);
    wire(gotoMenuButton, &DriverMenu::GotoMenu);
    wire(retryButton, &DriverMenu::Retry);
    wire(panelRetry, &DriverMenu::Retry);
    if (mask) mask->fillAmount = maskProgress;
}

bool DriverMenu::IsMenuOpen() const { return menuContent && menuContent->activeSelf(); }

void DriverMenu::ToggleMenu() {
    if (!menuContent || !hLine) return;
    const bool open = menuContent->activeSelf();
    // The line keeps its place on the screen while its anchor changes.
    const Vec2 before = hLine->screenPosition();
    Vec2 target;
    if (open) {
        hLine->anchorMin = hLine->anchorMax = closedAnchor;
        target = closedTarget;
        setShown(retryButton, true);
    } else {
        menuContent->setActive(true);
        hLine->anchorMin = hLine->anchorMax = openAnchor;
        target = openTarget;
        setShown(retryButton, false);
    }
    const Vec2 after = hLine->screenPosition();
    const Canvas* canvas = hLine->canvas();
    const float s = canvas != nullptr && canvas->scaleFactor > 0 ? canvas->scaleFactor : 1;
    hLine->anchoredPosition = hLine->anchoredPosition + (before - after) * (1 / s);
    MoveLineToTarget(target, !open);
}

void DriverMenu::setClosedTarget(Vec2 target) {
    closedTarget = target;
    if (hLine && !IsMenuOpen() && !line_) hLine->anchoredPosition = target;
}

void DriverMenu::MoveLineToTarget(Vec2 target, bool open) {
    line_ = LineAnimation{hLine ? hLine->anchoredPosition : Vec2{}, target, open, 0};
    stepLine(0);
}

// One frame of the line and the mask: the line moves in the first half of an opening and the
// second half of a closing; the mask fills as (i/d)^2 and empties as 1 - (i/d)(2 - i/d).
void DriverMenu::stepLine(float dt) {
    if (!line_) return;
    LineAnimation& a = *line_;
    const float d = LINE_DURATION;
    if (a.elapsed <= d) {
        const float x = std::clamp(2 * a.elapsed / d - (a.open ? 0.0f : 1.0f), 0.0f, 1.0f);
        if (hLine)
            hLine->anchoredPosition = lerp(a.start, a.target, animation::Easing::quadInOut(x));
        const float k = a.elapsed / d;
        maskProgress = a.open ? k * k : 1 - k * (2 - k);
        a.elapsed += dt;
    } else {
        maskProgress = a.open ? 1.0f : 0.0f;
        if (hLine) hLine->anchoredPosition = a.target;
        const bool closed = !a.open;
        line_.reset();
        if (closed) {
            if (menuContent) menuContent->setActive(false);
            editModeIn_.reset();
            if (editModeActive) ToggleEditMode();
        }
    }
    if (mask) mask->fillAmount = maskProgress;
}

void DriverMenu::ToggleEditMode() {
    const bool switchingOn = !editModeActive;
    if (editModeActive) {
        editModeActive = false;
        editModeIn_.reset();
    } else {
        // A second press inside the delay finds the mode still off and schedules it again.
        editModeIn_ = EDIT_MODE_DELAY;
    }
    const Color color = switchingOn ? activeColor : normalColor;
    for (const auto& image : editModeImages)
        if (UIImage* i = image.get()) i->color = color;
    if (UIText* t = editModeText.get()) {
        t->color = color;
        t->text = switchingOn ? content::StreamData::T("ui.validate", "Done")
                              : content::StreamData::T("ui.place", "Move the controls");
    }
}

void DriverMenu::GotoMenu() {
    setPaused(false);
    engine().loadScene(MENU_SCENE);
}

void DriverMenu::Retry() {
    if (retrying_) return;
    retrying_ = true;
    // The panel closes at once: the world runs again for the fade.
    if (menuContent) menuContent->setActive(false);
    line_.reset();
    maskProgress = 0;
    if (mask) mask->fillAmount = 0;
    editModeIn_.reset();
    if (editModeActive) ToggleEditMode();
    setPaused(false);
    // The failed attempt is to be reported here (Analytics.LevelFailed with the turn count,
    // the seconds played, the restart count and the first hero's path); there is no analytics
    // service yet, so nothing is sent.
    Engine& e = engine();
    if (engine::GameRules* rules = gameRules.get())
        rules->FadeOut([&e] { GameData::restartLevel(e); });
    else
        GameData::restartLevel(e);
}

void DriverMenu::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    engine().clock().setTimeScale(paused ? 0.0f : 1.0f);
}

void DriverMenu::onDestroy() {
    // A menu scene loaded from an open panel must not inherit a stopped clock.
    if (paused_) engine().clock().setTimeScale(1);
}

void DriverMenu::update() {
    // The menu runs on real time: the world's clock stands still while the panel is open.
    const float dt = engine().clock().unscaledDeltaTime();
    const bool over = gameRules && gameRules->IsOver();
    if (bar) bar->setActive(!over);
    if (over && IsMenuOpen() && !line_) ToggleMenu();
    handleKeys();
    stepLine(dt);
    if (editModeIn_) {
        *editModeIn_ -= dt;
        if (*editModeIn_ <= 0) {
            editModeIn_.reset();
            editModeActive = true;
        }
    }
    setPaused(IsMenuOpen() && !retrying_);
    showFocus();
}

void DriverMenu::handleKeys() {
    const Input& in = engine().input();
    if (in.getButtonDown("Menu1") || in.getButtonDown("Menu2")) {
        if (!IsMenuOpen() && takeMenuKey && takeMenuKey()) return;
        if (gameRules && gameRules->IsOver()) {
            GotoMenu();
            return;
        }
        const bool opening = !IsMenuOpen();
        ToggleMenu();
        focus_ = opening && !focusButtons.empty() ? 0 : -1;
        return;
    }
    if (!IsMenuOpen() || (line_ && !line_->open)) {
        heldDirection_ = 0;
        return;
    }
    const float axis = in.getAxis("Vertical1") + in.getAxis("Vertical2");
    const int direction = axis > 0.5f ? -1 : (axis < -0.5f ? 1 : 0);  // up goes to the first
    if (direction != heldDirection_) {
        heldDirection_ = direction;
        const int n = static_cast<int>(focusButtons.size());
        if (direction != 0 && n > 0)
            focus_ = focus_ < 0 ? 0 : std::clamp(focus_ + direction, 0, n - 1);
    }
}

void DriverMenu::showFocus() {
    const bool shown = IsMenuOpen() && !(line_ && !line_->open);
    if (!IsMenuOpen()) focus_ = -1;
    for (size_t i = 0; i < focusButtons.size(); ++i) {
        const bool on = shown && static_cast<int>(i) == focus_;
        if (UIButton* b = focusButtons[i].get()) b->focused = on;
        if (i < focusRings.size())
            if (GameObject* r = focusRings[i].get()) r->setActive(on);
    }
}

void GotoMainLevelOnLick::awake() {
    if (auto* button = gameObject().getComponent<UIButton>()) {
        Engine& e = engine();
        button->onClick.push_back([&e] { e.loadScene(DriverMenu::MENU_SCENE); });
    }
}

void AutoRotationToggle::awake() {
    if (UIButton* b = button.get()) {
        Ref<AutoRotationToggle> self(this);
        b->onClick.push_back([self] {
            if (self) self->Toggle();
        });
    }
}

void AutoRotationToggle::Toggle() {
    presentation::ScreenRotation::remember(!presentation::ScreenRotation::remembered());
    presentation::ScreenRotation::ToggleAutoRotation(screen);
}

void AutoRotationToggle::update() {
    if (UIText* t = text.get())
        t->text = presentation::ScreenRotation::remembered()
                      ? content::StreamData::T("ui.autoRotate.on", "Auto-rotate: on")
                      : content::StreamData::T("ui.autoRotate.off", "Auto-rotate: off");
}

// --- scene content --------------------------------------------------------------------------

namespace {

using kit::picture;
using kit::widget;

// A round button of the top band holding an icon. It takes touches on 66 canvas units, 44 CSS
// pixels even on a phone of device pixel ratio 3 at interface scale 2; it is drawn smaller.
UIButton& bandButton(GameObject& parent, const char* name, Vec2 anchor, Vec2 pos,
                     const char* icon) {
    GameObject& o = widget(parent, name, anchor, pos, {66, 66});
    GameObject& lookObject = widget(o, "look", {0.5f, 0.5f}, {0, 0}, {52, 52});
    auto& look = lookObject.addComponent<UIImage>();
    look.sprite = Sprite{"ui/button.svg"};
    look.color = kit::PANEL_SELECTED;
    picture(lookObject, "icon", {0, 0}, {28, 28}, icon, style::TEXT);
    return o.addComponent<UIButton>();
}

struct PanelButton {
    UIButton* button;
    UIText* text;
    UIImage* icon;
    GameObject* ring;
};

PanelButton panelButton(GameObject& panel, const char* name, float y, const char* icon, Color color,
                        const std::string& text) {
    GameObject& o = widget(panel, name, {0.5f, 0.5f}, {0, y}, {236, 66});
    auto& look = o.addComponent<UIImage>();
    look.sprite = Sprite{"ui/button.svg"};
    look.color = kit::PANEL_SELECTED;
    UIImage& img = picture(o, "icon", {-96, 0}, {24, 24}, icon, color);
    GameObject& textObject = widget(o, "text", {0.5f, 0.5f}, {16, 1}, {188, 44});
    auto& t = textObject.addComponent<UIText>();
    t.fontSize = 16;
    t.bold = true;
    t.color = color;
    t.align = TextAlign::Left;
    t.text = text;
    auto& button = o.addComponent<UIButton>();
    GameObject& ring = kit::focusRing(panel.engine(), o, 5, kit::RingShape::Rounded);
    return {&button, &t, &img, &ring};
}

constexpr float SETTINGS_W = 260, SETTINGS_ROW = 70, GAP = 12;

// The settings beside the menu's panel: below it on a tall canvas, at its right on a short
// one (a phone held sideways has no room under it). It fills with the panel's mask.
class MenuSettingsLayout final : public Component {
public:
    Ref<RectTransform> panel, settings;
    Ref<UIImage> mask, settingsMask;

protected:
    void update() override {
        if (!panel || !settings) return;
        // Open exactly while the panel is (a sibling of it, so that it may lie outside it).
        settings->gameObject().setActive(panel->gameObject().activeSelf());
        // The panel's rectangle has its origin at the canvas' bottom: y is the room below it.
        const bool below = panel->rect().y >= GAP + settings->sizeDelta.y + GAP;
        // From the panel's own place; both are anchored at the same point of the canvas.
        const Vec2 p = panel->anchoredPosition, half = panel->sizeDelta * 0.5f;
        const float h = settings->sizeDelta.y;
        settings->anchorMin = settings->anchorMax = panel->anchorMin;
        settings->anchoredPosition =
            below ? Vec2{p.x, p.y - half.y - GAP - h / 2}
                  : Vec2{p.x + half.x + GAP + SETTINGS_W / 2, p.y + half.y - h / 2};
        if (mask && settingsMask) settingsMask->fillAmount = mask->fillAmount;
    }
};

// The quality switch's row: the performance button, the needle's dial, the quality button.
struct QualityRow {
    UIButton *perfs, *quality;
    GameObject *perfsRing, *qualityRing;
};

QualityRow qualityRow(GameObject& settings, float y) {
    Engine& e = settings.engine();
    GameObject& row = widget(settings, "Quality", {0.5f, 0.5f}, {0, y}, {236, 66});
    auto& sw = row.addComponent<presentation::DriverQualitySwitch>();
    const auto side = [&](const char* name, float x, const char* key, const char* fallback,
                          Ref<UIImage>& image) {
        GameObject& o = widget(row, name, {0.5f, 0.5f}, {x, 0}, {88, 54});
        auto& look = o.addComponent<UIImage>();
        look.sprite = Sprite{"ui/button.svg"};
        look.color = kit::PANEL_SELECTED;
        image = &look;
        GameObject& textObject = widget(o, "text", {0.5f, 0.5f}, {0, 1}, {80, 40});
        auto& t = textObject.addComponent<UIText>();
        t.fontSize = 14;
        t.bold = true;
        t.color = style::TEXT;
        t.text = content::StreamData::T(key, fallback);
        return std::make_pair(&o.addComponent<UIButton>(),
                              &kit::focusRing(e, o, 5, kit::RingShape::Rounded));
    };
    const auto [perfs, perfsRing] =
        side("Performance", -74, "ui.quality.performance", "Speed", sw.perfsImage);
    const auto [quality, qualityRing] =
        side("Quality", 74, "ui.quality.quality", "Quality", sw.qualityImage);
    picture(row, "Dial", {0, 0}, {44, 44}, "ui/clock_face.svg");
    // Turned so that the needle's two angles lie either side of straight up: performance on
    // the left, quality on the right, as the buttons are.
    GameObject& pivot = widget(row, "Pivot", {0.5f, 0.5f}, {0, 0}, {44, 44});
    pivot.transform().localEulerAngles.z = -(presentation::DriverQualitySwitch::PerfAngle +
                                             presentation::DriverQualitySwitch::QualityAngle) /
                                           2;
    UIImage& needle = picture(pivot, "Ticker", {0, 0}, {44, 44}, "ui/clock_hand.svg");
    sw.Ticker = &needle.gameObject();
    sw.perfs = perfs;
    sw.quality = quality;
    sw.highlighted = kit::ACCENT;
    sw.disabled = kit::PANEL_SELECTED;
    return {perfs, quality, perfsRing, qualityRing};
}

}  // namespace

DriverMenu& buildLevelMenu(GameObject& hud, engine::GameRules& rules,
                           presentation::JoystickUpdater& pad1, presentation::JoystickUpdater& pad2,
                           ScreenBackend* screen) {
    Engine& e = hud.engine();
    const auto T = [](const char* key, const char* fallback) {
        return content::StreamData::T(key, fallback);
    };

    GameObject& bar = e.createObject("MenuBar", &hud);
    bar.addComponent<RectTransform>().stretch();
    UIButton& menuButton = bandButton(bar, "MenuButton", {0, 1}, {38, -44}, "ui/icon_menu.svg");
    UIButton& quickRetry = bandButton(bar, "RetryButton", {1, 1}, {-38, -44}, "ui/icon_retry.svg");

    // The line under the band: below the title while closed, over the panel's top edge open.
    GameObject& lineObject = e.createObject("MenuLine", &hud);
    auto& line = lineObject.addComponent<RectTransform>();
    line.place({0.5f, 1}, {0, -71}, {120, 3});
    lineObject.addComponent<UIImage>().color = kit::ACCENT.withAlpha(0.8f);

    // The panel, under the menu button; its picture is the mask that fills from the top.
    GameObject& panel = widget(hud, "MenuPanel", {0, 1}, {142, -230}, {260, 300});
    auto& mask = panel.addComponent<UIImage>();
    mask.sprite = Sprite{"ui/panel.svg"};
    mask.fillMethod = FillMethod::Vertical;
    mask.fillAmount = 0;
    mask.raycastTarget = true;  // a press on the panel is not a drag of a pad
    const PanelButton retry =
        panelButton(panel, "Retry", 105, "ui/icon_retry.svg", style::TEXT, T("ui.retry", "Retry"));
    const PanelButton place = panelButton(panel, "Place", 35, "ui/joystick_arrow.svg",
                                          style::PAD_ONE, T("ui.place", "Move the controls"));
    // Sound on or off (M does the same): its icon shows which.
    const PanelButton sound = panelButton(panel, "Sound", -35, "ui/icon_sound_on.svg", style::TEXT,
                                          T("ui.sound", "Sound"));
    auto& toggle = sound.button->gameObject().addComponent<presentation::ToggleSound>();
    toggle.btn = sound.button;
    toggle.image = sound.icon;
    const PanelButton back = panelButton(panel, "Back", -105, "ui/icon_menu.svg", style::TEXT,
                                         T("ui.backToMenu", "Back to the menu"));

    // The settings: the rendering quality, and auto-rotation where the screen can turn.
    const int rows = screen != nullptr ? 2 : 1;
    const float settingsH = SETTINGS_ROW * static_cast<float>(rows) + 20;
    // Below the panel until MenuSettingsLayout places it for the screen.
    GameObject& settings = widget(hud, "MenuSettings", {0, 1},
                                  {142, -230 - 150 - GAP - settingsH / 2}, {SETTINGS_W, settingsH});
    auto& settingsMask = settings.addComponent<UIImage>();
    settingsMask.sprite = Sprite{"ui/panel.svg"};
    settingsMask.fillMethod = FillMethod::Vertical;
    settingsMask.fillAmount = 0;
    settingsMask.raycastTarget = true;
    const QualityRow quality = qualityRow(settings, rows == 2 ? SETTINGS_ROW / 2 : 0);
    std::optional<PanelButton> rotation;
    if (screen != nullptr) {
        rotation = panelButton(settings, "AutoRotation", -SETTINGS_ROW / 2, "ui/icon_retry.svg",
                               style::TEXT, T("ui.autoRotate.on", "Auto-rotate: on"));
        auto& toggle = rotation->button->gameObject().addComponent<AutoRotationToggle>();
        toggle.button = rotation->button;
        toggle.text = rotation->text;
        toggle.screen = screen;
    }
    auto& settingsLayout = hud.addComponent<MenuSettingsLayout>();
    settingsLayout.panel = panel.getComponent<RectTransform>();
    settingsLayout.settings = settings.getComponent<RectTransform>();
    settingsLayout.mask = &mask;
    settingsLayout.settingsMask = &settingsMask;
    panel.setActive(false);
    settings.setActive(false);

    GameObject& driverObject = e.createObject("DriverMenu", &hud);
    auto& menu = driverObject.addComponent<DriverMenu>();
    menu.hLine = &line;
    menu.menuContent = &panel;
    menu.gameRules = &rules;
    menu.menuButton = &menuButton;
    menu.retryButton = &quickRetry;
    menu.panelRetry = retry.button;
    menu.editMode = place.button;
    menu.gotoMenuButton = back.button;
    menu.bar = &bar;
    menu.mask = &mask;
    menu.normalColor = style::PAD_ONE;
    menu.normal2Color = style::PAD_TWO;
    menu.activeColor = style::PLATE_ACTIVE;
    menu.editModeText = place.text;
    menu.editModeImages = {place.icon};
    for (const PanelButton* b : {&retry, &place, &sound, &back}) {
        menu.focusButtons.emplace_back(b->button);
        menu.focusRings.emplace_back(b->ring);
    }
    menu.focusButtons.emplace_back(quality.perfs);
    menu.focusRings.emplace_back(quality.perfsRing);
    menu.focusButtons.emplace_back(quality.quality);
    menu.focusRings.emplace_back(quality.qualityRing);
    if (rotation) {
        menu.focusButtons.emplace_back(rotation->button);
        menu.focusRings.emplace_back(rotation->ring);
    }

    Ref<DriverMenu> ref(&menu);
    rules.menuOpen = [ref] { return ref && ref->IsMenuOpen(); };
    for (const auto& m : rules.heroMove)
        if (engine::Move* move = m.get()) move->menuOpen = rules.menuOpen;
    presentation::JoystickUpdater* pads[] = {&pad1, &pad2};
    for (presentation::JoystickUpdater* pad : pads) {
        pad->placementMode = [ref] { return ref && ref->IsEditModeActive(); };
        pad->activeColor = menu.activeColor;
        pad->normalColor = menu.normalColor;
        pad->normal2Color = menu.normal2Color;
        pad->inMenuStrip = [&e](Vec2 p) { return GameData::tapInMenu(e, p); };
        // The places the player chose earlier, one per screen shape.
        if (platform::Preferences::hasKey(GameData::INPUT_VERTICAL_X))
            pad->storedPlaces[0] = GameData::inputStaticVerticalAnchoredPosition();
        if (platform::Preferences::hasKey(GameData::INPUT_HORIZONTAL_X))
            pad->storedPlaces[1] = GameData::inputStaticHorizontalAnchoredPosition();
    }
    Ref<presentation::JoystickUpdater> one(&pad1), two(&pad2);
    const auto placed = [one, two](Vec2 place, bool portrait) {
        if (portrait)
            GameData::setInputStaticVerticalAnchoredPosition(place);
        else
            GameData::setInputStaticHorizontalAnchoredPosition(place);
        for (const auto* p : {&one, &two})
            if (presentation::JoystickUpdater* pad = p->get())
                pad->storedPlaces[portrait ? 0 : 1] = place;
    };
    pad1.onPlaced = placed;
    pad2.onPlaced = placed;
    return menu;
}

}  // namespace zelvane::scenes
