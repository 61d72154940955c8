// The play scene's in-level menu (DriverMenu): a button in the top band opens a panel whose
// opening and closing are drawn by a line sliding along the band and a mask filling the panel.
// The panel holds retry, the placement mode of the on-screen pads and the way back to the
// menus; beside the menu button a quick retry button shows while the panel is closed. While
// the panel is open the world stands still (the clock's time scale is 0, no turn starts, the
// heroes take no input). Escape and a controller's Start open and close it; the arrows move
// the keyboard focus over its buttons. GotoMainLevelOnLick makes any button return to the menus.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/object.h"

namespace zelvane::platform {
class RectTransform;
class ScreenBackend;
class UIButton;
class UIImage;
class UIText;
}  // namespace zelvane::platform
namespace zelvane::engine {
class GameRules;
}
namespace zelvane::presentation {
class JoystickUpdater;
}

namespace zelvane::scenes {

class DriverMenu final : public platform::Component {
public:
    static constexpr float LINE_DURATION = 0.4f;    // seconds of real time
    static constexpr float EDIT_MODE_DELAY = 0.2f;  // placement mode comes on this late
    static constexpr const char* MENU_SCENE = "LevelSelector";

    // --- scene settings -------------------------------------------------------------------
    platform::Ref<platform::RectTransform> hLine;     // the sliding line
    platform::Ref<platform::GameObject> menuContent;  // active while open or closing
    platform::Ref<engine::GameRules> gameRules;
    platform::Ref<platform::UIButton> menuButton, editMode, gotoMenuButton, retryButton;
    // The panel's own retry (the quick retryButton hides while the panel is open).
    platform::Ref<platform::UIButton> panelRetry;
    // The band's buttons (menu and quick retry), hidden once the level is won or lost: the
    // result screens have their own.
    platform::Ref<platform::GameObject> bar;
    platform::Ref<platform::UIImage> mask;  // fill amount 0 closed, 1 open
    platform::Color normalColor, normal2Color, activeColor;
    platform::Ref<platform::UIText> editModeText;
    std::vector<platform::Ref<platform::UIImage>> editModeImages;
    // The line's places (anchored positions) and anchors, closed and open.
    platform::Vec2 closedAnchor{0.5f, 1}, closedTarget{0, -71};
    platform::Vec2 openAnchor{0, 1}, openTarget{142, -76};
    // The focus rings of the panel's buttons, in the order of `focusButtons`.
    std::vector<platform::Ref<platform::UIButton>> focusButtons;
    std::vector<platform::Ref<platform::GameObject>> focusRings;

    // Asked first when the menu key (Escape, a controller's Start) is pressed; true when it
    // used the press (the level editor closing one of its panels): the menu stays as it is.
    std::function<bool()> takeMenuKey;

    // --- state ----------------------------------------------------------------------------
    bool editModeActive = false;
    // The mask's progress, 0 closed to 1 open, as drawn this frame: what the clock's gears
    // follow.
    float maskProgress = 0;

    bool IsMenuOpen() const;
    bool IsEditModeActive() const { return editModeActive; }
    // Opens the panel when it is closed or closing, closes it when open or opening.
    void ToggleMenu();
    // Where the line rests under the title while the panel is closed (the title moves with
    // the window's shape and its safe area); a closed, still line goes there at once.
    void setClosedTarget(platform::Vec2 target);
    // Off at once when on; on EDIT_MODE_DELAY later when off. The button's pictures and text
    // take their colour and label at once.
    void ToggleEditMode();
    // Loads the menu scene.
    void GotoMenu();
    // Restarts the level after a fade (the attempt counts as a restart).
    void Retry();

protected:
    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    void MoveLineToTarget(platform::Vec2 target, bool open);
    void stepLine(float dt);
    void setPaused(bool paused);
    void showFocus();
    void handleKeys();

    struct LineAnimation {
        platform::Vec2 start, target;
        bool open = false;
        float elapsed = 0;
    };
    std::optional<LineAnimation> line_;
    std::optional<float> editModeIn_;  // seconds left before placement mode comes on
    bool paused_ = false;
    bool retrying_ = false;
    int focus_ = -1;  // index in focusButtons; -1: no focus shown (opened by a pointer)
    int heldDirection_ = 0;
};

// On a button: its click returns to the menu scene.
class GotoMainLevelOnLick final : public platform::Component {
protected:
    void awake() override;
};

// Builds the band's buttons and the panel under the canvas root `hud` and returns the
// driver, wired to the turn engine (its menuOpen) and the pads (their placement mode). With
// the device's screen switches (`screen`, not owned) the settings offer auto-rotation.
DriverMenu& buildLevelMenu(platform::GameObject& hud, engine::GameRules& rules,
                           presentation::JoystickUpdater& pad1, presentation::JoystickUpdater& pad2,
                           platform::ScreenBackend* screen = nullptr);

// The auto-rotation button: shows the player's choice and flips it (stored, then applied).
class AutoRotationToggle final : public platform::Component {
public:
    platform::Ref<platform::UIButton> button;
    platform::Ref<platform::UIText> text;
    platform::ScreenBackend* screen = nullptr;  // not owned

    // Flips the remembered choice and applies it to the screen.
    void Toggle();

protected:
    void awake() override;
    void update() override;  // the label follows the choice
};

}  // namespace zelvane::scenes
