// Interface layout.
#include "platform/render/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/render/text_layout.h"
#include "platform/render/ui_layout.h"

namespace zelvane::platform {

// Works out where widgets lie on a canvas, and which line breaks and font size a text gets.
// layoutOf climbs the parents to a Canvas, and childNode then places each widget on the way back
// down. A node holds a rectangle before its own scale and rotation, plus a matrix that takes it to
// canvas units, so points must pass through the matrix, or its inverse for hit tests.
bool UiNode::contains(Vec2 p) const {
    // Back into the node's frame and test against the rectangle.
    const float det = toCanvas.a * toCanvas.d - toCanvas.b * toCanvas.c;
    // A node scaled to zero on an axis has no inverse, so it contains no point.
    if (std::abs(det) < 1e-12f) return false;
    const float x = p.x - toCanvas.tx, y = p.y - toCanvas.ty;
    const Vec2 local{(toCanvas.d * x - toCanvas.b * y) / det,
                     (-toCanvas.c * x + toCanvas.a * y) / det};
    return rect.contains(local);
}

// The root rectangle in canvas units: 1920 x 1080 pixels at scaleFactor 2 give 960 x 540. A factor
// of zero or less counts as 1.
UiNode canvasNode(const Canvas& canvas) {
    const Engine& e = canvas.gameObject().engine();
    const float sf = canvas.scaleFactor > 0 ? canvas.scaleFactor : 1;
    UiNode n;
    n.rect = {0, 0, static_cast<float>(e.screenWidth()) / sf,
              static_cast<float>(e.screenHeight()) / sf};
    if (canvas.fitSafeArea) {
        const Insets& in = e.safeArea();
        n.rect = {in.left / sf, in.bottom / sf,
                  std::max(n.rect.w - (in.left + in.right) / sf, 0.0f),
                  std::max(n.rect.h - (in.top + in.bottom) / sf, 0.0f)};
    }
    n.pivot = {n.rect.x + n.rect.w / 2, n.rect.y + n.rect.h / 2};
    return n;
}

// With a parent 200 wide at x 0, anchors 0 and 1, sizeDelta -20 and pivot 0.5, the width is 180,
// the pivot lands at 100 and the rectangle starts at 10.
UiNode childNode(const UiNode& parent, const RectTransform& rt, Vec2 scale, float rotationZ) {
    const Rect& P = parent.rect;
    const Vec2 aMin{P.x + rt.anchorMin.x * P.w, P.y + rt.anchorMin.y * P.h};
    const Vec2 aMax{P.x + rt.anchorMax.x * P.w, P.y + rt.anchorMax.y * P.h};
    const Vec2 size{aMax.x - aMin.x + rt.sizeDelta.x, aMax.y - aMin.y + rt.sizeDelta.y};
    const Vec2 anchorRef{aMin.x + (aMax.x - aMin.x) * rt.pivot.x,
                         aMin.y + (aMax.y - aMin.y) * rt.pivot.y};
    const Vec2 pivot = anchorRef + rt.anchoredPosition;
    UiNode n;
    n.rect = {pivot.x - size.x * rt.pivot.x, pivot.y - size.y * rt.pivot.y, size.x, size.y};
    n.pivot = pivot;
    const float rad = rotationZ * 0.017453292519943295f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    // T(pivot) * R * S * T(-pivot)
    Affine2 local{cs * scale.x, -sn * scale.y, sn * scale.x, cs * scale.y, 0, 0};
    // The translation is still zero here, so this shows where scale and rotation alone would move
    // the pivot; subtracting it keeps the pivot fixed. With the pivot at x 100 and scale 2, tx is
    // -100, and x 110 maps to 120.
    const Vec2 moved = local.apply(pivot);
    local.tx = pivot.x - moved.x;
    local.ty = pivot.y - moved.y;
    n.toCanvas = parent.toCanvas * local;
    return n;
}

// Fails, leaving out untouched, when the chain of parents reaches an object with neither
// component, or ends, before a Canvas is found. A parent with both components is treated as a
// widget.
bool layoutOf(const RectTransform& rt, UiNode& out) {
    const GameObject& o = rt.gameObject();
    const GameObject* parent = o.parent();
    UiNode parentNode;
    if (parent == nullptr) return false;
    if (auto* prt = parent->getComponent<RectTransform>()) {
        if (!layoutOf(*prt, parentNode)) return false;
    } else if (auto* canvas = parent->getComponent<Canvas>()) {
        parentNode = canvasNode(*canvas);
    } else {
        return false;
    }
    const Vec3& s = o.transform().localScale;
    out = childNode(parentNode, rt, {s.x, s.y}, o.transform().localEulerAngles.z);
    return true;
}

Rect RectTransform::rect() const {
    UiNode n;
    if (!layoutOf(*this, n)) return {};
    const Vec2 p0 = n.toCanvas.apply({n.rect.x, n.rect.y});
    const Vec2 p1 = n.toCanvas.apply({n.rect.x + n.rect.w, n.rect.y + n.rect.h});
    // A negative scale swaps the corners, hence the minimum and the absolute size.
    return {std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::abs(p1.x - p0.x),
            std::abs(p1.y - p0.y)};
}

Vec2 RectTransform::screenPosition() const {
    UiNode n;
    if (!layoutOf(*this, n)) return {};
    const Canvas* c = canvas();
    const float sf = c && c->scaleFactor > 0 ? c->scaleFactor : 1;
    const Vec2 centre = n.toCanvas.apply({n.rect.x + n.rect.w / 2, n.rect.y + n.rect.h / 2});
    return centre * sf;
}

Canvas* RectTransform::canvas() const { return gameObject().getComponentInParent<Canvas>(); }

// Size 24 at scale 0.65 may shrink to 15.6; size 16 stops at 12 rather than 10.4; size 10 stays at
// 10.
float UIText::minFontSize() const {
    return std::min(fontSize, std::max(fontSize * minFontScale, READABLE_SIZE));
}

// The returned reference points at the cached layout, so a later call with different inputs
// overwrites what it shows.
const TextLayout& UIText::layout(RenderBackend& measure, Vec2 box, float pixelsPerUnit) const {
    const LayoutKey& last = laidOutFor_;
    if (last.text == text && last.fontSize == fontSize && last.minFontScale == minFontScale &&
        last.pixelsPerUnit == pixelsPerUnit && last.box == box && last.bold == bold &&
        last.wrap == wrap && last.measure == &measure)
        return layout_;  // checked field by field: no copy of the text every frame
    laidOutFor_ = {text, fontSize, minFontScale, pixelsPerUnit, box, bold, wrap, &measure};
    TextLayout& out = layout_;
    out = {};
    if (text.empty()) {
        out.fits = true;
        return out;
    }
    // Whole pixel sizes, as the font is opened at; the largest first.
    const int largest = fontPixelSize(fontSize * pixelsPerUnit);
    // Rounded up so the limit is not undercut, less a little so that float noise cannot add a
    // whole pixel. Capping it at largest makes the loop below run at least once.
    const int smallest =
        std::min(largest, fontPixelSize(std::ceil(minFontSize() * pixelsPerUnit - 1e-3f)));
    constexpr float SLACK = 0.5f;  // pixels of rounding
    for (int px = largest; px >= smallest; --px) {
        const auto size = static_cast<float>(px);
        // Wrapped afresh at each size, since a smaller font fits more words on a line. If no size
        // fits, the smallest one's result stays in out with fits false.
        out.lines = wrap ? wrapWords(text, box.x + SLACK,
                                     [&](std::string_view line) {
                                         return measure.measureText(line, size, bold).x;
                                     })
                         : text;
        out.pixelSize = size;
        out.size = measure.measureText(out.lines, size, bold);
        out.fits = out.size.x <= box.x + SLACK && out.size.y <= box.y + SLACK;
        if (out.fits) break;
    }
    return out;
}

}  // namespace zelvane::platform
