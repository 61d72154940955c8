// Fits the camera to the screen's shape: zoom and height for the menu or the play scene,
// and the interface scale from the screen's pixel size. Runs after all per-frame updates.
#pragma once

#include <vector>

#include "platform/game_object.h"
#include "platform/object.h"

namespace zelvane::platform {
class Camera;
class Canvas;
}  // namespace zelvane::platform

namespace zelvane::presentation {

class CameraSizeFromRatio final : public platform::Component {
public:
    // Scene settings.
    bool modeMenu = false;
    std::vector<platform::Ref<platform::Canvas>> canvasScalers;

    // The interface scale for a screen whose smaller side has `pixels` pixels.
    static float interfaceScale(int pixels);
    // Applies the fitting now (also done every frame).
    void apply();

protected:
    void awake() override;
    void lateUpdate() override { apply(); }

private:
    platform::Ref<platform::Camera> _cam;
};

}  // namespace zelvane::presentation
