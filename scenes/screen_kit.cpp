// The plain screens' building blocks.
#include "scenes/screen_kit.h"

#include <cmath>

#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/sprite.h"
#include "presentation/camera_size_from_ratio.h"
#include "scenes/style.h"

namespace zelvane::scenes::kit {

using namespace platform;

GameObject& screen(Engine& engine, const char* name) {
    GameObject& root = engine.createObject(name);
    Canvas& canvas = root.addComponent<Canvas>();
    GameObject& shade = engine.createObject("Vignette", &root);
    shade.addComponent<RectTransform>().stretch();
    auto& img = shade.addComponent<UIImage>();
    img.sprite = Sprite{"ui/vignette.svg"};
    img.color = {1, 1, 1, 0.85f};
    GameObject& cameraObject = engine.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    cameraObject.transform().localPosition = {0, 0, -10};
    cameraObject.addComponent<Camera>().backgroundColor = style::BACKGROUND;
    auto& fit = cameraObject.addComponent<presentation::CameraSizeFromRatio>();
    fit.modeMenu = true;
    fit.canvasScalers = {&canvas};
    return root;
}

UIText& text(Engine& engine, GameObject& parent, const char* name, Vec2 anchor, Vec2 position,
             Vec2 size, float fontSize, Color color, bool bold) {
    GameObject& o = engine.createObject(name, &parent);
    o.addComponent<RectTransform>().place(anchor, position, size);
    auto& t = o.addComponent<UIText>();
    t.fontSize = fontSize;
    t.color = color;
    t.bold = bold;
    return t;
}

UIImage& rect(Engine& engine, GameObject& parent, const char* name, Vec2 anchor, Vec2 position,
              Vec2 size, Color color, const char* sprite) {
    GameObject& o = engine.createObject(name, &parent);
    o.addComponent<RectTransform>().place(anchor, position, size);
    auto& img = o.addComponent<UIImage>();
    img.color = color;
    if (sprite != nullptr) img.sprite = Sprite{sprite, size};
    return img;
}

namespace {
// The focus ring's slow glow, so that the eye finds it.
class FocusGlow final : public Component {
protected:
    void update() override {
        if (auto* img = gameObject().getComponent<UIImage>()) {
            const double t = engine().clock().now();
            img->color.a = 0.8f + 0.2f * static_cast<float>(std::sin(t * 4.0));
        }
    }
};
}  // namespace

UIImage& focusRing(Engine& engine, GameObject& widget, float margin) {
    GameObject& o = engine.createObject("FocusRing", &widget);
    o.addComponent<RectTransform>().stretch(-margin);
    auto& img = o.addComponent<UIImage>();
    img.sprite = Sprite{"ui/focus_ring.svg"};
    img.color = Color::white();  // the picture has its own colours
    o.addComponent<FocusGlow>();
    o.setActive(false);
    return img;
}

std::string fill(std::string format, const std::string& value) {
    const auto at = format.find("{0}");
    if (at != std::string::npos) format.replace(at, 3, value);
    return format;
}

}  // namespace zelvane::scenes::kit
