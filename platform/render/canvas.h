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

class UIText final : public Component {
public:
    DrawKind drawKind() const override { return DrawKind::UIText; }
    std::string text;
    float fontSize = 24;  // canvas units
    Color color;
    TextAlign align = TextAlign::Center;
    bool bold = false;
    bool wrap = true;  // wrap at the rectangle's width
};

}  // namespace zelvane::platform
