// Move: one hero's movement and input. Every frame it reads that player's input (axes, the
// submit button, touches on the on-screen pad), turns it into a planned step, animates the
// body between cells while a turn runs, and tells the turn engine through `tickReady` that
// the hero wants the next turn. The turn engine resolves the plan with ResolveTurn.
#pragma once

#include <functional>
#include <optional>

#include "engine/level/level_data.h"
#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/object.h"

namespace zelvane::platform {
class Input;
class Tilemap;
class Canvas;
class SpriteRenderer;
}  // namespace zelvane::platform
namespace zelvane::presentation {
class SelfAnimated;
class JoystickUpdater;
}  // namespace zelvane::presentation

namespace zelvane::engine {

using level::Orientation;
using platform::Vec3;

class GameRules;

// Whether a step from `current` to `next` (world positions) is allowed.
using CanWalk = std::function<bool(Vec3 next, Vec3 current)>;
// Whether a world position lies in a holographic wall.
using IsHolomur = std::function<bool(Vec3 position)>;

class Move final : public platform::Component {
public:
    // The marker of an unset position: the property then answers the object's own position.
    static constexpr Vec3 UNSET{-777, -777, -777};

    // --- scene settings -------------------------------------------------------------------
    int playerId = 0;  // 0: hero one, 1: hero two; input names end in playerId + 1
    // The visible body: child 0 is the torch, child 1 the shadow; carries a SelfAnimated and
    // a SpriteRenderer whose alpha this component drives.
    platform::Ref<platform::GameObject> character;
    platform::Ref<platform::Tilemap> tilemap;
    float soloActiveTouchZone = 500;  // canvas units (times the canvas scale factor)
    float pauseButtonTouchSize = 40;  // the pad's centre: a tap there waits
    float deadZone = 15;              // a ring around the centre where a finger gives nothing
    // Only a touch that lands within this many pad radii of the pad's centre steers the hero
    // (the touch zone never reaches further than soloActiveTouchZone or, with two heroes,
    // the middle between the pads).
    float padTouchReach = 1.5f;
    platform::Ref<presentation::JoystickUpdater> joystickUpdater;
    // Whether the in-level menu is open (then neither keys nor touches steer); none: never.
    std::function<bool()> menuOpen;
    platform::Ref<platform::Canvas> canvasScaler;  // gives the canvas scale factor
    platform::Ref<GameRules> gameRules;
    CanWalk canWalk;  // set by level set-up to GameRules::heroCanWorldWalkAt

    // --- state ----------------------------------------------------------------------------
    int horizontal = 0, vertical = 0;  // last input axes after the dominant-axis rule
    Vec3 lastPosition = UNSET, endPosition = UNSET;
    Vec3 lastVisualPosition;
    std::optional<Vec3> teleportationOrigin;  // the pad stepped on, in a teleport turn
    bool endPositionIsHolomur = false;
    double lastTurnTime = -1;                   // engine time of the last resolved turn; -1: never
    Orientation orientation = Orientation::UP;  // chosen for the last resolved turn
    Orientation plannedOrientation = Orientation::NONE;  // planned for the next turn
    bool plannedTurn = false;
    bool releasedInput = false;
    bool tickReady = false;  // the hero asks for the next turn
    bool freeze = false;
    int touchingCount = 0;  // presses (edges from no input to input)
    bool wasTouching = false;
    platform::Vec2 joystickCenter{-1, -1};
    // The touch (or mouse press) that steers this hero: one that landed in the touch zone.
    struct PadPress {
        bool mouse = false;
        long long fingerId = 0;
        bool fromCentre = false;  // landed on the centre: a wait when lifted without leaving it
        bool leftCentre = false;  // has been beyond the centre and its dead ring since
        // A turn started on its direction: its release no longer steers (a finger that lets go
        // is not held, however late in the turn the release is seen).
        bool played = false;
    };
    std::optional<PadPress> padPress;
    bool heldThroughMenu_ = false;  // keys held since the menu was open are not moves yet

    // --- properties -----------------------------------------------------------------------
    Vec3 EndPosition() const { return endPosition == UNSET ? ownPosition() : endPosition; }
    void setEndPosition(Vec3 p) { endPosition = p; }
    Vec3 LastPosition() const { return lastPosition == UNSET ? ownPosition() : lastPosition; }
    void setLastPosition(Vec3 p) { lastPosition = p; }
    Orientation NextOrientation() const { return orientation; }
    int Horizontal() const { return horizontal; }
    int Vertical() const { return vertical; }
    platform::Vec2 TouchOrigin() const { return joystickCenter; }
    // The touch zone radius in canvas units: padTouchReach pad radii, at most
    // soloActiveTouchZone with one hero, else at most the stored pad position's x, so that the
    // two players' zones do not overlap.
    float BestActiveTouchZone() const;

    // --- operations -----------------------------------------------------------------------
    // Turns the plan into the hero's new position; called once per turn by the hero step.
    void ResolveTurn(float turnDuration, const IsHolomur& isHolomur);
    // The one-cell step rule: next cell in the direction if canWalk allows, else current.
    static Vec3 planPosition(const platform::Tilemap* tilemap, Orientation orientation,
                             Vec3 currentPos, const CanWalk& canWalk);
    void displayOrientation(Orientation o);
    // The hero ends this turn at `destination` (a teleport from the pad it stepped on).
    void TeleportTo(Vec3 destination);
    void FreezeMoves() { freeze = true; }
    // Fades the body out over 0.4 s, then deactivates it.
    void FadeOut();

    presentation::SelfAnimated* animator() const;
    platform::SpriteRenderer* bodySprite() const;

protected:
    void awake() override;
    void update() override;

private:
    Vec3 ownPosition() const;
    bool UpdateInput();
    // The pad's part of the input: a direction in h, v (relative to the pad's centre), or a
    // wait; answers whether the pad gives input this frame.
    bool readPad(const platform::Input& in, float& h, float& v);
    bool ShouldForceInputRelease() const;
    bool BlockedForward() const;
    void highlight(std::optional<Orientation> o);

    platform::Ref<presentation::SelfAnimated> anim;
    platform::Ref<platform::SpriteRenderer> characterSpriteRenderer;
    platform::Ref<platform::GameObject> torch, shadow;
};

}  // namespace zelvane::engine
