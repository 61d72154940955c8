// The screen-space interface: a Canvas (on a root object) draws its descendants over the
// world, laid out by their RectTransforms in canvas units (pixels / scaleFactor). Children
// draw in hierarchy order.
#pragma once

#include <string>

#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/render/render_backend.h"
#include "platform/render/sprite.h"

namespace zelvane::platform {

class Canvas final : public Component {
public:
    // Canvas units to pixels; the interface scale of the device (1, 1.5, 2, 3 or 4).
    float scaleFactor = 1;
    int sortingOrder = 0;
    // Lays the top widgets out in the screen's safe area (Engine::safeArea) instead of the
    // whole screen: for buttons and texts a notch must not cover.
    bool fitSafeArea = false;
};

// Where a widget sits inside its parent's rectangle (the canvas for top widgets).
// Anchors are fractions of the parent rectangle; anchoredPosition is the offset of the
// pivot from the anchor point, in canvas units; sizeDelta adds to the anchored extent.
class RectTransform final : public Component {
public:
    DrawKind drawKind() const override { return DrawKind::RectTransform; }
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};

    // Convenience: a fixed-size widget anchored at one point of its parent.
    void place(Vec2 anchor, Vec2 position, Vec2 size) {
        anchorMin = anchorMax = anchor;
        anchoredPosition = position;
        sizeDelta = size;
    }
    // Fills the parent, inset by a margin on every side.
    void stretch(float margin = 0) {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        anchoredPosition = {0, 0};
        sizeDelta = {-2 * margin, -2 * margin};
    }

    // The rectangle in canvas units, origin at the canvas' bottom-left; includes the
    // object's scale about the pivot.
    Rect rect() const;
    // The centre of the rectangle in screen pixels (origin bottom-left).
    Vec2 screenPosition() const;
    // The canvas this widget is drawn by, or null.
    Canvas* canvas() const;
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

class UIImage final : public Component {
public:
    DrawKind drawKind() const override { return DrawKind::Image; }
    Sprite sprite;  // empty: a plain rectangle of the colour
    Color color;
    FillMethod fillMethod = FillMethod::None;
    // Part shown, 0 to 1 (radial fills start at the top and go clockwise).
    float fillAmount = 1;
    bool preserveAspect = false;
    BlendMode blend = BlendMode::Alpha;
    // Takes pointer input: the pointer over it counts as over the interface.
    bool raycastTarget = false;
};

// Where a UIText's words land in its rectangle: the lines it breaks into and the size they are
// drawn at. Pixels of the output.
struct TextLayout {
    std::string lines;    // the text with a '\n' at every line break
    float pixelSize = 0;  // the font size drawn
    Vec2 size;            // width of the widest line, height of all lines
    bool fits = false;    // the lines lie within the box (else: the smallest size, overflowing)
};

// A text that keeps to its rectangle: it wraps first (on word boundaries, at the rectangle's
// width), then shrinks its font, step by step down to minFontSize(), until its lines fit the
// rectangle's width and height. A text that fits nowhere is drawn at the smallest size.
class UIText final : public Component {
public:
    // Below this many canvas units a text stops being readable on a phone: it never shrinks
    // further (a text set smaller than this keeps its size).
    static constexpr float READABLE_SIZE = 12;

    DrawKind drawKind() const override { return DrawKind::UIText; }
    std::string text;
    float fontSize = 24;  // canvas units
    Color color;
    TextAlign align = TextAlign::Center;
    bool bold = false;
    bool wrap = true;  // may break lines at the rectangle's width (else only at '\n')
    // The smallest font as a fraction of fontSize (1: never shrinks).
    float minFontScale = 0.65f;

    // The smallest size the text may shrink to, canvas units: fontSize * minFontScale, but not
    // below READABLE_SIZE, and never above fontSize.
    float minFontSize() const;
    // Lays the text out in a box of `box` pixels, `pixelsPerUnit` output pixels to a canvas unit
    // of font size, measuring with `measure`. Remembers the last answer: calling again with
    // the same text, settings and box measures nothing.
    const TextLayout& layout(RenderBackend& measure, Vec2 box, float pixelsPerUnit) const;

private:
    struct LayoutKey {
        std::string text;
        float fontSize = 0, minFontScale = 0, pixelsPerUnit = 0;
        Vec2 box;
        bool bold = false, wrap = false;
        const RenderBackend* measure = nullptr;
    };
    mutable LayoutKey laidOutFor_;
    mutable TextLayout layout_;
};

}  // namespace zelvane::platform
