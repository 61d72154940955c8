// On-screen pad.
#include "presentation/joystick_updater.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_button.h"
#include "presentation/camera_size_from_ratio.h"
#include "presentation/screen_layout.h"

namespace zelvane::presentation {

using level::Orientation;
using platform::UIImage;

namespace {

void setSprite(const platform::Ref<UIImage>& image, const platform::Sprite& sprite) {
    if (auto* i = image.get()) i->sprite = sprite;
}
void setColor(const platform::Ref<UIImage>& image, platform::Color color) {
    if (auto* i = image.get()) i->color = color;
}
void setShown(const platform::Ref<UIImage>& image, bool shown) {
    if (auto* i = image.get()) i->setEnabled(shown);
}

// Strict comparisons: rectangles that only share an edge do not overlap, so a pad may sit flush
// against the board.
bool overlaps(const platform::Rect& a, const platform::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace

// Takes and returns a pad centre in canvas units from the window's bottom centre, but works in
// pixels between. The wish is first pulled into the allowed region; if it still hits the board,
// the nearest of four places around the board is taken. Empty means that no tried place fits.
std::optional<platform::Vec2> JoystickUpdater::clampPlace(platform::Vec2 place,
                                                          const ScreenLayout& layout, int width,
                                                          int height, float canvasScale,
                                                          float menuStripPixels) {
    using platform::Rect;
    using platform::Vec2;
    const float W = static_cast<float>(width), H = static_cast<float>(height);
    const float s = canvasScale > 0 ? canvasScale : 1;
    const float side = layout.padRects[0].w;
    if (side <= 0 || W <= 0 || H <= 0) return std::nullopt;
    const float half = side / 2;
    // With two pads, player one's keeps to its half and leaves a gap to its mirror image.
    const float apart = half + PAD_GAP * s / 2;
    const bool two = layout.pads == 2;
    // Highest centre that keeps the pad below the menu strip; in a window too low for both it
    // falls back to `half`, which keeps the clamp's bounds in order.
    const float top = std::max(half, H - menuStripPixels - half);
    const Rect& board = layout.boardRect;
    const auto square = [&](Vec2 c) { return Rect{c.x - half, c.y - half, side, side}; };
    const auto inside = [&](Vec2 c) {
        c.x = std::clamp(c.x, half, std::max(half, W - half));
        c.y = std::clamp(c.y, half, top);
        // Comes after the edge clamp, so in a narrow window it can push the pad past the side
        // again; `fits` catches that. A centre exactly in the middle goes left.
        if (two && std::abs(c.x - W / 2) < apart) c.x = W / 2 + (c.x > W / 2 ? apart : -apart);
        return c;
    };
    const auto fits = [&](Vec2 c) {
        // The half pixel of slack here and below absorbs rounding, so a centre clamped exactly to
        // a limit still passes.
        if (c.x < half - 0.5f || c.x > W - half + 0.5f || c.y < half - 0.5f || c.y > top + 0.5f)
            return false;
        if (overlaps(square(c), board)) return false;
        // With two pads the mirrored square must clear the board as well, since the other player's
        // pad will stand there.
        return !two ||
               (std::abs(c.x - W / 2) >= apart - 0.5f && !overlaps(square({W - c.x, c.y}), board));
    };
    // With W 800, s 2 and place.x -100 the centre is at pixel 400 - 200 = 200; the return line
    // undoes this: (200 - 400) / 2 = -100.
    const Vec2 wanted = inside({W / 2 + place.x * s, place.y * s});
    std::optional<Vec2> best;
    if (fits(wanted)) {
        best = wanted;
    } else {
        // Off the board by the shortest way: beside it, below it or above it.
        const Vec2 candidates[] = {{board.x - half, wanted.y},
                                   {board.x + board.w + half, wanted.y},
                                   {wanted.x, board.y - half},
                                   {wanted.x, board.y + board.h + half}};
        float bestDistance = 0;
        for (Vec2 c : candidates) {
            // Clamping can push a candidate back over the board, so the fit is tested afterwards.
            c = inside(c);
            if (!fits(c)) continue;
            const float d = (c - wanted).length();
            // Strictly less: at equal distance the earlier candidate stays.
            if (!best || d < bestDistance) best = c, bestDistance = d;
        }
    }
    if (!best) return std::nullopt;
    return Vec2{(best->x - W / 2) / s, best->y / s};
}

namespace {
bool releasedThisFrame(platform::TouchPhase phase) {
    return phase == platform::TouchPhase::Ended || phase == platform::TouchPhase::Canceled;
}
}  // namespace

void JoystickUpdater::update() {
    // Placement takes the whole frame and skips the normal colours and the drag reset below.
    if (placementMode && placementMode()) {
        placementUpdate();
        return;
    }
    // Leaving placement mode during a drag drops the drag without storing a place.
    dragging_ = false;
    dragPlace_.reset();
    applyNormalColors();
    // A pad that follows the character places itself here and skips the fixed place.
    placeFixedPad();
}

void JoystickUpdater::applyNormalColors() {
    const platform::Color color = playerId == 1 ? normal2Color : normalColor;
    for (const auto* arrow : {&topVisual, &leftVisual, &bottomVisual, &rightVisual})
        setColor(*arrow, color);
    // The centre is visible only in step-by-step mode; otherwise it is tinted with `transparent`
    // while its image keeps its enabled state.
    setColor(insideVisual, stepByStepMode ? color : transparent);
}

void JoystickUpdater::placementUpdate() {
    for (const auto* image : {&topVisual, &leftVisual, &bottomVisual, &rightVisual, &insideVisual})
        setColor(*image, activeColor);
    const platform::Input& in = engine().input();
    platform::Vec2 at;
    bool began = false, held = false, released = false;
    // Touches win over the mouse, and only the first touch in the list is followed.
    if (!in.touches().empty()) {
        const platform::Touch& t = in.touches().front();
        at = t.position;
        began = t.phase == platform::TouchPhase::Began;
        released = releasedThisFrame(t.phase);
        held = !released;
    } else {
        at = in.mousePosition();
        began = in.getMouseButtonDown(0);
        held = in.getMouseButton(0);
        released = in.getMouseButtonUp(0);
    }
    // A drag starts below the menu strip and off the menu's buttons (its own button, "Done",
    // must not carry the pad along).
    if (!dragging_ && began && ownsPointer(at) && !(inMenuStrip && inMenuStrip(at)) &&
        !platform::isPointerOverInterface(engine(), at))
        dragging_ = true;
    if (dragging_) {
        const platform::Vec2 wanted = placeFor(at);
        const std::optional<platform::Vec2> place = usablePlace(wanted);
        // While dragging, a spot with no usable place still shows the pad under the pointer; it is
        // just not stored on release.
        dragPlace_ = place.value_or(wanted);
        // `!held` also ends a drag whose release was never reported, for instance when the touch
        // is simply gone from the list.
        if (released || !held) {
            dragging_ = false;
            // Cleared before placeFixedPad runs below, so the pad shows its stored or default
            // place in this same frame.
            dragPlace_.reset();
            // Kept only where it fits; otherwise the pad goes back to its place.
            if (place) {
                const bool portrait = portraitScreen();
                // Slot 0 is portrait and slot 1 landscape; placeFixedPad reads them the same way.
                storedPlaces[portrait ? 0 : 1] = *place;
                if (onPlaced) onPlaced(*place, portrait);
            }
        }
    }
    placeFixedPad();
}

platform::Vec2 JoystickUpdater::placeFor(platform::Vec2 screen) const {
    // The pad's rectangle is anchored at the bottom centre of its canvas.
    const auto* rect =
        virtualJoystick ? virtualJoystick->getComponent<platform::RectTransform>() : nullptr;
    const platform::Canvas* canvas = rect != nullptr ? rect->canvas() : nullptr;
    const float s = canvas != nullptr && canvas->scaleFactor > 0 ? canvas->scaleFactor : 1;
    // In a window 1000 wide at scale 2, a pointer at x 300 gives (300 - 500) / 2 = -100.
    platform::Vec2 place{(screen.x - static_cast<float>(engine().screenWidth()) / 2) / s,
                         screen.y / s};
    // Places are kept in player 0's coordinates: player 1 dragging at x 700 gets 100, flipped to
    // -100, and placeFixedPad flips it back for display.
    if (playerId == 1) place.x = -place.x;
    return place;
}

// Decides by horizontal distance which of two pads a press belongs to. It uses the position left
// by the last placeFixedPad, so that must have run before the answer means anything.
bool JoystickUpdater::ownsPointer(platform::Vec2 screen) const {
    const CameraSizeFromRatio* fit = fitting.get();
    if (fit == nullptr || fit->layout().pads < 2) return true;
    // The other pad is this one's mirror image across the window's middle.
    const float mine = std::abs(screen.x - inputStaticPosition_.x);
    const float other =
        std::abs(screen.x - (static_cast<float>(engine().screenWidth()) - inputStaticPosition_.x));
    // A press at equal distance goes to player 0, so two mirrored pads never both start a drag.
    return playerId == 0 ? mine <= other : mine < other;
}

bool JoystickUpdater::portraitScreen() const {
    // A square window counts as landscape.
    return engine().screenWidth() < engine().screenHeight();
}

std::optional<platform::Vec2> JoystickUpdater::usablePlace(platform::Vec2 place) const {
    const CameraSizeFromRatio* fit = fitting.get();
    // Without a fitting, or with a layout that has no pads, there is nothing to clamp against and
    // the place passes unchanged.
    if (fit == nullptr) return place;
    const ScreenLayout& layout = fit->layout();
    if (layout.pads <= 0) return place;
    const auto* rect =
        virtualJoystick ? virtualJoystick->getComponent<platform::RectTransform>() : nullptr;
    const platform::Canvas* canvas = rect != nullptr ? rect->canvas() : nullptr;
    const float s = canvas != nullptr ? canvas->scaleFactor : 1;
    // MENU_STRIP is multiplied by the pixels per unit because clampPlace expects the strip in
    // pixels.
    return clampPlace(place, layout, engine().screenWidth(), engine().screenHeight(), s,
                      MENU_STRIP * layout.pixelsPerUnit);
}

void JoystickUpdater::placeFixedPad() {
    if (!virtualJoystick) return;
    auto* rect = virtualJoystick->getComponent<platform::RectTransform>();
    if (rect == nullptr) return;
    // The scene's place is the fallback; a running drag goes before a stored place, and a stored
    // place before this one.
    platform::Vec2 anchored = inputStaticAnchoredPosition;
    if (dragPlace_) {
        anchored = *dragPlace_;
    } else if (const auto& stored = storedPlaces[portraitScreen() ? 0 : 1]) {
        // A stored place that fits nowhere in the present window leaves the default in use. The
        // stored value itself is not changed, so it counts again once the window allows it.
        if (const auto place = usablePlace(*stored)) anchored = *place;
    }
    if (playerId == 1) anchored.x = -anchored.x;
    rect->anchoredPosition = anchored;
    // Read back after the anchor is set, because ownsPointer compares pointers with this screen
    // position.
    inputStaticPosition_ = rect->screenPosition();
}

float JoystickUpdater::PadRadius() const {
    const auto* rect =
        virtualJoystick ? virtualJoystick->getComponent<platform::RectTransform>() : nullptr;
    if (rect == nullptr) return 0;
    const platform::Rect r = rect->rect();
    // Half the longer side: a pad of 300 by 200 gives 150.
    return std::max(r.w, r.h) / 2;
}

// Everything is set to idle first, so at most one part is lit. No orientation leaves all idle,
// while NONE is a choice of its own and lights the centre.
void JoystickUpdater::Highlight(std::optional<Orientation> orientation) {
    for (const auto* arrow : {&topVisual, &leftVisual, &bottomVisual, &rightVisual})
        setSprite(*arrow, joystickIddleSprite);
    setSprite(insideVisual, insideIddleSprite);
    if (!orientation) return;
    switch (*orientation) {
        case Orientation::UP:
            setSprite(topVisual, joystickActiveSprite);
            break;
        case Orientation::RIGHT:
            setSprite(rightVisual, joystickActiveSprite);
            break;
        case Orientation::LEFT:
            setSprite(leftVisual, joystickActiveSprite);
            break;
        case Orientation::DOWN:
            setSprite(bottomVisual, joystickActiveSprite);
            break;
        case Orientation::NONE:
            setSprite(insideVisual, insideActiveSprite);
            break;
    }
}

void JoystickUpdater::showArrows(bool shown) {
    for (const auto* arrow : {&topVisual, &leftVisual, &bottomVisual, &rightVisual})
        setShown(*arrow, shown);
}

void JoystickUpdater::showCentre(bool shown) { setShown(insideVisual, shown); }

void JoystickUpdater::HideControllers() {
    showArrows(false);
    showCentre(false);
}

// Unlike HideControllers, this keeps the centre shown.
void JoystickUpdater::DisableArrows() {
    showArrows(false);
    showCentre(true);
}

void JoystickUpdater::EnableArrows() {
    showArrows(true);
    showCentre(true);
}

}  // namespace zelvane::presentation
