// The plain screens' building blocks.
#include "scenes/screen_kit.h"

#include "platform/engine.h"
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

std::string fill(std::string format, const std::string& value) {
    const auto at = format.find("{0}");
    if (at != std::string::npos) format.replace(at, 3, value);
    return format;
}

}  // namespace zelvane::scenes::kit
