// Where the play scene puts things on the screen: the board (the level's cells) as large as
// the window allows once the title band and the on-screen pads have their room, centred in
// what is left, and the pads in a band below the board (portrait) or in the side columns
// (landscape, when that gives the larger board). Pure: the scene, zelvane-render and the
// tests all ask this one function. docs/screen.md has the rule with its numbers.
#pragma once

#include <array>

#include "platform/math.h"

namespace zelvane::presentation {

// The drawn square of a pad at scale 1, in canvas units: arrows at ±66 from the centre,
// 52 wide, so their tips are 92 from it.
inline constexpr float PAD_EXTENT = 184;
// Free room between a pad and the window's edges, the other pad and the board (canvas units).
inline constexpr float PAD_GAP = 12;
// The top band kept for the level title (18 from the top, 52 high, and a little air).
inline constexpr float TITLE_BAND = 76;
// The turn clock and its figures (canvas units): a row CLOCK_GROUP_WIDTH wide, CLOCK_ROW high.
// On a landscape canvas at least CLOCK_BESIDE_MIN_WIDTH wide it sits in the band's left part,
// beside the title; on a portrait or narrower one it goes under the title and the band grows
// by CLOCK_ROW.
inline constexpr float CLOCK_ROW = 48;
inline constexpr float CLOCK_GROUP_WIDTH = 270;
inline constexpr float CLOCK_BESIDE_MIN_WIDTH = 520;
// Free ground shown around the level's cells, in cells.
inline constexpr float BOARD_MARGIN = 0.4f;
// Touches this far below the top of the view, or of the safe area's top inset (world units), go
// to the in-level menu, not to a pad (GameData::tapInMenu); the zoom keeps the pads out of it.
inline constexpr float MENU_STRIP = 2.5f;

// The top band of the play screen for a canvas of that size (canvas units): its height in
// canvas units and where the clock's row goes.
struct TitleBand {
    float height = TITLE_BAND;
    bool clockBelowTitle = false;
};
TitleBand titleBandFor(float canvasWidth, float canvasHeight);

struct ScreenLayoutRequest {
    int width = 0, height = 0;  // the window in pixels
    float canvasScale = 1;      // canvas units to pixels (CameraSizeFromRatio::interfaceScale)
    platform::Rect board;       // the level's cells in world units (lower-left corner, size)
    int pads = 0;               // on-screen pads to place: 0, 1 or 2 (one per hero)
    bool titleBand = true;      // keep the top band free for the title and the clock
    // The screen's safe area (insets from each edge in pixels, Engine::safeArea): the band,
    // the pads and the board keep inside it; the camera still draws the whole window.
    platform::Insets safeArea;
};

struct ScreenLayout {
    // The camera: centre of the view in world units and half the visible height.
    platform::Vec2 cameraCentre;
    // The top band kept free below the safe area's top inset, in pixels (0 without one).
    float titleBand = 0;
    float orthographicSize = 5;
    float pixelsPerUnit = 1;
    // The free area the board is centred in, and the board with its margin, in pixels
    // (origin at the window's bottom-left; both inside the safe area).
    platform::Rect playArea;
    platform::Rect boardRect;
    // Pads sit in side columns (true) or in a band below the board.
    bool padsBeside = false;
    // The pads' scale (1 = PAD_EXTENT canvas units) and player one's pad centre as an
    // anchored position from the canvas' bottom centre (canvas units); player two's pad is its
    // mirror image (x -> -x), as JoystickUpdater places it.
    float padScale = 1;
    platform::Vec2 padAnchor;
    // The drawn square of each placed pad in pixels, player one's first; only the first `pads`
    // entries mean anything.
    std::array<platform::Rect, 2> padRects{};
    int pads = 0;
};

// The layout for a window, its canvas scale, the level's cells and the pads shown. A window or
// a board without area gets a layout that shows the board's centre and divides by nothing.
ScreenLayout layoutScreen(const ScreenLayoutRequest& request);

}  // namespace zelvane::presentation
