// Input state and the named axes and buttons.
#include "platform/input.h"

#include <algorithm>
#include <cmath>

namespace zelvane::platform {

namespace {
constexpr std::string_view KEY_NAMES[] = {
    "Unknown",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Up", "Down", "Left", "Right",
    "Escape", "Space", "Return", "Backspace", "Tab", "Delete", "Home", "End",
    "LeftShift", "RightShift", "LeftCtrl", "RightCtrl",
    "KeypadPlus", "KeypadMinus", "KeypadEnter",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
};
static_assert(std::size(KEY_NAMES) == static_cast<size_t>(Key::Count));
}  // namespace

std::string_view keyName(Key k) {
    const auto i = static_cast<size_t>(k);
    return i < std::size(KEY_NAMES) ? KEY_NAMES[i] : "Unknown";
}

Key keyFromName(std::string_view name) {
    for (size_t i = 1; i < std::size(KEY_NAMES); ++i)
        if (KEY_NAMES[i] == name) return static_cast<Key>(i);
    return Key::Unknown;
}

Input::Input() {
    // Until the game chooses (one or two heroes), hero one has the arrows, WASD and pad 0.
    bindings_.axes = {
        {"Horizontal1", {Key::Left, Key::A}, {Key::Right, Key::D}, 0, PadAxis::LeftX,
         PadButton::DpadLeft, PadButton::DpadRight},
        {"Vertical1", {Key::Down, Key::S}, {Key::Up, Key::W}, 0, PadAxis::LeftY,
         PadButton::DpadDown, PadButton::DpadUp},
    };
    bindings_.buttons = {
        {"Submit1", {Key::Space, Key::Return, Key::KeypadEnter}, 0, {PadButton::South}},
        {"Cancel1", {Key::Escape}, 0, {PadButton::East}},
    };
}

void Input::newFrame() {
    down_.fill(false);
    up_.fill(false);
    mouseDown_.fill(false);
    mouseUp_.fill(false);
    scroll_ = 0;
    text_.clear();
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) {
                                      return t.phase == TouchPhase::Ended ||
                                             t.phase == TouchPhase::Canceled;
                                  }),
                   touches_.end());
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    // A touch that began and ended within one frame ends in this one.
    for (const Touch& end : deferredEnds_)
        for (auto& t : touches_)
            if (t.fingerId == end.fingerId) {
                t.deltaPosition = end.position - t.position;
                t.position = end.position;
                t.phase = end.phase;
            }
    deferredEnds_.clear();
    for (auto& p : pads_) {
        p.down.fill(false);
        p.up.fill(false);
    }
}

void Input::keyDown(Key k) {
    const size_t i = index(k);
    if (i == 0 || i >= KEY_COUNT || keys_[i]) return;  // key repeat is not a new press
    keys_[i] = true;
    down_[i] = true;
}

void Input::keyUp(Key k) {
    const size_t i = index(k);
    if (i == 0 || i >= KEY_COUNT || !keys_[i]) return;
    keys_[i] = false;
    up_[i] = true;
}

bool Input::anyKeyDown() const {
    return std::any_of(down_.begin(), down_.end(), [](bool b) { return b; }) ||
           std::any_of(mouseDown_.begin(), mouseDown_.end(), [](bool b) { return b; }) ||
           std::any_of(pads_.begin(), pads_.end(), [](const Pad& p) {
               return std::any_of(p.down.begin(), p.down.end(), [](bool b) { return b; });
           });
}

void Input::mouseButton(int button, bool down) {
    if (button < 0 || button >= 3) return;
    if (down && !mouseHeld_[button]) mouseDown_[button] = true;
    if (!down && mouseHeld_[button]) mouseUp_[button] = true;
    mouseHeld_[button] = down;
}

void Input::touch(long long fingerId, TouchPhase phase, Vec2 position) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const Touch& t) { return t.fingerId == fingerId; });
    if (phase == TouchPhase::Began) {
        if (it == touches_.end()) {
            touches_.push_back({fingerId, position, {}, TouchPhase::Began});
        } else {
            it->position = position;
            it->phase = TouchPhase::Began;
        }
        return;
    }
    if (it == touches_.end()) return;  // an event for a finger we never saw begin
    const bool ending = phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
    if (ending && it->phase == TouchPhase::Began) {
        // A quick tap: keep it Began for this frame so that it is seen, end it in the next.
        deferredEnds_.push_back({fingerId, position, {}, phase});
        return;
    }
    it->deltaPosition = it->deltaPosition + (position - it->position);
    it->position = position;
    if (phase == TouchPhase::Moved) {
        if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
    } else {
        it->phase = phase;
    }
}

