// A player's on-screen direction pad: four arrows and a centre that light up with the chosen
// direction, in the player's colour, at the place the player chose (player two's pad is the
// mirror image of player one's). Placement mode (dragging the pad) and a pad that follows the
// character are to come; update() marks where they go.
#pragma once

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
    platform::Vec2 inputStaticAnchoredPosition;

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
    platform::Vec2 inputStaticPosition_;
};

}  // namespace zelvane::presentation
