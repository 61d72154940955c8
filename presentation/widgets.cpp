// The wobble on click and the double tap.
#include "presentation/widgets.h"

#include "platform/engine.h"
#include "platform/link.h"
#include "platform/render/ui_button.h"
#include "presentation/animation/animations.h"
#include "presentation/animation/tweens.h"

namespace zelvane::presentation {

namespace Animations = animation::Animations;

void OnClickShake::start() {
    if (!btn) btn = gameObject().getComponent<platform::UIButton>();
    if (!openLink) openLink = [](const std::string& url) { return platform::openLink(url); };
    if (btn) {
        // The button keeps this callback, possibly longer than this widget lives, so it holds a
        // Ref that is tested at each click.
        platform::Ref<OnClickShake> self(this);
        btn->onClick.push_back([self] {
            if (self) self->onClick();
        });
    }
}

void OnClickShake::onClick() {
    Animations::AnimateOverTime01(*this, DURATION, [this](float i) {
        // A Shake value of 0.5 is upright; 0 and 1 would give -7.5 and 7.5 degrees.
        transform().localEulerAngles.z = (animation::Tweens::Shake(i) - 0.5f) * ANGLE;
    });
    if (!link.empty() && openLink) openLink(link);
}

void DoubleTapHandler::start() {
    if (auto* b = gameObject().getComponent<platform::UIButton>()) {
        platform::Ref<DoubleTapHandler> self(this);
        b->onClick.push_back([self] {
            if (self) self->TriggerDoubleTap();
        });
    }
}

void DoubleTapHandler::TriggerDoubleTap() {
    const double now = engine().clock().now();
    // timeTap starts far in the past, so a first press is not a double tap. It is renewed after a
    // hit too: presses at 1.0, 1.1 and 1.25 s raise OnDoubleTap twice.
    if (now - timeTap < MAX_INTERVAL && OnDoubleTap) OnDoubleTap();
    timeTap = now;
}

}  // namespace zelvane::presentation
