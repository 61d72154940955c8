// Facing display.
#include "engine/move_helpers.h"

#include <string>

#include "platform/game_object.h"
#include "platform/log.h"
#include "presentation/self_animated.h"

namespace zelvane::engine {

// Turns a facing into what the player sees and into a grid step. displayOrientation uses this name
// to build the animation's name, then places torch and shadow from a table of poses; step passes
// on the level code's own rule. Nothing is stored here, so the only memory of the last facing is
// the animator's current animation.
const char* MoveHelpers::name(Orientation o) {
    switch (o) {
        case Orientation::UP:
            return "UP";
        case Orientation::RIGHT:
            return "RIGHT";
        case Orientation::LEFT:
            return "LEFT";
        case Orientation::DOWN:
            return "DOWN";
        default:
            return "NONE";
    }
}

platform::Vec3 MoveHelpers::step(Orientation o) { return level::stepOf(o); }

void MoveHelpers::displayOrientation(Orientation o, presentation::SelfAnimated* anim,
                                     platform::GameObject* torch, platform::GameObject* shadow) {
    if (anim != nullptr && anim->gameObject().activeInHierarchy()) {
        // Without a current animation nothing is played, not even for a direction.
        if (const auto current = anim->currentAnimation()) {
            std::string next;
            if (o == Orientation::NONE) {
                next = *current;
                // A name without "Move", such as "StopUP", stays as it is, so a second NONE plays
                // the same stop animation again.
                if (const auto at = next.find("Move"); at != std::string::npos)
                    next.replace(at, 4, "Stop");
            } else {
                next = std::string("Move") + name(o);
            }
            // The facing is what matters; an interrupted play-once is expected, not an error.
            anim->PlayOnce(next, anim->animationDurationInSec)
                .catchError([](const platform::Error&) {});
            // Comes after PlayOnce so that the new animation is the one held; Move::ResolveTurn
            // resumes it when the hero changes cell.
            anim->Pause();
        }
    }
    struct Pose {
        float torchAngle;
        platform::Vec3 torch, shadow;
    };
    Pose pose;
    switch (o) {
        case Orientation::UP:
            pose = {0, {0, 0.3f, 0}, {0, -0.385f, 0}};
            break;
        case Orientation::RIGHT:
            pose = {-90, {0.27f, 0, 0}, {-0.051f, -0.437f, 0}};
            break;
        case Orientation::LEFT:
            pose = {90, {-0.27f, 0, 0}, {0.052f, -0.437f, 0}};
            break;
        case Orientation::DOWN:
            pose = {180, {-0.19f, -0.12f, 0}, {0, -0.35f, 0}};
            break;
        // Returns before pose is read, as no case has filled it.
        default:
            return;
    }
    if (torch != nullptr) {
        torch->transform().localEulerAngles.z = pose.torchAngle;
        torch->transform().localPosition = pose.torch;
    }
    if (shadow != nullptr) shadow->transform().localPosition = pose.shadow;
}

}  // namespace zelvane::engine
