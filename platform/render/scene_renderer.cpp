// The render pass: world objects sorted by order, then the interface canvases.
#include "platform/render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/engine.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/line_renderer.h"
#include "platform/render/render_backend.h"
#include "platform/render/shader_lod.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_mesh.h"
#include "platform/render/tilemap.h"
#include "platform/render/ui_layout.h"

namespace zelvane::platform {

namespace {

// The world-to-pixel mapping shared by the world drawing functions. World y points up and pixel y
// down, so only the y term is subtracted. The four edge methods give the visible area in world
// units; they divide by ppu, so it must not be zero.
struct View {
    Vec3 camera;
    float ppu = 1;
    float width = 1, height = 1;
    // World to output pixels (origin top-left).
    Vec2 toPixels(Vec3 w) const {
        // With the camera at (0, 0), ppu 32 and a 640 x 360 output, the world point (1, 1) lands
        // on pixel (352, 148).
        return {(w.x - camera.x) * ppu + width / 2, height / 2 - (w.y - camera.y) * ppu};
    }
    float left() const { return camera.x - width / 2 / ppu; }
    float right() const { return camera.x + width / 2 / ppu; }
    float bottom() const { return camera.y - height / 2 / ppu; }
    float top() const { return camera.y + height / 2 / ppu; }
};

// One entry per drawable component, so an object with two of them appears twice. The keys are
// copied once, before sorting. The component pointer is borrowed from its object and is used only
// within the same render pass.
struct Item {
    int order;
    float z;
    float y;
    size_t seq;
    Component* component;
};

// Nearest whole pixel (halves up), without a call into the maths library per tile edge.
inline float snap(float v) {
    const float r = v + 0.5f;
    // The cast truncates towards zero, which lands one too high for negative fractions; the step
    // back turns it into a floor. For v = -2.7, r is -2.2, the cast gives -2 and the result is -3.
    auto i = static_cast<long>(r);
    if (static_cast<float>(i) > r) --i;
    return static_cast<float>(i);
}

// The final level's sweep ("_AnimateOnlyOverY" on the map's material): the cells whose centre
// lies above that height are taken by the machine, drawn tinted and, at the quality level,
// swaying row by row with the map's time; a bright line marks the height.
constexpr Color SWEEP_TINT{0.5f, 0.8f, 1.0f, 1.0f};
constexpr Color SWEEP_LINE{0.45f, 0.95f, 1.0f, 0.9f};

// Marks the sweep height across the full width of the map, built from coloured triangles without a
// picture.
void drawSweepLine(const Tilemap& map, float overY, const View& v, RenderBackend& out) {
    const BoundsInt cells = map.cellBounds();
    const Vec3 origin = map.transform().position();
    const float bottom = origin.y + static_cast<float>(cells.position.y);
    // A height outside the map's rows draws nothing; one exactly on the bottom or top edge still
    // does.
    if (cells.size.x <= 0 || overY < bottom || overY > bottom + static_cast<float>(cells.size.y))
        return;
    const float x0 = origin.x + static_cast<float>(cells.position.x);
    const float x1 = x0 + static_cast<float>(cells.size.x);
    // A thin line, and a glow that fades upwards over half a cell.
    const Vec2 a = v.toPixels({x0, overY, 0}), b = v.toPixels({x1, overY, 0});
    // The line keeps at least 2 pixels when zoomed far out. At ppu 64 it is 3.84 pixels thick and
    // the glow 32 pixels high.
    const float line = std::max(2.0f, 0.06f * v.ppu), glow = 0.5f * v.ppu;
    // Same colour with zero alpha, so only the alpha changes between the glow's lower and upper
    // edge.
    const Color clear{SWEEP_LINE.r, SWEEP_LINE.g, SWEEP_LINE.b, 0};
    const Color soft{SWEEP_LINE.r, SWEEP_LINE.g, SWEEP_LINE.b, 0.35f};
    const Vertex g0{{a.x, a.y}, soft, {}}, g1{{b.x, b.y}, soft, {}};
    // Subtracting moves up on screen. Both ends share overY, so a.y also serves for the right-hand
    // corners.
    const Vertex g2{{b.x, a.y - glow}, clear, {}}, g3{{a.x, a.y - glow}, clear, {}};
    const Vertex l0{{a.x, a.y - line / 2}, SWEEP_LINE, {}},
        l1{{b.x, b.y - line / 2}, SWEEP_LINE, {}};
    const Vertex l2{{b.x, b.y + line / 2}, SWEEP_LINE, {}},
        l3{{a.x, a.y + line / 2}, SWEEP_LINE, {}};
    // Glow and line go out in one call, two triangles each, with the glow first.
    out.drawTriangles({g0, g1, g2, g0, g2, g3, l0, l1, l2, l0, l2, l3}, nullptr,
                      BlendMode::Additive);
}

// Draws one map in layers: visible tiles, then edge shadows, then the sweep line. Culling, the
// sweep and the sway are worked out per cell by the lambdas below, so a tile and the shadow on its
// cell get the same answers.
void drawTilemap(const Tilemap& map, const View& v, int lod, RenderBackend& out) {
    const Vec3 origin = map.transform().position();
    // A cell is named by its lower-left corner, so the left and bottom limits reach one cell
    // further out. Without that, a cell with its corner just off screen would vanish while part of
    // it still shows.
    const float left = v.left() - origin.x - 1, right = v.right() - origin.x;
    const float bottom = v.bottom() - origin.y - 1, top = v.top() - origin.y;
    // Pixel-exact cell edges, so neighbouring tiles never show a seam.
    auto cellRect = [&](Vec3Int c) {
        // Both edges are rounded from the exact position instead of adding a rounded size. At 33.4
        // pixels per cell, edges at 0, 33.4 and 66.8 become 0, 33 and 67: the cells are 33 and 34
        // wide and still meet.
        const Vec2 lo =
            v.toPixels(origin + Vec3{static_cast<float>(c.x), static_cast<float>(c.y), 0});
        const float l = snap(lo.x), bt = snap(lo.y);
        const float r = snap(lo.x + v.ppu), t = snap(lo.y - v.ppu);
        return Rect{l, t, r - l, bt - t};
    };
    auto visible = [&](Vec3Int c) {
        const auto x = static_cast<float>(c.x), y = static_cast<float>(c.y);
        return x >= left && x <= right && y >= bottom && y <= top;
    };
    // Without a material the time stays 0 and the sweep is off. The sweep is switched on by the
    // property being present, not by its value, so a height of 0 is a valid one.
    const float time = map.material ? map.material->getFloat("_AnimTime") : 0;
    const bool animated = lod >= ShaderLOD::ANIMATED_TILES;
    const bool sweep = map.material && map.material->hasFloat("_AnimateOnlyOverY");
    const float overY = sweep ? map.material->getFloat("_AnimateOnlyOverY") : 0;
    // The test is strict: with the map at y 0 and overY 3.5, row 3 has its centre at 3.5 and is
    // not swept, while row 4 is.
    auto swept = [&](Vec3Int c) {
        return sweep && origin.y + static_cast<float>(c.y) + 0.5f > overY;
    };
    // A swept row's sideways sway, whole pixels, each row a little behind the one above.
    auto sway = [&](Vec3Int c) {
        if (!animated || !swept(c)) return 0.0f;
        // The swing is 0.07 of a cell to each side, so at ppu 64 it reaches 4.48 and rounds to 4
        // pixels. The offset depends only on the row, so tiles side by side move together and keep
        // their common edges.
        return snap(std::sin(time * 4.0f + 1.3f * static_cast<float>(c.y)) * 0.07f * v.ppu);
    };
    for (const auto& t : map.tileDraws()) {
        if (t.sprite->empty() || !visible(t.cell)) continue;
        PictureDraw d;
        d.path = &t.sprite->path;
        d.dst = cellRect(t.cell);
        d.color = t.kind->color;
        if (swept(t.cell)) {
            // The tint multiplies the tile's own colour and leaves its alpha to the steps below.
            d.color = {d.color.r * SWEEP_TINT.r, d.color.g * SWEEP_TINT.g, d.color.b * SWEEP_TINT.b,
                       d.color.a};
            d.dst.x += sway(t.cell);
            if (animated) {
                const float phase = time * 3.0f - 0.9f * static_cast<float>(t.cell.y) +
                                    0.5f * static_cast<float>(t.cell.x);
                // The factor runs between 0.6 and 1, so a swept tile pulses without disappearing.
                d.color.a *= 0.8f + 0.2f * std::sin(phase);
            }
        }
        if (t.kind->shimmer > 0 && animated) {
            // A slow wave across the wall, each cell a little behind its left neighbour.
            const float phase = time * 2.4f - 0.7f * static_cast<float>(t.cell.x + t.cell.y);
            // A shimmer of 0.4 moves the alpha between 60 and 100 percent of its value. On a swept
            // tile this multiplies with the pulse above.
            d.color.a *= 1 - t.kind->shimmer * (0.5f + 0.5f * std::sin(phase));
        }
        d.blend = t.kind->blend;
        out.drawPicture(d);
    }
    // A second loop, so that the shadows lie over all tiles of this map. With a limit from 250 to
    // 299 the shadows are drawn but sway() returns 0, matching the tiles, which stand still too.
    if (!map.edgeShadow.empty() && lod >= ShaderLOD::EDGE_SHADOWS) {
        for (const auto& e : map.edgeDraws()) {
            if (!visible(e.cell)) continue;
            PictureDraw d;
            d.path = &map.edgeShadow.path;
            d.dst = cellRect(e.cell);
            d.dst.x += sway(e.cell);
            d.angle = e.angle;
            out.drawPicture(d);
        }
    }
    // Not tied to the level of detail: the height is marked even when the tiles do not move.
    if (sweep) drawSweepLine(map, overY, v, out);
}

// Turns the sprite's world size, scale and bottom-left pivot into a pixel rectangle with a
// top-left pivot. Fully transparent sprites and those without a picture are dropped first.
void drawSprite(const SpriteRenderer& r, const View& v, RenderBackend& out) {
    if (r.sprite.empty() || r.color.a <= 0) return;
    const Transform& t = r.transform();
    const Vec3 scale = t.lossyScale();
    const float w = r.sprite.size.x * std::abs(scale.x) * v.ppu;
    const float h = r.sprite.size.y * std::abs(scale.y) * v.ppu;
    // Besides skipping what would be invisible, this keeps h at half a pixel or more. The tiled
    // loop below steps by h and divides by it, so it could not end with h at 0.
    if (w < 0.5f || h < 0.5f) return;
    const Vec2 p = v.toPixels(t.position());
    if (r.tiled) {
        // A row of square pictures h wide, left to right from the rectangle's left edge.
        const float left = p.x - w * r.sprite.pivot.x, top = p.y - h * (1 - r.sprite.pivot.y);
        // For w = 70 and h = 20 the pips start at 0, 20, 40 and 60; the last has cut = 0.5 and
        // shows the left half of the picture, 10 pixels wide. The half-pixel margin drops a
        // remainder too thin to see.
        for (float x = 0; x < w - 0.5f; x += h) {
            PictureDraw d;
            d.path = &r.sprite.path;
            const float cut = std::min(1.0f, (w - x) / h);
            d.dst = {left + x, top, h * cut, h};
            d.uv = {0, 0, cut, 1};
            d.color = r.color;
            d.blend = r.blend;
            out.drawPicture(d);
        }
        return;
    }
    PictureDraw d;
    d.path = &r.sprite.path;
    d.dst = {p.x - w * r.sprite.pivot.x, p.y - h * (1 - r.sprite.pivot.y), w, h};
    // Sprite pivots count from the bottom, PictureDraw pivots from the top, hence 1 - y here and
    // in the rectangle above. The pivot then falls on the object's position, which stays fixed
    // under rotation.
    d.pivot = {r.sprite.pivot.x, 1 - r.sprite.pivot.y};
    d.angle = -t.rotationZ();
    d.color = r.color;
    // The size above uses the absolute scale, so the sign of x is turned into a mirror here. A
    // negative scale and flipX together cancel out.
    d.flipX = r.flipX != (scale.x < 0);
    d.blend = r.blend;
    out.drawPicture(d);
}

void drawTextMesh(const TextMesh& m, const View& v, RenderBackend& out) {
    if (m.text.empty() || m.color.a <= 0) return;
    const Transform& t = m.transform();
    // The factors multiply to the font size in pixels: characterSize 0.5, fontSize 24, a scale of
    // 1 and ppu 64 give 32. Only the vertical scale counts, so a stretched object does not distort
    // its letters.
    const float px = m.characterSize * static_cast<float>(m.fontSize) / 24.0f *
                     std::abs(t.lossyScale().y) * v.ppu;
    if (px < 2) return;
    const float wrap = m.wrapWidth > 0 ? m.wrapWidth * v.ppu : 0;
    // Measured with the same text, size, weight and wrap width as the draw below; if they
    // differed, the block would no longer be centred on its object.
    const Vec2 size = out.measureText(m.text, px, m.bold, wrap);
    const Vec2 p = v.toPixels(t.position());
    TextDraw d;
    d.text = m.text;
    d.pixelSize = px;
    d.bold = m.bold;
    d.color = m.color;
    d.align = m.align;
    d.wrapWidth = wrap;
    // The block is centred on the object whatever the alignment, which only selects the edge that
    // drawText starts from. For a block 100 wide at x = 300 the anchor is 250 for left, 350 for
    // right and 300 for centre.
    const float x = m.align == TextAlign::Left    ? p.x - size.x / 2
                    : m.align == TextAlign::Right ? p.x + size.x / 2
                                                  : p.x;
    d.anchor = {x, p.y - size.y / 2};
    out.drawText(d);
}

// Takes two passes over the points: the first sums the world length, the second builds a quad per
// segment, coloured by the distance covered so far.
void drawLine(const LineRenderer& l, const View& v, RenderBackend& out) {
    if (l.positions.size() < 2) return;
    float total = 0;
    for (size_t i = 1; i < l.positions.size(); ++i)
        total += distance(l.positions[i - 1].xy(), l.positions[i].xy());
    // Points that all coincide give a length of 0, which colorAt would divide by.
    if (total <= 0) return;
    const float half = l.width * v.ppu / 2;
    auto colorAt = [&](float along) {
        // The fraction follows length, not the point index: with points at 0, 1 and 4 along the
        // line, the middle one gets a quarter of the way from startColor to endColor.
        const float f = along / total;
        return Color{lerpUnclamped(l.startColor.r, l.endColor.r, f),
                     lerpUnclamped(l.startColor.g, l.endColor.g, f),
                     lerpUnclamped(l.startColor.b, l.endColor.b, f),
                     lerpUnclamped(l.startColor.a, l.endColor.a, f)};
    };
    std::vector<Vertex> tri;
    float along = 0;
    for (size_t i = 1; i < l.positions.size(); ++i) {
        const Vec2 a = v.toPixels(l.positions[i - 1]);
        const Vec2 b = v.toPixels(l.positions[i]);
        const float len = distance(a, b);
        const float segWorld = distance(l.positions[i - 1].xy(), l.positions[i].xy());
        // Too short to give a direction, since the normal divides by len. The distance is still
        // added, so the colours of later segments do not shift.
        if (len < 1e-3f) {
            along += segWorld;
            continue;
        }
        // The segment's direction turned by a right angle and scaled to half the width. A
        // horizontal segment with half = 3 gets (0, 3), so the corners lie 3 pixels to either
        // side.
        const Vec2 n{-(b.y - a.y) / len * half, (b.x - a.x) / len * half};
        const Color ca = colorAt(along), cb = colorAt(along + segWorld);
        along += segWorld;
        const Vertex a0{a + n, ca, {}}, a1{a - n, ca, {}}, b0{b + n, cb, {}}, b1{b - n, cb, {}};
        tri.insert(tri.end(), {a0, a1, b0, b0, a1, b1});
    }
    out.drawTriangles(tri, nullptr, l.blend);
}

// --- interface ---------------------------------------------------------------------------

struct UiContext {
    RenderBackend& out;
    float scaleFactor;
    float screenHeight;
    // Canvas points count up from the bottom-left corner. With a scale of 2 and a screen 720 high,
    // (10, 20) becomes pixel (20, 680).
    Vec2 toPixels(Vec2 canvasPoint) const {
        return {canvasPoint.x * scaleFactor, screenHeight - canvasPoint.y * scaleFactor};
    }
};

// Fills the rectangle clockwise like a clock hand, as a fan of triangles from its centre to its
// border.
void drawRadial(const UIImage& img, const UiNode& n, const UiContext& ui) {
    const float amount = clamp01(img.fillAmount);
    if (amount <= 0) return;
    const Rect& r = n.rect;
    const Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
    // A full turn takes 64 steps and a quarter 16; a very small amount still gets 2.
    const int segments = std::max(2, static_cast<int>(std::ceil(64 * amount)));
    auto point = [&](float turn) {
        // From the top, clockwise.
        const float ang = 1.5707963267948966f - turn * 6.283185307179586f;
        // Project the direction onto the rectangle's border so the fill covers corners.
        const float dx = std::cos(ang), dy = std::sin(ang);
        // Each axis gives the stretch needed to reach its pair of sides, and the smaller one is
        // hit first. The huge value takes an axis out of the choice when the direction hardly
        // moves along it. In a 100 x 50 rectangle, an eighth of a turn ends at (25, 25) from the
        // centre, on the top side.
        const float sx = std::abs(dx) > 1e-6f ? (r.w / 2) / std::abs(dx) : 1e9f;
        const float sy = std::abs(dy) > 1e-6f ? (r.h / 2) / std::abs(dy) : 1e9f;
        const float s = std::min(sx, sy);
        return Vec2{c.x + dx * s, c.y + dy * s};
    };
    auto vertex = [&](Vec2 local) {
        // Measured against the whole rectangle, so a growing fill uncovers the picture in place
        // instead of stretching it. The y is turned over because picture coordinates count from
        // the top.
        const Vec2 uv{(local.x - r.x) / r.w, 1 - (local.y - r.y) / r.h};
        return Vertex{ui.toPixels(n.toCanvas.apply(local)), img.color, uv};
    };
    std::vector<Vertex> tri;
    for (int i = 0; i < segments; ++i) {
        // Both angles are computed from the index, not added up, so one triangle's end is exactly
        // the next one's start and no gap opens.
        const float t0 = amount * static_cast<float>(i) / static_cast<float>(segments);
        const float t1 = amount * static_cast<float>(i + 1) / static_cast<float>(segments);
        tri.push_back(vertex(c));
        tri.push_back(vertex(point(t0)));
        tri.push_back(vertex(point(t1)));
    }
    ui.out.drawTriangles(tri, img.sprite.empty() ? nullptr : &img.sprite.path, img.blend);
}

// Cuts the rectangle and the picture by the fill, fits the aspect ratio, then chooses triangles
// for a plain colour or a rotated picture.
void drawImage(const UIImage& img, const UiNode& n, const UiContext& ui) {
    if (img.color.a <= 0) return;
    if (img.fillMethod == FillMethod::Radial360) {
        drawRadial(img, n, ui);
        return;
    }
    Rect r = n.rect;
    Rect uv{0, 0, 1, 1};
    const float amount = clamp01(img.fillAmount);
    if (img.fillMethod == FillMethod::Horizontal) {
        r.w *= amount;
        uv.w = amount;
    } else if (img.fillMethod == FillMethod::Vertical) {
        r.h *= amount;
        // A vertical fill grows from the bottom, while uv counts from the top. An amount of 0.25
        // keeps the lowest quarter: uv.y = 0.75 and uv.h = 0.25.
        uv.y = 1 - amount;
        uv.h = amount;
    }
    // Also protects the divisions by r.h and by the pixel size further down.
    if (r.w <= 0 || r.h <= 0) return;
    if (img.preserveAspect && img.sprite.size.x > 0 && img.sprite.size.y > 0) {
        // A square sprite in a 200 x 100 rectangle has want = 1 against a ratio of 2, so it is
        // narrowed to 100 and moved 50 to the right.
        const float want = img.sprite.size.x / img.sprite.size.y;
        if (r.w / r.h > want) {
            const float w = r.h * want;
            r.x += (r.w - w) / 2;
            r.w = w;
        } else {
            const float h = r.w / want;
            r.y += (r.h - h) / 2;
            r.h = h;
        }
    }
    if (img.sprite.empty()) {
        // A plain rectangle: two triangles through the node's transform.
        const Vec2 p[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
        Vertex q[4];
        for (int i = 0; i < 4; ++i) q[i] = {ui.toPixels(n.toCanvas.apply(p[i])), img.color, {}};
        ui.out.drawTriangles({q[0], q[1], q[2], q[0], q[2], q[3]}, nullptr, img.blend);
        return;
    }
    const float sx = n.toCanvas.scaleX() * ui.scaleFactor;
    const float sy = n.toCanvas.scaleY() * ui.scaleFactor;
    const Vec2 pivotPx = ui.toPixels(n.pivotInCanvas());
    // The rectangle relative to the pivot, in pixels, before rotation.
    const float left = (r.x - n.pivot.x) * sx;
    // The top edge lies above the pivot in canvas terms, which is a negative offset in pixels.
    const float top = -(r.y + r.h - n.pivot.y) * sy;
    PictureDraw d;
    d.path = &img.sprite.path;
    d.dst = {pivotPx.x + left, pivotPx.y + top, r.w * sx, r.h * sy};
    // The rotation centre as a fraction of the drawn rectangle, possibly outside it. With the
    // pivot in the middle of a 100-pixel image filled to a quarter from the left, left is -50 and
    // the width 25, giving 2. The picture still turns about the node's pivot.
    d.pivot = {-left / d.dst.w, -top / d.dst.h};
    d.angle = -n.toCanvas.rotation();
    d.color = img.color;
    d.uv = uv;
    d.blend = img.blend;
    ui.out.drawPicture(d);
}

// Lets the text object fit itself to the node's size in pixels, then places the finished lines
// around the rectangle's centre.
void drawUiText(const UIText& t, const UiNode& n, const UiContext& ui) {
    if (t.text.empty() || t.color.a <= 0) return;
    const float sy = n.toCanvas.scaleY() * ui.scaleFactor;
    const float sx = n.toCanvas.scaleX() * ui.scaleFactor;
    if (t.fontSize * sy < 2) return;
    // Wrapped and shrunk to the rectangle (canvas.h), then drawn line by line as laid out.
    const TextLayout& laid = t.layout(ui.out, {n.rect.w * sx, n.rect.h * sy}, sy);
    // The node's rotation moves this centre, but TextDraw carries no angle, so the lines stay
    // level.
    const Vec2 centre =
        ui.toPixels(n.toCanvas.apply({n.rect.x + n.rect.w / 2, n.rect.y + n.rect.h / 2}));
    const float halfW = n.rect.w * sx / 2;
    TextDraw d;
    // TextDraw holds only a view, so the layout must stay unchanged until drawText returns.
    // wrapWidth is left at 0 because the lines are already broken.
    d.text = laid.lines;
    d.pixelSize = laid.pixelSize;
    d.bold = t.bold;
    d.color = t.color;
    d.align = t.align;
    const float x = t.align == TextAlign::Left    ? centre.x - halfW
                    : t.align == TextAlign::Right ? centre.x + halfW
                                                  : centre.x;
    d.anchor = {x, centre.y - laid.size.y / 2};
    ui.out.drawText(d);
}

// Goes depth first, so a parent lies under its children and an object's image under its own text.
// An inactive object hides its whole subtree, a disabled component only itself. An object without
// a RectTransform passes its parent's node on unchanged.
void drawUiTree(GameObject& o, const UiNode& parent, const UiContext& ui) {
    if (!o.activeSelf()) return;
    UiNode node = parent;
    if (auto* rt = static_cast<RectTransform*>(o.componentOfKind(DrawKind::RectTransform))) {
        const Vec3& s = o.transform().localScale;
        node = childNode(parent, *rt, {s.x, s.y}, o.transform().localEulerAngles.z);
        if (auto* img = static_cast<UIImage*>(o.componentOfKind(DrawKind::Image));
            img && img->enabled())
            drawImage(*img, node, ui);
        if (auto* txt = static_cast<UIText*>(o.componentOfKind(DrawKind::UIText));
            txt && txt->enabled())
            drawUiText(*txt, node, ui);
    }
    for (GameObject* c : o.children()) drawUiTree(*c, node, ui);
}

}  // namespace

// Collects the world's drawables, sorts and draws them, then draws the canvases on top. beginFrame
// and endFrame enclose both parts, with or without a camera.
void renderScene(Engine& engine, RenderBackend& out) {
    const float W = static_cast<float>(engine.screenWidth());
    const float H = static_cast<float>(engine.screenHeight());
    Camera* cam = Camera::main(engine);
    // Without a main camera the frame is cleared to opaque black and only the interface is drawn.
    out.beginFrame(engine.screenWidth(), engine.screenHeight(),
                   cam ? cam->backgroundColor : Color{0, 0, 0, 1});
    if (cam != nullptr) {
        View v;
        v.camera = cam->transform().position();
        v.ppu = cam->pixelsPerUnit();
        v.width = W;
        v.height = H;

        const int lod = engine.shaderMaximumLOD();
        std::vector<Item> items;
        items.reserve(256);
        size_t seq = 0;
        // Walks objects parent first and hands itself along as a parameter, since a lambda cannot
        // call itself by name.
        auto gather = [&](auto&& self, GameObject& o) -> void {
            if (!o.activeSelf()) return;
            bool placed = false;
            Vec3 p;
            for (const auto& c : o.components()) {
                const DrawKind kind = c->drawKind();
                if (kind == DrawKind::None || !c->enabled()) continue;
                int order = 0;
                switch (kind) {
                    case DrawKind::Sprite:
                        order = static_cast<SpriteRenderer*>(c.get())->sortingOrder;
                        break;
                    case DrawKind::Tilemap:
                        order = static_cast<Tilemap*>(c.get())->sortingOrder;
                        break;
                    case DrawKind::Text:
                        order = static_cast<TextMesh*>(c.get())->sortingOrder;
                        break;
                    case DrawKind::Line:
                        order = static_cast<LineRenderer*>(c.get())->sortingOrder;
                        break;
                    default:
                        // Leaves the switch and moves on to the next component, so kinds without a
                        // world order never reach the list.
                        continue;
                }
                // The position is worked out at most once per object, and not at all for objects
                // with nothing to draw.
                if (!placed) {
                    p = o.transform().position();
                    placed = true;
                }
                items.push_back({order, p.z, p.y, seq++, c.get()});
            }
            for (GameObject* ch : o.children()) self(self, *ch);
        };
        // The persistent scene comes first, so on a complete tie its objects are drawn beneath
        // those of the current scene.
        for (Scene* s : {&engine.persistentScene(), &engine.scene()})
            for (GameObject* r : s->roots()) gather(gather, *r);
        // Within one order: farther (higher z) first, then higher on the screen first, so
        // that of two walkers the lower one stands in front.
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            if (a.order != b.order) return a.order < b.order;
            if (a.z != b.z) return a.z > b.z;
            if (a.y != b.y) return a.y > b.y;
            // seq is unique, so no two items compare equal and the order cannot flicker between
            // frames of an unchanged scene.
            return a.seq < b.seq;
        });
        for (const Item& it : items) {
            // The casts rely on drawKind() naming the component's real class; a new drawable kind
            // needs a case both here and in gather.
            switch (it.component->drawKind()) {
                case DrawKind::Sprite:
                    drawSprite(*static_cast<SpriteRenderer*>(it.component), v, out);
                    break;
                case DrawKind::Tilemap:
                    drawTilemap(*static_cast<Tilemap*>(it.component), v, lod, out);
                    break;
                case DrawKind::Text:
                    drawTextMesh(*static_cast<TextMesh*>(it.component), v, out);
                    break;
                case DrawKind::Line:
                    drawLine(*static_cast<LineRenderer*>(it.component), v, out);
                    break;
                default:
                    break;
            }
        }
    }

    // Canvases are root objects of their scene.
    std::vector<Canvas*> canvases;
    for (Scene* s : {&engine.persistentScene(), &engine.scene()})
        for (GameObject* r : s->roots())
            if (r->activeSelf())
                if (auto* c = r->getComponent<Canvas>(); c && c->enabled()) canvases.push_back(c);
    // The comparison has no tie-breaker, so the stable sort matters: canvases of equal order keep
    // the order they were collected in, persistent scene first.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    for (Canvas* c : canvases) {
        // A scale factor of zero or less is replaced by 1, so sizes stay positive.
        const UiContext ui{out, c->scaleFactor > 0 ? c->scaleFactor : 1, H};
        const UiNode root = canvasNode(*c);
        for (GameObject* child : c->gameObject().children()) drawUiTree(*child, root, ui);
    }
    out.endFrame();
}

}  // namespace zelvane::platform
