// Layout of interface widgets: where a RectTransform lands in canvas units. Shared by the
// scene renderer (drawing) and the interface's pointer tests.
#pragma once

#include <cmath>

#include "platform/math.h"

namespace zelvane::platform {

class Canvas;
class RectTransform;

// 2D affine map: (x, y) -> (a x + b y + tx, c x + d y + ty).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + b * o.c, a * o.b + b * o.d,        c * o.a + d * o.c,
                c * o.b + d * o.d, a * o.tx + b * o.ty + tx, c * o.tx + d * o.ty + ty};
    }
    float scaleX() const { return std::sqrt(a * a + c * c); }
    float scaleY() const { return std::sqrt(b * b + d * d); }
    // Counter-clockwise rotation in degrees.
    float rotation() const { return std::atan2(c, a) * 57.29577951308232f; }
};

// A laid-out widget: its rectangle in its own frame, and the map from that frame to canvas
// units (origin at the canvas' bottom-left, y up).
struct UiNode {
    Rect rect;
    Vec2 pivot;  // the pivot point, in the node's frame
    Affine2 toCanvas;
    // Canvas units of the rectangle's pivot and corners.
    Vec2 pivotInCanvas() const { return toCanvas.apply(pivot); }
    bool contains(Vec2 canvasPoint) const;
};

// The node of the whole canvas (its size is the screen in canvas units).
UiNode canvasNode(const Canvas& canvas);
// The node of a widget inside its parent's node; `scale` and `rotationZ` come from the
// widget object's transform.
UiNode childNode(const UiNode& parent, const RectTransform& rt, Vec2 scale, float rotationZ);
// The node of a widget, laid out through all its ancestors; false when it is not under a
// canvas.
bool layoutOf(const RectTransform& rt, UiNode& out);

}  // namespace zelvane::platform
