// The plain screens' building blocks.
#include "scenes/screen_kit.h"

#include <cmath>
#include <utility>
#include <vector>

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

// Creates two root objects, the canvas and the tagged camera, and returns only the canvas root;
// the vignette becomes its first child, before any widget the caller adds.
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
    // The canvas root gets its scale from this component, so a canvas left out of the list would
    // not follow the screen.
    fit.canvasScalers = {&canvas};
    return root;
}

// The string itself is left unset: the caller writes it through the returned reference, as
// buildChapterPanel does for its Close button.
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

// Goes through widget() with the anchor at the parent's centre, so a position of {0, 0} centres
// the text and positive and negative offsets count from there.
UIText& label(GameObject& parent, const char* name, Vec2 position, Vec2 size, float fontSize,
              bool bold, Color color, TextAlign align) {
    auto& t = widget(parent, name, {0.5f, 0.5f}, position, size).addComponent<UIText>();
    t.fontSize = fontSize;
    t.bold = bold;
    t.color = color;
    t.align = align;
    return t;
}

UIImage& rect(Engine& engine, GameObject& parent, const char* name, Vec2 anchor, Vec2 position,
              Vec2 size, Color color, const char* sprite) {
    GameObject& o = engine.createObject(name, &parent);
    o.addComponent<RectTransform>().place(anchor, position, size);
    auto& img = o.addComponent<UIImage>();
    img.color = color;
    // Without a picture the image keeps its default sprite and shows as a flat rectangle of
    // `color`; with one, the sprite takes the same size as the widget.
    if (sprite != nullptr) img.sprite = Sprite{sprite, size};
    return img;
}

namespace {
// The focus ring's slow glow, so that the eye finds it: every picture of the ring breathes
// around its own alpha.
class FocusGlow final : public Component {
public:
    // Each image with the alpha it was given at the start. The update overwrites the image's own
    // alpha every frame, so scaling that value instead of this stored one would compound from
    // frame to frame.
    std::vector<std::pair<Ref<UIImage>, float>> parts;

protected:
    void update() override {
        const double t = engine().clock().now();
        // Swings between 0.6 and 1.0, one breath in about 1.6 seconds (2 pi / 4). A halo strip
        // with a base alpha of 0.3 thus moves between 0.18 and 0.3.
        const float k = 0.8f + 0.2f * static_cast<float>(std::sin(t * 4.0));
        for (auto& [img, alpha] : parts)
            if (img) img->color.a = alpha * k;
    }
};

// One side of a square ring: a strip along an edge of the ring's rectangle.
UIImage& edge(Engine& engine, GameObject& ring, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
              Vec2 size, Color color) {
    GameObject& o = engine.createObject("edge", &ring);
    auto& rt = o.addComponent<RectTransform>();
    rt.anchorMin = anchorMin;
    rt.anchorMax = anchorMax;
    rt.pivot = pivot;
    // Along the axis where the two anchors differ, the size is added to the span between them, so
    // 0 means the full side. The pivot lies on the edge itself, which makes the strip grow
    // inwards.
    rt.sizeDelta = size;
    auto& img = o.addComponent<UIImage>();
    img.color = color;
    return img;
}

// A square frame of strips `thickness` wide, inside the rectangle of `frame`.
void squareFrame(Engine& engine, GameObject& frame, float thickness, Color color, FocusGlow& glow) {
    const float t = thickness;
    // Top and bottom run the full width; left and right are shortened by one thickness at each
    // end. The corners are then covered once only, which matters for a translucent colour:
    // overlapping strips would show brighter squares there.
    UIImage* sides[] = {
        &edge(engine, frame, {0, 1}, {1, 1}, {0.5f, 1}, {0, t}, color),
        &edge(engine, frame, {0, 0}, {1, 0}, {0.5f, 0}, {0, t}, color),
        &edge(engine, frame, {0, 0}, {0, 1}, {0, 0.5f}, {t, -2 * t}, color),
        &edge(engine, frame, {1, 0}, {1, 1}, {1, 0.5f}, {t, -2 * t}, color),
    };
    for (UIImage* side : sides) glow.parts.emplace_back(side, color.a);
}
}  // namespace

GameObject& focusRing(Engine& engine, GameObject& widget, float margin, RingShape shape) {
    GameObject& ring = engine.createObject("FocusRing", &widget);
    // A negative inset grows the ring beyond the widget on all sides: a margin of 4 makes it 8
    // units wider and higher than the widget.
    ring.addComponent<RectTransform>().stretch(-margin);
    auto& glow = ring.addComponent<FocusGlow>();
    if (shape == RingShape::Rounded) {
        auto& img = ring.addComponent<UIImage>();
        img.sprite = Sprite{"ui/focus_ring.svg"};
        img.color = Color::white();  // the picture has its own colours
        glow.parts.emplace_back(&img, 1.0f);
    } else {
        // A crisp line in the accent colour, and a faint halo just outside it.
        GameObject& halo = engine.createObject("halo", &ring);
        // Three units larger than the ring on each side, with strips 3 thick drawn inwards, so the
        // halo ends exactly where the ring's crisp line begins.
        halo.addComponent<RectTransform>().stretch(-3);
        squareFrame(engine, halo, 3, ACCENT.withAlpha(0.3f), glow);
        squareFrame(engine, ring, 2, ACCENT, glow);
    }
    ring.setActive(false);
    return ring;
}

std::string fill(std::string format, const std::string& value) {
    // Only the first marker is replaced, and 3 is its length. A format without a marker comes back
    // unchanged.
    const auto at = format.find("{0}");
    if (at != std::string::npos) format.replace(at, 3, value);
    return format;
}

// Takes the engine from the parent, so builders that hold only a parent object can use it.
GameObject& widget(GameObject& parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size) {
    GameObject& o = parent.engine().createObject(name, &parent);
    o.addComponent<RectTransform>().place(anchor, position, size);
    return o;
}

UIImage& picture(GameObject& parent, const char* name, Vec2 position, Vec2 size, const char* sprite,
                 Color color) {
    GameObject& o = widget(parent, name, {0.5f, 0.5f}, position, size);
    auto& img = o.addComponent<UIImage>();
    img.sprite = Sprite{sprite, size};
    img.color = color;
    return img;
}

}  // namespace zelvane::scenes::kit
