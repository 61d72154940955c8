// The play scene's screen layout.
#include "presentation/screen_layout.h"

#include <algorithm>

namespace zelvane::presentation {

using platform::Rect;
using platform::Vec2;

namespace {

// One way to share the window: the area left to the board and where the pads go (pixels).
struct Arrangement {
    Rect area;
    bool beside = false;
    float pad = 0;                // the pads' drawn side
    std::array<Vec2, 2> centres;  // player one's pad, then player two's
};

// A pad size that fits every limit given, never negative, never above full size.
float padSide(float full, std::initializer_list<float> limits) {
    float p = full;
    for (float l : limits) p = std::min(p, l);
    return std::max(p, 0.0f);
}

// Pads in a band along the bottom: one in the middle, or two at the quarter points (each
// player's touch zone then reaches the middle line and the window's edge).
Arrangement below(float W, float H, float top, float full, float gap, int pads) {
    Arrangement a;
    if (pads > 0) {
        const float across = pads == 2 ? W / 2 - 2 * gap : W - 2 * gap;
        // The band takes at most a third of the height below the title: the board keeps the
        // rest (large interface scales would otherwise give the pads half of a desktop window).
        a.pad = padSide(full, {across, (H - top) / 3 - 2 * gap});
    }
    const float band = pads > 0 ? a.pad + 2 * gap : 0;
    a.area = {0, band, W, H - top - band};
    const float y = gap + a.pad / 2;
    if (pads == 2)
        a.centres = {Vec2{W / 4, y}, Vec2{3 * W / 4, y}};
    else
        a.centres = {Vec2{W / 2, y}, Vec2{W / 2, y}};
    return a;
}

// Pads in the lower corners, each in a column of its own beside the board: player one's on
// the right when alone, on the left with a second player (whose pad mirrors it).
Arrangement beside(float W, float H, float top, float full, float gap, int pads) {
    Arrangement a;
    a.beside = true;
    a.pad = padSide(full, {H - top - 2 * gap, W / 4 - 2 * gap});
    const float column = a.pad + 2 * gap;
    const float y = gap + a.pad / 2;
    const Vec2 left{column / 2, y}, right{W - column / 2, y};
    if (pads == 2) {
        a.area = {column, 0, W - 2 * column, H - top};
        a.centres = {left, right};
    } else {
        a.area = {0, 0, W - column, H - top};
        a.centres = {right, left};
    }
    return a;
}

// Pixels per world unit that fit the board with its margin into the area.
float fit(const Rect& area, float boardW, float boardH) {
    return std::min(area.w / boardW, area.h / boardH);
}

}  // namespace

TitleBand titleBandFor(float canvasWidth, float canvasHeight) {
    if (canvasWidth > canvasHeight && canvasWidth >= CLOCK_BESIDE_MIN_WIDTH)
        return {TITLE_BAND, false};
    return {TITLE_BAND + CLOCK_ROW, true};
}

ScreenLayout layoutScreen(const ScreenLayoutRequest& r) {
    const float fullW = static_cast<float>(std::max(r.width, 1));
    const float fullH = static_cast<float>(std::max(r.height, 1));
    // Everything is arranged in the safe area, then moved by its lower-left corner; a safe
    // area with no room left is ignored rather than shrinking the board to nothing.
    platform::Insets in = r.safeArea;
    const auto sane = [](float v) { return v > 0 && v < 1e6f ? v : 0.0f; };
    in = {sane(in.top), sane(in.right), sane(in.bottom), sane(in.left)};
    // The wider side inset on both sides: player two's pad is the mirror image of player
    // one's about the window's middle, so the arrangement stays symmetric.
    in.left = in.right = std::max(in.left, in.right);
    if (in.left + in.right >= fullW / 2 || in.top + in.bottom >= fullH / 2) in = {};
    const float W = fullW - in.left - in.right;
    const float H = fullH - in.top - in.bottom;
    const Vec2 origin{in.left, in.bottom};
    const float scale = r.canvasScale > 0 ? r.canvasScale : 1;
    const int pads = std::clamp(r.pads, 0, 2);
    const float top =
        r.titleBand ? std::min(titleBandFor(W / scale, H / scale).height * scale, H / 2) : 0;
    const float full = PAD_EXTENT * scale, gap = PAD_GAP * scale;
    const float boardW = std::max(r.board.w, 0.0f) + 2 * BOARD_MARGIN;
    const float boardH = std::max(r.board.h, 0.0f) + 2 * BOARD_MARGIN;

    Arrangement a = below(W, H, top, full, gap, pads);
    // Landscape: the side columns, unless the band below gives the board more room with pads
    // at least 85 % as large (a short band would shrink them beyond a thumb's reach).
    if (pads > 0 && W > H) {
        const Arrangement side = beside(W, H, top, full, gap, pads);
        const bool belowWins = a.pad >= 0.85f * side.pad &&
                               fit(a.area, boardW, boardH) > fit(side.area, boardW, boardH);
        if (!belowWins) a = side;
    }
    // A window too small for its bands still shows the board somewhere.
    a.area.w = std::max(a.area.w, 1.0f);
    a.area.h = std::max(a.area.h, 1.0f);

    ScreenLayout out;
    out.pads = pads;
    out.titleBand = top;
    out.padsBeside = a.beside;
    out.playArea = {a.area.x + origin.x, a.area.y + origin.y, a.area.w, a.area.h};
    out.pixelsPerUnit = fit(a.area, boardW, boardH);
    // A small board zooms in; the menu strip (MENU_STRIP world units under the top inset)
    // grows with the zoom and must not reach down to a pad, or touches on its upper arrow
    // would be lost.
    if (pads > 0) {
        const float padTop = origin.y + gap + a.pad;
        const float cap = (fullH - in.top - padTop - gap) / MENU_STRIP;
        if (cap > 0) out.pixelsPerUnit = std::min(out.pixelsPerUnit, cap);
    }
    const float ppu = std::max(out.pixelsPerUnit, 1e-3f);
    out.pixelsPerUnit = ppu;
    // The board sits in the middle of the area, and under the title (the safe area's middle)
    // when the area leaves room for that beside a lone pad.
    const float pixelsW = boardW * ppu, pixelsH = boardH * ppu;
    const float left = a.area.x + pixelsW / 2, right = a.area.x + a.area.w - pixelsW / 2;
    const Vec2 at =
        origin + Vec2{left <= right ? std::clamp(W / 2, left, right) : a.area.x + a.area.w / 2,
                      a.area.y + a.area.h / 2};
    out.boardRect = {at.x - pixelsW / 2, at.y - pixelsH / 2, pixelsW, pixelsH};
    const Vec2 boardCentre{r.board.x + std::max(r.board.w, 0.0f) / 2,
                           r.board.y + std::max(r.board.h, 0.0f) / 2};
    out.cameraCentre = boardCentre - (at - Vec2{fullW / 2, fullH / 2}) * (1 / ppu);
    out.orthographicSize = fullH / (2 * ppu);

    out.padScale = a.pad / full;
    const Vec2 c0 = origin + a.centres[0];
    out.padAnchor = {(c0.x - fullW / 2) / scale, c0.y / scale};
    for (size_t p = 0; p < 2; ++p) {
        const Vec2 c = origin + a.centres[p];
        out.padRects[p] = {c.x - a.pad / 2, c.y - a.pad / 2, a.pad, a.pad};
    }
    return out;
}

}  // namespace zelvane::presentation
