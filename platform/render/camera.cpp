// Camera projection.
#include "platform/render/camera.h"

#include "platform/engine.h"

namespace zelvane::platform {

// Maps between world units and screen pixels for an orthographic view, and chooses the camera to
// draw with. Both conversions use one scale for x and y, taken from the screen height alone, so a
// wider screen shows more of the world instead of stretching it.
float Camera::aspect() const {
    const Engine& e = engine();
    return static_cast<float>(e.screenWidth()) / static_cast<float>(e.screenHeight());
}

// Pixels per world unit: a screen 720 high with orthographicSize 5 gives 720 / 10 = 72. The floor
// on the size keeps the divisor above zero.
float Camera::pixelsPerUnit() const {
    const float size = orthographicSize > 1e-4f ? orthographicSize : 1e-4f;
    return static_cast<float>(engine().screenHeight()) / (2 * size);
}

Vec2 Camera::worldToScreenPoint(Vec3 world) const {
    const Vec3 c = transform().position();
    const float ppu = pixelsPerUnit();
    return {(world.x - c.x) * ppu + static_cast<float>(engine().screenWidth()) / 2,
            (world.y - c.y) * ppu + static_cast<float>(engine().screenHeight()) / 2};
}

Vec3 Camera::screenToWorldPoint(Vec2 screen) const {
    const Vec3 c = transform().position();
    const float ppu = pixelsPerUnit();
    return {(screen.x - static_cast<float>(engine().screenWidth()) / 2) / ppu + c.x,
            (screen.y - static_cast<float>(engine().screenHeight()) / 2) / ppu + c.y, 0};
}

// A cached camera that still qualifies is returned without a search, even if a tagged one has been
// enabled since.
Camera* Camera::main(Engine& engine) {
    // The last answer while it still holds: an active, enabled camera of a loaded scene.
    if (auto* cached = static_cast<Camera*>(engine.cachedMainCamera());
        cached != nullptr && cached->enabled() && cached->gameObject().activeInHierarchy())
        return cached;
    Camera* first = nullptr;
    for (Camera* c : engine.scene().findComponents<Camera>()) {
        if (!c->enabled()) continue;
        if (c->gameObject().compareTag("MainCamera")) {
            first = c;
            break;
        }
        if (first == nullptr) first = c;
    }
    engine.setCachedMainCamera(first);
    return first;
}

}  // namespace zelvane::platform
