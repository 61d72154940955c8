// A clickable interface widget: a press that begins and ends inside its rectangle (mouse or
// touch) is a click; so is a press of a submit input (keyboard, game controller) while it has
// the focus. Needs a RectTransform on the same object. The screen that owns the button moves
// the focus and draws it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/game_object.h"
#include "platform/math.h"

namespace zelvane::platform {

class UIButton final : public Component {
public:
    bool interactable = true;
    // Keyboard and controller focus: while set, a press ("down") of one of `submitInputs`
    // (named buttons of the input bindings) clicks the button.
    bool focused = false;
    std::vector<std::string> submitInputs{"Submit1", "Submit2"};
    // Called in order on every click.
    std::vector<std::function<void()>> onClick;

    // Runs the click handlers as if the button had been clicked.
    void click();
    // True while a press that began on the button is held.
    bool pressed() const { return pressed_; }
    // True when a screen point (pixels, origin bottom-left) lies on the button.
    bool contains(Vec2 screenPoint) const;

protected:
    void update() override;

private:
    bool pressed_ = false;
    long long pointer_ = -2;  // -1: the mouse; otherwise a finger id
};

// True when a screen point lies on an active widget that takes pointer input (a button or an
// image with raycastTarget) of any canvas of the scene.
bool isPointerOverInterface(Engine& engine, Vec2 screenPoint);

}  // namespace zelvane::platform
