// Input bindings per number of heroes.
#include "engine/input_bindings.h"

namespace zelvane::engine {

using platform::AxisBinding;
using platform::ButtonBinding;
using platform::Key;
using platform::PadAxis;
using platform::PadButton;

namespace {
// Appends two axes and then three buttons for hero n, in a fixed order that bindingsForHeroes
// relies on when it addresses entries by index. The controller index is n - 1, so hero 1 gets pad
// 0.
void addPlayer(platform::InputBindings& b, int n, std::vector<Key> left, std::vector<Key> right,
               std::vector<Key> down, std::vector<Key> up, std::vector<Key> submit,
               std::vector<Key> cancel) {
    const std::string s = std::to_string(n);
    const int pad = n - 1;
    b.axes.push_back(AxisBinding{"Horizontal" + s, std::move(left), std::move(right), pad,
                                 PadAxis::LeftX, PadButton::DpadLeft, PadButton::DpadRight});
    b.axes.push_back(AxisBinding{"Vertical" + s, std::move(down), std::move(up), pad,
                                 PadAxis::LeftY, PadButton::DpadDown, PadButton::DpadUp});
    b.buttons.push_back(ButtonBinding{"Submit" + s, std::move(submit), pad, {PadButton::South}});
    b.buttons.push_back(ButtonBinding{"Cancel" + s, std::move(cancel), pad, {PadButton::East}});
    // The in-level menu: Escape (with hero one's keys) and each controller's Start.
    std::vector<Key> menu;
    // For hero two the key list stays empty, so that menu entry has only the Start button.
    if (n == 1) menu.push_back(Key::Escape);
    b.buttons.push_back(ButtonBinding{"Menu" + s, std::move(menu), pad, {PadButton::Start}});
}
}  // namespace

platform::InputBindings bindingsForHeroes(int heroes) {
    platform::InputBindings b;
    if (heroes < 2) {
        addPlayer(b, 1, {Key::Left, Key::A}, {Key::Right, Key::D}, {Key::Down, Key::S},
                  {Key::Up, Key::W}, {Key::Space, Key::Return, Key::KeypadEnter}, {Key::Escape});
        // Player two's names exist but nothing drives them.
        addPlayer(b, 2, {}, {}, {}, {}, {}, {});
        // The second call's entries follow the first call's, so its axes sit at 2 and 3 and its
        // buttons start at 3. Another entry in addPlayer would shift these indexes.
        b.axes[2].pad = b.axes[3].pad = -1;
        b.buttons[3].pad = b.buttons[4].pad = -1;  // player two's Submit and Cancel
        return b;
    }
    addPlayer(b, 1, {Key::A}, {Key::D}, {Key::S}, {Key::W}, {Key::Space}, {Key::Escape});
    // The two key sets must not overlap, or one key would drive both heroes. Hero two's Cancel has
    // no key, only the pad button.
    addPlayer(b, 2, {Key::Left}, {Key::Right}, {Key::Down}, {Key::Up},
              {Key::Return, Key::KeypadEnter}, {});
    return b;
}

}  // namespace zelvane::engine
