// Camera and interface fitting.
#include "presentation/camera_size_from_ratio.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/tilemap.h"
#include "platform/screen.h"
#include "presentation/joystick_updater.h"
#include "presentation/screen_rotation.h"

namespace zelvane::presentation {

using platform::Camera;

// Fits the camera, the canvases and the touch pads to the window, once on waking and again after
// each frame's updates. apply() is the single path: it sets the canvas scale from the smaller
// screen side, then either hands the play scene to applyBoardLayout, which turns the map's cells
// into a layout request and copies the answer to camera and pads, or picks a fixed zoom from the
// aspect. The zoom is rewritten every frame, so a value set elsewhere does not last.
void CameraSizeFromRatio::awake() {
    _cam = gameObject().getComponent<Camera>();
    if (!_cam) _cam = Camera::main(engine());
    // Taken before the first toggle, so that lateUpdate repeats it only after a further focus
    // gain.
    if (screen != nullptr) focusGains_ = screen->focusGains();
    ScreenRotation::ToggleAutoRotation(screen);
    apply();
}

void CameraSizeFromRatio::lateUpdate() {
    // Back from elsewhere: the device's setting may have changed meanwhile.
    if (screen != nullptr && screen->focusGains() != focusGains_) {
        focusGains_ = screen->focusGains();
        ScreenRotation::ToggleAutoRotation(screen);
    }
    apply();
}

// Each bound belongs to the next step: 720 gives 1.5, and 1080 gives 2.
float CameraSizeFromRatio::interfaceScale(int m) {
    if (m < 720) return 1;
    if (m < 1024) return 1.5f;
    if (m < 1280) return 2;
    if (m < 2560) return 3;
    return 4;
}

void CameraSizeFromRatio::apply() {
    const int m = std::min(engine().screenWidth(), engine().screenHeight());
    const float scale = interfaceScale(m);
    // The canvases first: the pads' screen positions below depend on their scale.
    for (auto& c : canvasScalers)
        if (c) c->scaleFactor = scale;
    Camera* cam = _cam.get();
    // The menu mode wins over a board. This branch runs even without a camera, because the pads
    // still need their places.
    if (!modeMenu && board) {
        applyBoardLayout(cam, scale);
    } else if (cam != nullptr) {
        const float aspect = cam->aspect();
        if (modeMenu) {
            cam->orthographicSize = aspect < 1 ? 10.0f : 9.0f;
        } else {
            auto& p = cam->transform().localPosition;
            p.y = 1.1f;
            cam->orthographicSize = 7;
            if (aspect < 1) {
                // Size times aspect stays 6 and height plus size stays 8: at aspect 0.5 the size
                // is 12 and y is -4.
                cam->orthographicSize = 6 / aspect;
                p.y = 8 - cam->orthographicSize;
            }
        }
    }
}

std::optional<platform::Rect> CameraSizeFromRatio::cellsOf(const platform::Tilemap& map) {
    const platform::BoundsInt cells = map.cellBounds();
    if (cells.size.x <= 0 || cells.size.y <= 0) return std::nullopt;
    const platform::Vec3 corner = map.cellToWorld(cells.position);
    // Cell counts serve directly as world width and height, which fits cells one unit wide and
    // high.
    return platform::Rect{corner.x, corner.y, static_cast<float>(cells.size.x),
                          static_cast<float>(cells.size.y)};
}

void CameraSizeFromRatio::applyBoardLayout(Camera* cam, float scale) {
    const platform::Rect world = cellsOf(*board).value_or(DEFAULT_BOARD);
    int shown = 0;
    for (const auto& pad : pads)
        if (pad && pad->gameObject().activeInHierarchy()) ++shown;

    ScreenLayoutRequest request;
    request.width = engine().screenWidth();
    request.height = engine().screenHeight();
    request.canvasScale = scale;
    request.board = world;
    request.pads = shown;
    request.safeArea = engine().safeArea();
    layout_ = layoutScreen(request);

    if (cam != nullptr) {
        auto& p = cam->transform().localPosition;
        p.x = layout_.cameraCentre.x;
        p.y = layout_.cameraCentre.y;
        cam->orthographicSize = layout_.orthographicSize;
    }
    // Hidden pads are placed too, although only the shown ones count in the request.
    for (const auto& ref : pads) {
        JoystickUpdater* pad = ref.get();
        if (pad == nullptr) continue;
        // Player two's pad mirrors this place (JoystickUpdater).
        pad->inputStaticAnchoredPosition = layout_.padAnchor;
        if (platform::GameObject* root = pad->virtualJoystick.get())
            root->transform().localScale = {layout_.padScale, layout_.padScale, 1};
        // At once: touches read the pad's place before its next update.
        pad->placeFixedPad();
    }
}

}  // namespace zelvane::presentation
