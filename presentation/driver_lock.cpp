// Capsule lock.
#include "presentation/driver_lock.h"

#include "platform/render/sprite_renderer.h"
#include "presentation/animation/animations.h"
#include "presentation/animation/tweens.h"

namespace zelvane::presentation {

namespace Animations = animation::Animations;

// The sprite's width doubles as the count last shown, so a difference from `remaining` is what
// starts a blink; `animating` keeps the following frames from starting another on top of it.
void DriverLock::update() {
    platform::SpriteRenderer* count = countImage.get();
    if (count == nullptr) return;
    count->tiled = true;
    const float width = count->sprite.size.x;
    if (!animating && width != static_cast<float>(remaining)) {
        animating = true;
        // From 3 pips to 2, diff is 1 and the row swings between 2 and 2 + 1 times the flicker
        // value.
        const float diff = width - static_cast<float>(remaining);
        // Reads `remaining` at every tick: a capsule taken during the blink lands on the
        // newest count.
        Animations::AnimateOverTime01(*this, FLICKER_DURATION, [this, diff](float i) {
            const auto target = static_cast<float>(remaining);
            // Settles on exactly the count, so the comparison in update finds no difference next
            // frame and starts no new blink.
            if (i == 1) {
                animating = false;
                showWidth(target);
            } else {
                showWidth(target + diff * animation::Tweens::TweenFlicker(i));
            }
        });
        return;
    }
    showWidth(count->sprite.size.x);
}

void DriverLock::showNow() {
    // Stopped first, since a blink still running would overwrite the width set below.
    Animations::StopAll(*this);
    animating = false;
    if (auto* count = countImage.get()) count->tiled = true;
    showWidth(static_cast<float>(remaining));
}

void DriverLock::onDisable() {
    Animations::StopAll(*this);
    animating = false;
}

void DriverLock::showWidth(float width) {
    const bool shown = width > 0;
    if (auto* count = countImage.get()) {
        count->sprite.size.x = width;
        count->setEnabled(shown);
    }
    if (auto* lock = lockImage.get()) lock->setEnabled(shown);
}

}  // namespace zelvane::presentation
