// The door driver: a pressure plate (`trigger`) and a door leaf (`door`) whose collider says
// whether the door is closed. The turn rules call TriggerDoor and read isOpen /
// isFreezingSomeone; the colours and animations follow a little later than the collider, so
// the flags, which read the leaf's animation, change only after that delay.
#pragma once

#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/object.h"

namespace zelvane::platform {
class BoxCollider2D;
}

namespace zelvane::presentation {

class SelfAnimated;

class DriverDoor final : public platform::Component {
public:
    // Scene settings: the plate and the leaf, each with a SpriteRenderer and a SelfAnimated;
    // the leaf also carries the door's BoxCollider2D.
    platform::Ref<platform::GameObject> trigger;
    platform::Ref<platform::GameObject> door;
    // Tint of plate and leaf while the door is held open.
    platform::Color triggerActivatedColor;
    // Tint while closed: the plate's colour when the driver starts (taken then, so that a
    // door laid out at run time keeps the colour it was given).
    platform::Color triggerDisabledColor;

    // Opens (activating), jams (not activating, someone in the doorway) or closes the door.
    // The collider changes at once (a jam leaves it as it is); the tint and the leaf's
    // animation follow after 220 ms (100 ms for a jam).
    void TriggerDoor(bool activating, bool someoneIsStuck);
    // The leaf plays "opening".
    bool isOpen() const;
    // The leaf plays "stuck": a walker is held in the doorway.
    bool isFreezingSomeone() const;
    // The leaf's collider (enabled: closed), or null.
    platform::BoxCollider2D* doorCollider() const;

protected:
    void start() override { setUp(); }

private:
    // Plays "default" on plate and leaf and remembers the closed tint; once.
    void setUp();
    void tint(platform::Color color);
    SelfAnimated* leaf() const;
    bool isLeafPlaying(const char* name) const;

    bool setUp_ = false;
};

}  // namespace zelvane::presentation
