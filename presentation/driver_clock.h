// The turn clock of the play scene: a hand that makes one full turn per time loop over a
// sector that fills with the elapsed part of the loop, swept back with an elastic settle when
// a loop ends, and nudged once a second while the turn engine waits for the heroes; and the
// gears around it, turning with the clock or with the opening of the in-level menu. Both only
// display: nothing reads them back but the gears reading the clock.
#pragma once

#include "platform/engine.h"
#include "platform/event_bus.h"
#include "platform/game_object.h"
#include "platform/object.h"

namespace zelvane::platform {
class UIImage;
}

namespace zelvane::presentation {

class DriverClock final : public platform::Component {
public:
    // Each report moves the display this fraction of the way to the reported progress.
    static constexpr float SMOOTHING = 0.09f;
    // Seconds without a report after which the turn engine counts as waiting.
    static constexpr float WAIT_AFTER = 0.2f;
    // A waiting nudge: the hand jumps this part of a turn ahead and springs back over
    // NUDGE_DURATION seconds.
    static constexpr float NUDGE = 0.035f;
    static constexpr float NUDGE_DURATION = 0.3f;
    // The rewind sweep lasts this fraction of rewindAnimationDurationInSeconds.
    static constexpr float REWIND_PART = 0.9f;

    // Scene settings.
    // The hand; its rotation about the view axis shows the progress (clockwise as it grows).
    platform::Ref<platform::GameObject> Ticker;
    // The elapsed sector (a radial fill); its fill amount is the progress.
    platform::Ref<platform::UIImage> TimePassed;
    // Time base T of the rewind sweep, seconds; the sweep lasts REWIND_PART * T.
    float rewindAnimationDurationInSeconds = 24;

    // State (public for the gears and the tests; written only by the clock).
    // Displayed loop progress: 0 at a loop's start, 1 at its end; leaves [0, 1] slightly
    // during the sweep and the nudges.
    float progress = 0;
    // Seconds waited with no report, summed over every pause of the level: never reset, so
    // time waited in an earlier pause counts toward the next nudge.
    float cantWaitAnimationAcc = 0;
    // Engine time of the last report.
    double lastOnTimeProgress = 0;
    bool animatingRewind = false;
    // A waiting nudge is playing.
    bool nudging() const { return nudge_.value != 0; }

    // Takes one progress report, as the event bus delivers it; ignored while the clock is
    // inactive or disabled.
    void OnTimeProgress(float reported);

protected:
    void awake() override;
    void update() override;
    // Shows the progress of this frame, after the sweep and the nudge have moved it.
    void lateUpdate() override;
    // Routines end with a deactivation; so do the states they would have ended.
    void onDisable() override;
    void onDestroy() override { subscription_.reset(); }

private:
    void startRewind();
    void startNudge();
    void stopNudge();

    platform::Subscription subscription_;
    platform::RoutineId nudge_;
    float nudgeBase_ = 0;  // the value shown before the running nudge
};

class DriverGears final : public platform::Component {
public:
    // Scene settings; any gear may be absent.
    platform::Ref<platform::GameObject> Gear1, Gear2, Gear3;
    platform::Ref<DriverClock> ClockDriver;
    // The in-level menu's mask, whose fill amount the menu runs from 0 (closed) to 1 (open)
    // as it opens. The menu drives it; the scene that builds the menu sets this reference.
    // While its fill is above 0 the gears follow it instead of the clock.
    platform::Ref<platform::UIImage> menuMask;

    // The value the gears show: the menu's opening while it is above 0, else the clock's
    // progress (0 without a clock).
    float value() const;

protected:
    // The menu starts closed.
    void start() override;
    void lateUpdate() override;
};

}  // namespace zelvane::presentation
