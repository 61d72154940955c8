// Camera and interface fitting.
#include "presentation/camera_size_from_ratio.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"

namespace zelvane::presentation {

using platform::Camera;

void CameraSizeFromRatio::awake() {
    _cam = gameObject().getComponent<Camera>();
    if (!_cam) _cam = Camera::main(engine());
    apply();
}

float CameraSizeFromRatio::interfaceScale(int m) {
    if (m < 720) return 1;
    if (m < 1024) return 1.5f;
    if (m < 1280) return 2;
    if (m < 2560) return 3;
    return 4;
}

void CameraSizeFromRatio::apply() {
    if (Camera* cam = _cam.get()) {
        const float aspect = cam->aspect();
        if (modeMenu) {
            cam->orthographicSize = aspect < 1 ? 10.0f : 9.0f;
        } else {
            auto& p = cam->transform().localPosition;
            p.y = 1.1f;
            cam->orthographicSize = 7;
            if (aspect < 1) {
                cam->orthographicSize = 6 / aspect;
                p.y = 8 - cam->orthographicSize;
            }
        }
    }
    const int m = std::min(engine().screenWidth(), engine().screenHeight());
    const float scale = interfaceScale(m);
    for (auto& c : canvasScalers)
        if (c) c->scaleFactor = scale;
}

}  // namespace zelvane::presentation
