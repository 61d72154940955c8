// Button clicks and the pointer-over-interface test.
#include "platform/render/ui_button.h"

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/render/canvas.h"
#include "platform/render/ui_layout.h"

namespace zelvane::platform {

namespace {
// Turns raw input state into button clicks and tells whether a point is over the interface. Both
// use one hit test, which lays the widget out and compares the point in canvas units; a widget
// without a RectTransform or a layout is never hit. Each button's update follows one press at a
// time, remembering which pointer began it, and clicks if that pointer is released inside.
bool widgetContains(const GameObject& o, Vec2 screenPoint) {
    const auto* rt = o.getComponent<RectTransform>();
    if (rt == nullptr) return false;
    UiNode n;
    if (!layoutOf(*rt, n)) return false;
    const Canvas* c = rt->canvas();
    // A scale factor of 2 takes pixel (300, 100) to canvas point (150, 50); a missing canvas or a
    // factor of 0 or less counts as 1.
    const float sf = c && c->scaleFactor > 0 ? c->scaleFactor : 1;
    return n.contains(screenPoint * (1 / sf));
}
}  // namespace

bool UIButton::contains(Vec2 screenPoint) const {
    return widgetContains(gameObject(), screenPoint);
}

void UIButton::click() {
    const auto handlers = onClick;  // a handler may change the list
    for (const auto& h : handlers)
        if (h) h();
}

void UIButton::update() {
    const Input& in = engine().input();
    if (!interactable) {
        // Disabling the button drops a press in progress, so its later release doesn't click.
        pressed_ = false;
        return;
    }
    if (focused)
        for (const auto& name : submitInputs)
            if (in.getButtonDown(name)) {
                // Returning here gives one click even when several submit inputs go down in the
                // same frame.
                click();
                return;
            }
    if (!pressed_) {
        // The mouse is tried before the touches, and the first pointer to land inside owns the
        // press.
        if (in.getMouseButtonDown(0) && contains(in.mousePosition())) {
            pressed_ = true;
            pointer_ = -1;
            return;
        }
        for (const auto& t : in.touches())
            if (t.phase == TouchPhase::Began && contains(t.position)) {
                pressed_ = true;
                pointer_ = t.fingerId;
                return;
            }
        return;
    }
    if (pointer_ == -1) {
        if (in.getMouseButtonUp(0)) {
            // Cleared before the handlers run, so they already see pressed() as false.
            pressed_ = false;
            if (contains(in.mousePosition())) click();
        } else if (!in.getMouseButton(0)) {
            // The button is no longer held and no release was seen this frame, so the press ends
            // without a click.
            pressed_ = false;
        }
        return;
    }
    // Other fingers are ignored. Sliding off the button keeps the press; only the place where the
    // finger lifts decides the click.
    for (const auto& t : in.touches())
        if (t.fingerId == pointer_) {
            if (t.phase == TouchPhase::Ended) {
                pressed_ = false;
                if (contains(t.position)) click();
            } else if (t.phase == TouchPhase::Canceled) {
                pressed_ = false;
            }
            return;
        }
    pressed_ = false;  // the finger went away unseen
}

bool isPointerOverInterface(Engine& engine, Vec2 screenPoint) {
    // A button counts even when it is not interactable, so a disabled one still covers what lies
    // behind it.
    for (UIButton* b : engine.scene().findComponents<UIButton>())
        if (b->enabled() && b->contains(screenPoint)) return true;
    for (UIImage* img : engine.scene().findComponents<UIImage>())
        if (img->enabled() && img->raycastTarget && widgetContains(img->gameObject(), screenPoint))
            return true;
    return false;
}

}  // namespace zelvane::platform
