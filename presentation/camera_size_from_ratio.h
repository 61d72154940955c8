// Fits the camera to the screen's shape: zoom and height for the menu, or, in the play scene,
// the board fitted to the window beside the on-screen pads (presentation/screen_layout.h), and
// the interface scale from the screen's pixel size. Runs after all per-frame updates.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/object.h"
#include "presentation/screen_layout.h"

namespace zelvane::platform {
class Camera;
class Canvas;
class ScreenBackend;
class Tilemap;
}  // namespace zelvane::platform

namespace zelvane::presentation {

class JoystickUpdater;

class CameraSizeFromRatio final : public platform::Component {
public:
    // Scene settings.
    bool modeMenu = false;
    std::vector<platform::Ref<platform::Canvas>> canvasScalers;
    // Play scene: the level's map, whose cells the camera shows whole and centred. Without it
    // the camera keeps the fixed play-scene zoom (size 7, or 6 / aspect in portrait).
    platform::Ref<platform::Tilemap> board;
    // Play scene: the heroes' pads, placed beside the board; those active in the scene are
    // the ones shown (the turn engine activates one per hero).
    std::array<platform::Ref<JoystickUpdater>, 2> pads;
    // The device's screen switches (not owned; null: none): auto-rotation is applied when the
    // scene loads and whenever the application regains the focus (ScreenRotation).
    platform::ScreenBackend* screen = nullptr;

    // The board shown while the map holds no tiles yet (world units).
    static constexpr platform::Rect DEFAULT_BOARD{-5, -3, 10, 7};

    // The world rectangle of the map's cells (from its cell bounds), or nothing without tiles.
    static std::optional<platform::Rect> cellsOf(const platform::Tilemap& map);
    // The interface scale for a screen whose smaller side has `pixels` pixels.
    static float interfaceScale(int pixels);
    // Applies the fitting now (also done every frame).
    void apply();
    // The play scene's layout as of the last apply() (meaningful only with a board).
    const ScreenLayout& layout() const { return layout_; }

protected:
    void awake() override;
    void lateUpdate() override;

private:
    // Camera and pads from the screen layout of the map's cells.
    void applyBoardLayout(platform::Camera* cam, float scale);

    platform::Ref<platform::Camera> _cam;
    ScreenLayout layout_;
    int focusGains_ = 0;
};

}  // namespace zelvane::presentation
