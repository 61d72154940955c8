// Turn clock and its gears.
#include "presentation/driver_clock.h"

#include "platform/render/canvas.h"
#include "presentation/animation/animations.h"
#include "presentation/animation/tweens.h"
#include "presentation/events.h"

namespace zelvane::presentation {

namespace Animations = animation::Animations;
namespace Tweens = animation::Tweens;

void DriverClock::awake() {
    progress = 0;
    lastOnTimeProgress = engine().clock().now();
    subscription_ = engine().events().listen<EventTimeProgress>(
        [this](const EventTimeProgress& e) { OnTimeProgress(e.progress); });
}

void DriverClock::OnTimeProgress(float reported) {
    // A hidden clock shows nothing and could not run its sweep.
    if (!isActiveAndEnabled()) return;
    lastOnTimeProgress = engine().clock().now();
    // A report means the turn engine runs again: a nudge still playing ends at the value it
    // started from, so that its jump ahead is never taken for the loop's progress (a report
    // just below a nudged hand would read as a wrapped loop and sweep the clock back).
    if (nudging()) stopNudge();
    if (reported < progress && !animatingRewind) startRewind();
    if (!animatingRewind) progress += (reported - progress) * SMOOTHING;
}

void DriverClock::startRewind() {
    animatingRewind = true;
    platform::Engine& e = engine();
    const uint64_t startFrame = e.clock().frameCount();
    const float T = rewindAnimationDurationInSeconds;
    float elapsed = 0;
    e.startRoutine(*this, [this, &e, startFrame, T, elapsed]() mutable {
        if (e.clock().frameCount() == startFrame) return true;  // from the next frame on
        progress = 1 - Tweens::TweenRewindEase(T > 0 ? elapsed / T : 1);
        elapsed += e.clock().deltaTime();
        if (elapsed > REWIND_PART * T) {
            animatingRewind = false;
            return false;
        }
        return true;
    });
}

void DriverClock::startNudge() {
    nudgeBase_ = progress;
    nudge_ = Animations::AnimateOverTime01(*this, NUDGE_DURATION, [this](float i) {
        if (i == 1) {
            progress = nudgeBase_;
            nudge_ = {};
        } else {
            progress = nudgeBase_ + NUDGE - Tweens::RewindEase2(i) * NUDGE;
        }
    });
}

void DriverClock::stopNudge() {
    engine().stopRoutine(nudge_);
    nudge_ = {};
    progress = nudgeBase_;
}

void DriverClock::update() {
    if (animatingRewind) return;
    const platform::Clock& clock = engine().clock();
    if (clock.now() <= lastOnTimeProgress + WAIT_AFTER) return;
    cantWaitAnimationAcc += clock.deltaTime();
    if (cantWaitAnimationAcc > 1) {
        cantWaitAnimationAcc -= 1;
        if (nudging()) stopNudge();
        startNudge();
    }
}

void DriverClock::lateUpdate() {
    if (auto* hand = Ticker.get()) hand->transform().localEulerAngles.z = progress * -360.0f;
    if (auto* sector = TimePassed.get()) sector->fillAmount = progress;
}

void DriverClock::onDisable() {
    if (nudging()) progress = nudgeBase_;
    Animations::StopAll(*this);
    nudge_ = {};
    animatingRewind = false;
}

float DriverGears::value() const {
    if (const auto* mask = menuMask.get(); mask && mask->fillAmount > 0) return mask->fillAmount;
    if (const auto* clock = ClockDriver.get()) return clock->progress;
    return 0;
}

void DriverGears::start() {
    if (auto* mask = menuMask.get()) mask->fillAmount = 0;
}

void DriverGears::lateUpdate() {
    if (!ClockDriver) return;
    const float v = value();
    const float turns[] = {-360.0f, 360.0f, -360.0f};
    const platform::Ref<platform::GameObject>* gears[] = {&Gear1, &Gear2, &Gear3};
    for (int g = 0; g < 3; ++g)
        if (auto* gear = gears[g]->get()) gear->transform().localEulerAngles.z = turns[g] * v;
}

}  // namespace zelvane::presentation
