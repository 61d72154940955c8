// The exit's capsule lock: a row of pips showing how many capsules remain, and a padlock.
// When the count changes the row blinks between the old and the new count, then settles;
// at zero the lock disappears.
#pragma once

#include "platform/game_object.h"
#include "platform/object.h"

namespace zelvane::platform {
class SpriteRenderer;
}

namespace zelvane::presentation {

class DriverLock final : public platform::Component {
public:
    // Seconds the row blinks after a change.
    static constexpr float FLICKER_DURATION = 0.7f;

    // Capsules still to collect; written by the turn rules.
    int remaining = 2;
    // Scene settings: the pip row (its sprite.size.x is the drawn width in pips; drawn tiled)
    // and the padlock picture. Both are shown only while the width is above 0.
    platform::Ref<platform::SpriteRenderer> countImage;
    platform::Ref<platform::SpriteRenderer> lockImage;
    // A blink is running.
    bool animating = false;

    // Shows `remaining` at once, ending any blink: the level's first picture, not a change.
    void showNow();

protected:
    void update() override;
    // A blink cut short by deactivation must not leave `animating` on for good.
    void onDisable() override;

private:
    // Sets the row's width and shows or hides the row and the lock accordingly.
    void showWidth(float width);
};

}  // namespace zelvane::presentation
