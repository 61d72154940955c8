// The quality switch and its needle.
#include "presentation/driver_quality_switch.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/render/canvas.h"
#include "platform/render/shader_lod.h"
#include "platform/render/ui_button.h"
#include "presentation/animation/tweens.h"

namespace zelvane::presentation {

using platform::ShaderLOD::PERFORMANCE;
using platform::ShaderLOD::QUALITY;

float DriverQualitySwitch::needleAt(float start, float target, float elapsed) {
    // That is 0.36 s; the jump to the exact target hides whatever the easing still lacks by then.
    if (elapsed > MOVE_END * MOVE_SECONDS) return target;
    // Brings the turn into -180 to 180. From 310 to -125 the difference is -435; fmod gives -75,
    // adding 360 gives 285, and subtracting 360 gives -75, the short way round.
    float way = std::fmod(target - start, 360.0f);
    if (way < 0) way += 360;
    if (way > 180) way -= 360;
    const float rate = std::clamp(elapsed / MOVE_SECONDS, 0.0f, 1.0f);
    return start + way * std::clamp(animation::Tweens::TweenRewindEase(rate), 0.0f, 1.0f);
}

void DriverQualitySwitch::awake() {
    platform::Ref<DriverQualitySwitch> self(this);
    if (perfs) {
        // The size before the push is the index the handler will get. onDestroy erases by that
        // index, so handlers ahead of it must stay in place.
        perfsHandler_ = perfs->onClick.size();
        perfs->onClick.push_back([self] {
            if (self) self->Performance();
        });
    }
    if (quality) {
        qualityHandler_ = quality->onClick.size();
        quality->onClick.push_back([self] {
            if (self) self->Quality();
        });
    }
    wired_ = true;
    // The engine's current limit decides the first picture; nothing is written to the engine here.
    const bool performance = performanceChosen();
    showChoice(performance);
    moveNeedle(performance ? PerfAngle : QualityAngle);
}

void DriverQualitySwitch::onDestroy() {
    // Without awake the indices are still 0, and erasing there would remove a handler that is not
    // ours.
    if (!wired_) return;
    wired_ = false;
    // The buttons may outlive the switch: its handlers go with it.
    if (platform::UIButton* b = perfs.get(); b && perfsHandler_ < b->onClick.size())
        b->onClick.erase(b->onClick.begin() + static_cast<long>(perfsHandler_));
    if (platform::UIButton* b = quality.get(); b && qualityHandler_ < b->onClick.size())
        b->onClick.erase(b->onClick.begin() + static_cast<long>(qualityHandler_));
}

bool DriverQualitySwitch::performanceChosen() const {
    // Any limit other than PERFORMANCE counts as quality.
    return const_cast<DriverQualitySwitch*>(this)->engine().shaderMaximumLOD() == PERFORMANCE;
}

float DriverQualitySwitch::needleAngle() const {
    return Ticker ? Ticker->transform().localEulerAngles.z : 0;
}

void DriverQualitySwitch::Performance() { choose(PERFORMANCE, true); }
void DriverQualitySwitch::Quality() { choose(QUALITY, false); }

void DriverQualitySwitch::choose(int lod, bool performance) {
    engine().setShaderMaximumLOD(lod);
    showChoice(performance);
    moveNeedle(performance ? PerfAngle : QualityAngle);
}

void DriverQualitySwitch::showChoice(bool performance) {
    if (perfsImage) perfsImage->color = performance ? highlighted : disabled;
    if (qualityImage) qualityImage->color = performance ? disabled : highlighted;
}

void DriverQualitySwitch::moveNeedle(float target) {
    // Starts from the needle's present angle, so a press in the middle of a move turns it from
    // there without a jump.
    moveStart_ = needleAngle();
    moveTarget_ = target;
    moveElapsed_ = 0;
}

void DriverQualitySwitch::update() {
    if (!moveTarget_) return;
    // Real time: the switch sits in the in-level menu, which stops the world's clock.
    moveElapsed_ += engine().clock().unscaledDeltaTime();
    const float angle = needleAt(moveStart_, *moveTarget_, moveElapsed_);
    if (Ticker) Ticker->transform().localEulerAngles.z = angle;
    // Tests the same limit as needleAt and comes after the angle is written, so the last frame of
    // a move has already set the exact target.
    if (moveElapsed_ > MOVE_END * MOVE_SECONDS) moveTarget_.reset();
}

}  // namespace zelvane::presentation
