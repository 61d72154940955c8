// Hero movement and input.
#include "engine/move.h"

#include <cmath>

#include "engine/game_rules.h"
#include "engine/move_helpers.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/render/canvas.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/tilemap.h"
#include "platform/render/ui_button.h"
#include "presentation/animation/animations.h"
#include "presentation/animation/easing.h"
#include "presentation/audio_script.h"
#include "presentation/joystick_updater.h"
#include "presentation/self_animated.h"
#include "progress/game_data.h"

namespace zelvane::engine {

using platform::GameObject;
using platform::Vec2;
using progress::GameData;

namespace {
int sign(float v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }
}  // namespace

void Move::awake() {
    if (GameObject* body = character.get()) {
        anim = body->getComponent<presentation::SelfAnimated>();
        if (anim) anim->animationDurationInSec = GameData::turnDuration + 0.08f;
        if (body->childCount() > 0) torch = &body->child(0);
        if (body->childCount() > 1) shadow = &body->child(1);
        characterSpriteRenderer = body->getComponent<platform::SpriteRenderer>();
    }
}

Vec3 Move::ownPosition() const { return transform().position(); }

presentation::SelfAnimated* Move::animator() const { return anim.get(); }
platform::SpriteRenderer* Move::bodySprite() const { return characterSpriteRenderer.get(); }

float Move::BestActiveTouchZone() const {
    const GameRules* rules = gameRules.get();
    const presentation::JoystickUpdater* pad = joystickUpdater.get();
    float zone = soloActiveTouchZone;
    if (rules != nullptr && rules->playerCount >= 2 && pad != nullptr)
        zone = std::abs(pad->inputStaticAnchoredPosition.x);
    // Touches far from the pad belong to the level, not to the hero.
    if (pad != nullptr && pad->PadRadius() > 0)
        zone = std::min(zone, padTouchReach * pad->PadRadius());
    return zone;
}

void Move::highlight(std::optional<Orientation> o) {
    if (auto* pad = joystickUpdater.get()) pad->Highlight(o);
}

void Move::update() {
    if (freeze) return;
    const double now = engine().clock().now();
    const float D = GameData::turnDuration;
    // 1. How far the turn's move has played.
    const float m = lastTurnTime < 0 ? 1.0f : static_cast<float>((now - lastTurnTime) / D);

    // 2. Input.
    const bool input = UpdateInput();
    if (!input) releasedInput = true;

    // 3. After a waiting turn the planned facing shows at once.
    if (orientation == Orientation::NONE && plannedOrientation != Orientation::NONE) {
        displayOrientation(plannedOrientation);
        if (anim) anim->Resume();
    }

    // 4. The body between cells; with a teleport it goes halfway to the pad, then appears at
    // the destination.
    if (GameObject* body = character.get()) {
        Vec3 p;
        if (!teleportationOrigin)
            p = platform::lerp(lastVisualPosition, EndPosition(), std::min(m, 1.0f));
        else
            p = m <= 0.5f ? platform::lerpUnclamped(lastVisualPosition, *teleportationOrigin, m)
                          : EndPosition();
        body->transform().setPosition(p);
    }

    // 5. Translucent inside a holographic wall.
    if (auto* sprite = characterSpriteRenderer.get()) {
        const float target = endPositionIsHolomur ? 0.45f : 1.0f;
        const float alpha = platform::lerp(sprite->color.a, target, animation::Easing::cubicIn(m));
        sprite->color = {1, 1, 1, alpha};
    }

    // 6. Readiness.
    if (m < 1) {
        tickReady = false;
        plannedTurn = false;
        plannedOrientation = Orientation::NONE;
    } else if (ShouldForceInputRelease() || (!input && !plannedTurn && GameData::stepByStepMode)) {
        tickReady = false;
        highlight(std::nullopt);
        plannedTurn = false;
        plannedOrientation = Orientation::NONE;
    } else {
        tickReady = true;
    }

    // 7. Presses.
    if (input && !wasTouching) ++touchingCount;
    wasTouching = input;
}

bool Move::BlockedForward() const {
    return planPosition(tilemap.get(), plannedOrientation, EndPosition(), canWalk) == EndPosition();
}

bool Move::ShouldForceInputRelease() const {
    return !releasedInput && orientation == plannedOrientation &&
           (plannedOrientation == Orientation::NONE || BlockedForward());
}

bool Move::UpdateInput() {
    platform::Engine& e = engine();
    const platform::Input& in = e.input();
    const std::string n = std::to_string(playerId + 1);
    float h = in.getAxis("Horizontal" + n);
    float v = in.getAxis("Vertical" + n);
    bool input = h != 0 || v != 0;

    // While the in-level menu is open its keys and touches are the menu's: nothing is planned.
    if (menuOpen && menuOpen()) {
        padPress.reset();
        heldThroughMenu_ = true;
        return false;
    }
    // The key that closed the menu or a panel is no move: it is let go first.
    if (heldThroughMenu_) {
        if (input || in.getButton("Submit" + n)) return false;
        heldThroughMenu_ = false;
    }
    bool centrePending = false;
    if (!joystickUpdater) {
        padPress.reset();
    } else {
        input = readPad(in, h, v) || input;
        centrePending = padPress && padPress->fromCentre && !padPress->leftCentre;
    }

    // Dominant axis; a diagonal of equal magnitudes is no direction.
    horizontal = std::abs(h) > std::abs(v) ? sign(h) : 0;
    vertical = std::abs(v) > std::abs(h) ? sign(v) : 0;

    std::optional<Orientation> direction;
    if (horizontal > 0)
        direction = Orientation::RIGHT;
    else if (horizontal < 0)
        direction = Orientation::LEFT;
    else if (vertical > 0)
        direction = Orientation::UP;
    else if (vertical < 0)
        direction = Orientation::DOWN;
    if (direction) {
        plannedOrientation = *direction;
        plannedTurn = true;
        highlight(*direction);
        return true;
    }
    if (input || in.getButton("Submit" + n)) {
        plannedOrientation = Orientation::NONE;
        highlight(Orientation::NONE);
        plannedTurn = true;
        return true;
    }
    if (plannedOrientation != Orientation::NONE)
        highlight(plannedOrientation);
    else if (centrePending)
        highlight(Orientation::NONE);  // the finger rests on the centre: lifting it waits
    return false;
}

bool Move::readPad(const platform::Input& in, float& h, float& v) {
    // This frame's pointers: the touches, or the mouse while no finger is down.
    struct Pointer {
        bool mouse;
        long long id;
        Vec2 at, landedAt;
        bool began, ended, canceled;
    };
    std::vector<Pointer> pointers;
    for (const auto& t : in.touches()) {
        const bool began = t.phase == platform::TouchPhase::Began;
        // A touch that began this frame may have moved already; where it landed decides.
        pointers.push_back({false, t.fingerId, t.position,
                            began ? t.position - t.deltaPosition : t.position, began,
                            t.phase == platform::TouchPhase::Ended,
                            t.phase == platform::TouchPhase::Canceled});
    }
    if (pointers.empty() && (in.getMouseButton(0) || in.getMouseButtonUp(0)))
        pointers.push_back({true, 0, in.mousePosition(), in.mousePosition(),
                            in.getMouseButtonDown(0), !in.getMouseButton(0), false});

    platform::Engine& e = engine();
    const Vec2 c = joystickUpdater->InputStaticScreenPosition();
    const float s = canvasScaler ? canvasScaler->scaleFactor : 1.0f;
    const float zone = BestActiveTouchZone() * s;
    const float centre = s * pauseButtonTouchSize;
    const float deadDisc = s * (pauseButtonTouchSize + deadZone);

    // A press that lands in the touch zone takes the pad (the latest one wins).
    for (const Pointer& p : pointers) {
        if (!p.began || GameData::tapInMenu(e, p.landedAt)) continue;
        // The undo button near the pad takes its own presses.
        if (const GameRules* r = gameRules.get(); r && r->undoButton &&
                                                  r->undoButton->gameObject().activeInHierarchy() &&
                                                  r->undoButton->contains(p.landedAt))
            continue;
        const float d = platform::distance(p.landedAt, c);
        if (d < zone) padPress = PadPress{p.mouse, p.id, d < centre, false};
    }
    if (!padPress) return false;
    joystickCenter = c;
    const Pointer* mine = nullptr;
    for (const Pointer& p : pointers)
        if (p.mouse == padPress->mouse && (p.mouse || p.id == padPress->fingerId)) mine = &p;
    if (mine == nullptr || mine->canceled) {
        padPress.reset();
        return false;
    }
    bool input = false;
    // A press's release steers only a press that has not played a turn yet (one that left
    // the centre in the frame it lifted); afterwards the finger is up, as a released key is.
    if (mine->ended && padPress->played) {
        padPress.reset();
        return false;
    }
    if (platform::distance(mine->at, c) > deadDisc) {
        // Out of the centre: the direction from the pad's centre, however far the finger goes.
        padPress->leftCentre = true;
        h = mine->at.x - c.x;
        v = mine->at.y - c.y;
        input = true;
    } else if (mine->ended && padPress->fromCentre && !padPress->leftCentre) {
        input = true;  // lifted from the centre without leaving it: a wait
    }
    if (mine->ended) padPress.reset();
    return input;
}

void Move::ResolveTurn(float, const IsHolomur& isHolomur) {
    if (GameObject* body = character.get()) lastVisualPosition = body->transform().position();
    lastPosition = EndPosition();
    if (padPress && padPress->leftCentre) padPress->played = true;
    displayOrientation(plannedOrientation);
    endPosition = planPosition(tilemap.get(), plannedOrientation, LastPosition(), canWalk);
    if (plannedOrientation != Orientation::NONE)
        presentation::AudioScript::play(EndPosition() != LastPosition() ? platform::Sound::step
                                                                        : platform::Sound::bump);
    if (anim && EndPosition() != LastPosition()) anim->Resume();
    lastTurnTime = engine().clock().now();
    orientation = plannedOrientation;
    plannedOrientation = Orientation::NONE;
    teleportationOrigin.reset();
    endPositionIsHolomur = isHolomur ? isHolomur(EndPosition()) : false;
    releasedInput = false;
}

Vec3 Move::planPosition(const platform::Tilemap*, Orientation o, Vec3 current,
                        const CanWalk& canWalk) {
    const Vec3 next = current + MoveHelpers::step(o);
    if (o != Orientation::NONE && canWalk && canWalk(next, current)) return next;
    return current;
}

void Move::displayOrientation(Orientation o) {
    if (!anim || !torch || !shadow) return;
    MoveHelpers::displayOrientation(o, anim.get(), torch.get(), shadow.get());
}

void Move::TeleportTo(Vec3 destination) {
    teleportationOrigin = EndPosition();
    endPosition = destination;
}

void Move::FadeOut() {
    animation::Animations::AnimateOverTime01(*this, 0.4f, [this](float i) {
        if (auto* sprite = characterSpriteRenderer.get())
            sprite->color = {1, 1, 1, platform::lerp(1.0f, 0.0f, animation::Easing::cubicIn(i))};
        if (i == 1)
            if (GameObject* body = character.get()) body->setActive(false);
    });
}

}  // namespace zelvane::engine
