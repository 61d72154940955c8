// Door driver.
#include "presentation/driver_door.h"

#include "platform/collider.h"
#include "platform/log.h"
#include "platform/promise.h"
#include "platform/render/sprite_renderer.h"
#include "presentation/animation/animations.h"
#include "presentation/self_animated.h"

namespace zelvane::presentation {

using platform::Color;
using platform::Ref;
namespace Animations = animation::Animations;

namespace {

// Drives a door and its trigger through opening, stuck and closing. TriggerDoor switches the
// collider at once where needed and leaves the tint and the leaf's animation to a delayed step, so
// the rules change before the picture does. The state queries keep no flag of their own: they read
// the name of the animation the leaf is playing, so renaming an animation here means changing them
// too.
constexpr float OPENING_DELAY_MS = 220;
constexpr float STUCK_DELAY_MS = 100;
constexpr float CLOSING_DELAY_MS = 220;
constexpr float OPENING_DURATION = 0.25f;
constexpr float STUCK_DURATION = 0.4f;
constexpr float CLOSING_DURATION = 0.25f;
constexpr float DEFAULT_DURATION = 0.5f;

SelfAnimated* animatorOf(const Ref<platform::GameObject>& object) {
    return object ? object->getComponent<SelfAnimated>() : nullptr;
}

}  // namespace

void DriverDoor::setUp() {
    if (setUp_) return;
    setUp_ = true;
    for (const auto* part : {&trigger, &door})
        if (auto* a = animatorOf(*part)) a->Play("default");
    // The colour must be read before the first tint; later the renderer may already hold the
    // activated colour. The setUp_ guard keeps later calls from reading it again.
    if (trigger)
        if (auto* r = trigger->getComponent<platform::SpriteRenderer>())
            triggerDisabledColor = r->color;
}

SelfAnimated* DriverDoor::leaf() const { return animatorOf(door); }

platform::BoxCollider2D* DriverDoor::doorCollider() const {
    return door ? door->getComponent<platform::BoxCollider2D>() : nullptr;
}

bool DriverDoor::isLeafPlaying(const char* name) const {
    const SelfAnimated* a = leaf();
    return a != nullptr && a->currentAnimation() == name;
}

// On a first activation this stays false through the opening delay, although the collider is
// already off.
bool DriverDoor::isOpen() const { return isLeafPlaying("opening"); }

bool DriverDoor::isFreezingSomeone() const { return isLeafPlaying("stuck"); }

void DriverDoor::tint(Color color) {
    for (const auto* part : {&trigger, &door})
        if (*part)
            if (auto* r = (*part)->getComponent<platform::SpriteRenderer>()) r->color = color;
}

void DriverDoor::TriggerDoor(bool activating, bool someoneIsStuck) {
    setUp();
    // The delayed steps are owned by this driver and end with it, so they may use `this`.
    // Play-once promises of "opening" and "stuck" are not awaited: another animation taking
    // over is the normal course, not an error worth logging.
    const auto ignoreInterruption = [](const platform::Error&) {};

    // Activation takes precedence: with both flags true the door opens and someoneIsStuck is
    // ignored.
    if (activating) {
        if (auto* c = doorCollider()) c->setEnabled(false);
        Animations::setTimeout(
            *this,
            [this, ignoreInterruption] {
                tint(triggerActivatedColor);
                if (auto* a = leaf())
                    a->PlayOnce("opening", OPENING_DURATION).catchError(ignoreInterruption);
            },
            OPENING_DELAY_MS);
        return;
    }
    // The collider is left as it was, so after an opening it stays off while someone is stuck. A
    // later call with both flags false turns it on.
    if (someoneIsStuck) {
        Animations::setTimeout(
            *this,
            [this, ignoreInterruption] {
                tint(triggerDisabledColor);
                if (auto* a = leaf())
                    a->PlayOnce("stuck", STUCK_DURATION).catchError(ignoreInterruption);
            },
            STUCK_DELAY_MS);
        return;
    }
    if (auto* c = doorCollider()) c->setEnabled(true);
    Animations::setTimeout(
        *this,
        [this] {
            tint(triggerDisabledColor);
            // Looked up after the delay, since the leaf may have gone meanwhile; the tint above
            // does not need an animator.
            SelfAnimated* a = leaf();
            if (a == nullptr) return;
            // The promise may settle after the leaf is destroyed, so the callback holds a checked
            // reference instead of the raw pointer.
            const Ref<SelfAnimated> animator(a);
            // The default animation follows only a completed closing. If another animation
            // interrupts it, the error path logs a warning and leaves the newcomer playing.
            a->PlayOnce("closing", CLOSING_DURATION)
                .then([animator] {
                    if (animator) animator->Play("default", DEFAULT_DURATION);
                })
                .catchError([](const platform::Error& e) {
                    platform::log::warning("Door closing interrupted: {}",
                                           platform::errorMessage(e));
                });
        },
        CLOSING_DELAY_MS);
}

}  // namespace zelvane::presentation