void Input::padAxis(int pad, PadAxis axis, float value) {
    if (pad < 0 || pad >= MAX_PADS) return;
    pads_[static_cast<size_t>(pad)].axes[static_cast<size_t>(axis)] = value;
}

void Input::padButton(int pad, PadButton b, bool down) {
    if (pad < 0 || pad >= MAX_PADS) return;
    auto& p = pads_[static_cast<size_t>(pad)];
    const auto i = static_cast<size_t>(b);
    if (i >= PAD_BUTTONS) return;
    if (down && !p.held[i]) p.down[i] = true;
    if (!down && p.held[i]) p.up[i] = true;
    p.held[i] = down;
}

void Input::padDisconnected(int pad) {
    if (pad < 0 || pad >= MAX_PADS) return;
    pads_[static_cast<size_t>(pad)] = Pad{};
}

void Input::releaseAll() {
    for (size_t i = 1; i < KEY_COUNT; ++i)
        if (keys_[i]) keyUp(static_cast<Key>(i));
    for (int b = 0; b < 3; ++b) mouseButton(b, false);
    for (auto& t : touches_) t.phase = TouchPhase::Canceled;
    for (int p = 0; p < MAX_PADS; ++p)
        for (size_t b = 0; b < PAD_BUTTONS; ++b) padButton(p, static_cast<PadButton>(b), false);
    for (auto& p : pads_) p.axes.fill(0);
}

const AxisBinding* Input::axis(std::string_view name) const {
    for (const auto& a : bindings_.axes)
        if (a.name == name) return &a;
    return nullptr;
}

bool Input::padHeld(int pad, PadButton b) const {
    return pad >= 0 && pad < MAX_PADS && b != PadButton::Count &&
           pads_[static_cast<size_t>(pad)].held[static_cast<size_t>(b)];
}
bool Input::padPressed(int pad, PadButton b) const {
    return pad >= 0 && pad < MAX_PADS && b != PadButton::Count &&
           pads_[static_cast<size_t>(pad)].down[static_cast<size_t>(b)];
}
bool Input::padReleased(int pad, PadButton b) const {
    return pad >= 0 && pad < MAX_PADS && b != PadButton::Count &&
           pads_[static_cast<size_t>(pad)].up[static_cast<size_t>(b)];
}

float Input::getAxis(std::string_view name) const {
    const AxisBinding* a = axis(name);
    if (a == nullptr) return 0;
    float v = 0;
    for (Key k : a->negative)
        if (getKey(k)) v -= 1;
    for (Key k : a->positive)
        if (getKey(k)) v += 1;
    if (padHeld(a->pad, a->padNegative)) v -= 1;
    if (padHeld(a->pad, a->padPositive)) v += 1;
    v = std::clamp(v, -1.0f, 1.0f);
    if (v == 0 && a->pad >= 0 && a->pad < MAX_PADS) {
        const float stick = pads_[static_cast<size_t>(a->pad)].axes[static_cast<size_t>(a->padAxis)];
        if (std::abs(stick) > STICK_DEAD_ZONE) v = std::clamp(stick, -1.0f, 1.0f);
    }
    return v;
}

// An axis also works as a button (any of its keys), as "release of Horizontal1" needs.

template <class KeyTest, class PadTest>
static bool anySource(const InputBindings& bindings, std::string_view name, KeyTest keyTest,
                      PadTest padTest) {
    for (const auto& b : bindings.buttons)
        if (b.name == name) {
            for (Key k : b.keys)
                if (keyTest(k)) return true;
            for (PadButton p : b.padButtons)
                if (padTest(b.pad, p)) return true;
            return false;
        }
    for (const auto& a : bindings.axes)
        if (a.name == name) {
            for (Key k : a.negative)
                if (keyTest(k)) return true;
            for (Key k : a.positive)
                if (keyTest(k)) return true;
            return padTest(a.pad, a.padNegative) || padTest(a.pad, a.padPositive);
        }
    return false;
}

bool Input::getButton(std::string_view name) const {
    return anySource(
        bindings_, name, [this](Key k) { return getKey(k); },
        [this](int pad, PadButton b) { return padHeld(pad, b); });
}

bool Input::getButtonDown(std::string_view name) const {
    return anySource(
        bindings_, name, [this](Key k) { return getKeyDown(k); },
        [this](int pad, PadButton b) { return padPressed(pad, b); });
}

bool Input::getButtonUp(std::string_view name) const {
    // Released this frame and no longer held through another of its sources.
    const bool released = anySource(
        bindings_, name, [this](Key k) { return getKeyUp(k); },
        [this](int pad, PadButton b) { return padReleased(pad, b); });
    return released && !getButton(name);
}

}  // namespace zelvane::platform
