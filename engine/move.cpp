// Hero movement and input.
#include "engine/move.h"

#include <cmath>

#include "presentation/animation/animations.h"
#include "presentation/animation/easing.h"
#include "engine/game_rules.h"
#include "engine/move_helpers.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/render/canvas.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/tilemap.h"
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
    if (rules == nullptr || rules->playerCount < 2 || !joystickUpdater) return soloActiveTouchZone;
    return std::abs(joystickUpdater->inputStaticAnchoredPosition.x);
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
            p = m <= 0.5f ? platform::lerpUnclamped(lastVisualPosition, *teleportationOrigin, m) : EndPosition();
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

    // Touch points, or the mouse while its primary button is held.
    std::vector<Vec2> points;
    for (const auto& t : in.touches())
        if (t.phase != platform::TouchPhase::Ended && t.phase != platform::TouchPhase::Canceled)
            points.push_back(t.position);
    if (points.empty() && in.getMouseButton(0)) points.push_back(in.mousePosition());

    const bool menuIsOpen = menuOpen && menuOpen();
    if (!points.empty() && !menuIsOpen && joystickUpdater) {
        for (const Vec2& point : points) {
            if (GameData::tapInMenu(e, point)) continue;
            const Vec2 c = joystickUpdater->InputStaticScreenPosition();
            joystickCenter = c;
            const float d = platform::distance(point, c);
            const float s = canvasScaler ? canvasScaler->scaleFactor : 1.0f;
            const float R = BestActiveTouchZone();
            if (d < R * s && d > s * (pauseButtonTouchSize + deadZone)) {
                input = true;
                h = point.x - c.x;
                v = point.y - c.y;
            } else if (d < s * pauseButtonTouchSize) {
                input = true;  // a tap on the pad's centre: wait
            }
        }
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
    if (plannedOrientation != Orientation::NONE) highlight(plannedOrientation);
    return false;
}

void Move::ResolveTurn(float, const IsHolomur& isHolomur) {
    if (GameObject* body = character.get()) lastVisualPosition = body->transform().position();
    lastPosition = EndPosition();
    displayOrientation(plannedOrientation);
    endPosition = planPosition(tilemap.get(), plannedOrientation, LastPosition(), canWalk);
    if (anim && EndPosition() != LastPosition()) anim->Resume();
    lastTurnTime = engine().clock().now();
    orientation = plannedOrientation;
    plannedOrientation = Orientation::NONE;
    teleportationOrigin.reset();
    endPositionIsHolomur = isHolomur ? isHolomur(EndPosition()) : false;
    releasedInput = false;
}

Vec3 Move::planPosition(const platform::Tilemap*, Orientation o, Vec3 current, const CanWalk& canWalk) {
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
