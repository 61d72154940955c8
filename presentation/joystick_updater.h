// A player's on-screen direction pad: four arrows and a centre that light up with the chosen
// direction, in the player's colour, at the place the screen layout gives it or the place the
// player chose (player two's pad is the mirror image of player one's). In placement mode (the
// in-level menu) the pad follows the finger or the mouse and the place is kept when it is let
// go. A pad that follows the character is to come; update() marks where it goes.
#pragma once

#include <array>
#include <functional>
#include <optional>

#include "engine/level/level_data.h"
#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/render/sprite.h"

namespace zelvane::platform {
class UIImage;
}

namespace zelvane::presentation {

class CameraSizeFromRatio;
struct ScreenLayout;

class JoystickUpdater final : public platform::Component {
public:
    // Scene settings.
    // 0 or 1; player 1's pad is mirrored and takes normal2Color.
    int playerId = 0;
    // The pad's root interface object (a RectTransform under a Canvas).
    platform::Ref<platform::GameObject> virtualJoystick;
    platform::Ref<platform::UIImage> topVisual, leftVisual, bottomVisual, rightVisual;
    platform::Ref<platform::UIImage> insideVisual;  // the centre ("wait")
    // Arrow and centre pictures, idle and lit.
    platform::Sprite joystickIddleSprite, joystickActiveSprite;
    platform::Sprite insideIddleSprite, insideActiveSprite;
    // Colours of player one's and player two's pad.
    platform::Color normalColor, normal2Color;
    // Centre colour when the centre is not used (turns run continuously).
    platform::Color transparent = platform::Color::clear();
    // The player waits by pressing the centre: it is drawn in the pad's colour.
    bool stepByStepMode = true;
    // Anchored position (canvas units) of player one's fixed pad; player two's is (-x, y).
    // The screen layout's place; a stored place (below) wins where it fits the screen.
    platform::Vec2 inputStaticAnchoredPosition;
    // Colour of all five pictures while the pad is being placed.
    platform::Color activeColor{0.45f, 1.0f, 0.62f, 1};
    // Whether placement mode is on (the in-level menu); none: never.
    std::function<bool()> placementMode;
    // Whether a screen point (pixels) lies in the menu strip at the top: no drag starts there.
    std::function<bool(platform::Vec2)> inMenuStrip;
    // The places the player chose, as player one's anchored position (canvas units): [0] for a
    // portrait screen, [1] for a landscape one; none: the layout's place.
    std::array<std::optional<platform::Vec2>, 2> storedPlaces;
    // Told when the finger or the mouse lets go of the pad in placement mode: the new place
    // (player one's form) and whether the screen is portrait. The scene stores it and gives it
    // to the other pad.
    std::function<void(platform::Vec2 place, bool portrait)> onPlaced;
    // The screen fitting whose layout a stored place is checked against; without it a stored
    // place is used as it is.
    platform::Ref<CameraSizeFromRatio> fitting;

    // A stored place (player one's anchored position) moved to where the pads fit: inside the
    // window, below the menu strip of `menuStripPixels`, off the board and, with two pads, clear
    // of each other (`layout` gives the board, the pads' size and their number). Nothing when no
    // place near it fits. Pure.
    static std::optional<platform::Vec2> clampPlace(platform::Vec2 place,
                                                    const ScreenLayout& layout, int width,
                                                    int height, float canvasScale,
                                                    float menuStripPixels);

    // Shows every arrow and the centre idle, then lights the arrow of `orientation`, or the
    // centre for NONE; nothing is lit without an orientation.
    void Highlight(std::optional<level::Orientation> orientation);
    // Hides the arrows and the centre.
    void HideControllers();
    // Hides the arrows and shows the centre.
    void DisableArrows();
    // Shows the arrows and the centre.
    void EnableArrows();
    // The fixed pad's centre in screen pixels (origin bottom-left), as of the last frame.
    platform::Vec2 InputStaticScreenPosition() const { return inputStaticPosition_; }
    // True while a finger or the mouse drags the pad in placement mode.
    bool dragging() const { return dragging_; }
    // The pad's size as a radius: half the larger side of its rectangle, in canvas units,
    // its scale included (0 without a pad).
    float PadRadius() const;
    // Anchors the pad at the stored place (mirrored for player two) and records its screen
    // position; done every frame, and at once by whoever moves the place (the screen layout).
    void placeFixedPad();

protected:
    // Places the pad already, so that its position is right before anyone's first update.
    void start() override { placeFixedPad(); }
    void update() override;

private:
    void showArrows(bool shown);
    void showCentre(bool shown);
    // Colours of the arrows and the centre outside placement mode.
    void applyNormalColors();
    // Placement mode: the pad follows the pointer and the place is kept on release.
    void placementUpdate();
    // Player one's anchored position for a pointer at `screen` (pixels).
    platform::Vec2 placeFor(platform::Vec2 screen) const;
    // The stored place of the screen's shape, checked against the layout.
    std::optional<platform::Vec2> usablePlace(platform::Vec2 place) const;
    bool portraitScreen() const;
    // With two pads a press drags the pad on its side of the window only.
    bool ownsPointer(platform::Vec2 screen) const;
    platform::Vec2 inputStaticPosition_;
    bool dragging_ = false;
    std::optional<platform::Vec2> dragPlace_;
};

}  // namespace zelvane::presentation
