// Input state and the named axes and buttons.
#include "platform/input.h"

#include <algorithm>
#include <cmath>

namespace zelvane::platform {

namespace {
// Turns device events into state that holds still for one frame. Keys, mouse buttons and pad
// buttons each have a Switch, and fingers go through touch(); a change that would hide an earlier
// one of the same frame is parked, and newFrame() plays it at the start of the next. So newFrame()
// has to run before the frame's events are fed, or it would wipe their edges, scroll and text.
// Named axes and buttons hold no state of their own: they are looked up in bindings_ and answered
// from the same switches and stick values.
constexpr std::string_view KEY_NAMES[] = {
    "Unknown",   "A",          "B",         "C",         "D",          "E",           "F",
    "G",         "H",          "I",         "J",         "K",          "L",           "M",
    "N",         "O",          "P",         "Q",         "R",          "S",           "T",
    "U",         "V",          "W",         "X",         "Y",          "Z",           "0",
    "1",         "2",          "3",         "4",         "5",          "6",           "7",
    "8",         "9",          "Up",        "Down",      "Left",       "Right",       "Escape",
    "Space",     "Return",     "Backspace", "Tab",       "Delete",     "Home",        "End",
    "LeftShift", "RightShift", "LeftCtrl",  "RightCtrl", "KeypadPlus", "KeypadMinus", "KeypadEnter",
    "F1",        "F2",         "F3",        "F4",        "F5",         "F6",          "F7",
    "F8",        "F9",         "F10",       "F11",       "F12",
};
// Checks the number of names, not their order: entry i must name the Key whose value is i, so a
// key added in the middle of the enum needs its name at the same place here.
static_assert(std::size(KEY_NAMES) == static_cast<size_t>(Key::Count));
}  // namespace

std::string_view keyName(Key k) {
    // A value outside the enum, Key::Count included, reads as "Unknown" instead of running past
    // the table.
    const auto i = static_cast<size_t>(k);
    return i < std::size(KEY_NAMES) ? KEY_NAMES[i] : "Unknown";
}

// An exact, case-sensitive search: "space" gives Key::Unknown, just like a name that is not in the
// table.
Key keyFromName(std::string_view name) {
    for (size_t i = 1; i < std::size(KEY_NAMES); ++i)
        if (KEY_NAMES[i] == name) return static_cast<Key>(i);
    return Key::Unknown;
}

// The axis entries are filled by position: name, negative keys, positive keys, pad, stick axis,
// negative and positive pad button. So Left or A pulls Horizontal1 towards -1.
Input::Input() {
    // Until the game chooses (one or two heroes), hero one has the arrows, WASD and pad 0.
    bindings_.axes = {
        {"Horizontal1",
         {Key::Left, Key::A},
         {Key::Right, Key::D},
         0,
         PadAxis::LeftX,
         PadButton::DpadLeft,
         PadButton::DpadRight},
        {"Vertical1",
         {Key::Down, Key::S},
         {Key::Up, Key::W},
         0,
         PadAxis::LeftY,
         PadButton::DpadDown,
         PadButton::DpadUp},
    };
    bindings_.buttons = {
        {"Submit1", {Key::Space, Key::Return, Key::KeypadEnter}, 0, {PadButton::South}},
        {"Cancel1", {Key::Escape}, 0, {PadButton::East}},
    };
}

// A parked change is the newest thing known about the switch, so it is looked at before held and
// up. Release is parked only while held and down are set, Press only after a release in this
// frame.
void Input::Switch::press() {
    switch (pending) {
        case Pending::Release:  // tapped and pressed again in one frame: held on
            pending = Pending::None;
            return;
        // Released, pressed, released and now pressed again: the last release cancels out and one
        // press is left for the next frame.
        case Pending::PressRelease:
            pending = Pending::Press;
            return;
        case Pending::Press:
            return;
        case Pending::None:
            break;
    }
    if (held) return;  // key repeat is not a new press
    if (up) {
        pending = Pending::Press;  // released in this frame: the press shows in the next one
        return;
    }
    held = true;
    down = true;
}

// The mirror of press(): the parked change first, then the live state.
void Input::Switch::release() {
    switch (pending) {
        case Pending::Press:
            // The press has not been shown yet, so it may not simply be dropped. The next frame
            // shows the press, the one after it the release.
            pending = Pending::PressRelease;
            return;
        case Pending::Release:
        case Pending::PressRelease:
            return;
        case Pending::None:
            break;
    }
    // A release without a press before it sets no edge, so up means that the switch really was
    // held.
    if (!held) return;
    if (down) {
        pending = Pending::Release;  // pressed in this frame: held until the next one
        return;
    }
    held = false;
    up = true;
}

// A switch pressed in this very frame still parks its release, so that press stays visible until
// the next frame. A parked Press is first turned into PressRelease by release() and then dropped
// here, so no press appears after the focus is gone.
void Input::Switch::releaseAll() {
    release();
    if (pending == Pending::PressRelease) pending = Pending::None;
}

// Clears the old edges first, then plays the parked change as if it happened at the start of this
// frame.
void Input::Switch::nextFrame() {
    down = up = false;
    switch (pending) {
        case Pending::None:
            return;
        case Pending::Press:
            held = down = true;
            pending = Pending::None;
            return;
        case Pending::Release:
            held = false;
            up = true;
            pending = Pending::None;
            return;
        case Pending::PressRelease:
            held = down = true;
            // Only the press is played now; the release waits one more frame, so a whole tap takes
            // two frames to show.
            pending = Pending::Release;
            return;
    }
}

void Input::newFrame() {
    for (auto& k : keys_) k.nextFrame();
    for (auto& b : mouseButtons_) b.nextFrame();
    for (auto& p : pads_)
        for (auto& b : p.buttons) b.nextFrame();
    // Scroll and text are sums over one frame and start again from nothing; the mouse position
    // stays as it was last reported.
    scroll_ = 0;
    text_.clear();
    // This has to come before the kept events are replayed: a finger's new Began would find its
    // ended entry still here and be put off again.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) {
                                      return t.phase == TouchPhase::Ended ||
                                             t.phase == TouchPhase::Canceled;
                                  }),
                   touches_.end());
    for (auto& t : touches_) {
        // A touch without an event in this frame reads as Stationary. It also lets the parked end
        // of a tap take effect below, since touch() puts off an end only while the phase is Began.
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    // Finger events kept from the last frame happen now (and may be kept again).
    const std::vector<Touch> kept = std::move(deferredTouches_);
    // Emptied before the replay, because touch() looks here first and would park each event behind
    // its own old copy.
    deferredTouches_.clear();
    // With Ended, Began, Ended kept for one finger, the first applies now and the other two are
    // parked again; Began shows in the next frame and the last Ended in the one after it.
    for (const Touch& e : kept) touch(e.fingerId, e.phase, e.position);
}

void Input::keyDown(Key k) {
    const size_t i = index(k);
    // Slot 0 is Key::Unknown. Keys without a name of their own would all share it, so it is never
    // pressed.
    if (i == 0 || i >= KEY_COUNT) return;
    keys_[i].press();
}

void Input::keyUp(Key k) {
    const size_t i = index(k);
    if (i == 0 || i >= KEY_COUNT) return;
    keys_[i].release();
}

// Looks at edges, not at held state, and counts mouse and pad buttons as well as keys; touches and
// sticks do not count.
bool Input::anyKeyDown() const {
    const auto down = [](const Switch& s) { return s.down; };
    return std::any_of(keys_.begin(), keys_.end(), down) ||
           std::any_of(mouseButtons_.begin(), mouseButtons_.end(), down) ||
           std::any_of(pads_.begin(), pads_.end(), [&](const Pad& p) {
               return std::any_of(p.buttons.begin(), p.buttons.end(), down);
           });
}

void Input::mouseButton(int button, bool down) {
    if (button < 0 || button >= 3) return;
    auto& b = mouseButtons_[static_cast<size_t>(button)];
    if (down)
        b.press();
    else
        b.release();
}

void Input::touch(long long fingerId, TouchPhase phase, Vec2 position) {
    const auto sameFinger = [&](const Touch& t) { return t.fingerId == fingerId; };
    // The delta is left at zero because newFrame() replays only finger, phase and position, and
    // the delta is worked out then.
    const auto defer = [&] { deferredTouches_.push_back({fingerId, position, {}, phase}); };
    // Behind a kept event of the same finger, in order.
    if (std::any_of(deferredTouches_.begin(), deferredTouches_.end(), sameFinger)) return defer();
    auto it = std::find_if(touches_.begin(), touches_.end(), sameFinger);
    const bool ended = it != touches_.end() &&
                       (it->phase == TouchPhase::Ended || it->phase == TouchPhase::Canceled);
    if (phase == TouchPhase::Began) {
        if (ended) return defer();  // the finger's last touch ends in this frame
        if (it == touches_.end()) {
            touches_.push_back({fingerId, position, {}, TouchPhase::Began});
        } else {
            // A second Began for a finger still down reuses its entry, so a finger has at most one
            // touch in the list.
            it->position = position;
            it->phase = TouchPhase::Began;
        }
        return;
    }
    if (it == touches_.end() || ended) return;  // a finger we never saw begin, or gone
    const bool ending = phase == TouchPhase::Ended || phase == TouchPhase::Canceled;
    // A quick tap: it stays Began for this frame so that it is seen, and ends in the next.
    if (ending && it->phase == TouchPhase::Began) return defer();
    // Deltas add up over the frame: moves from 10 to 12 and then to 15 leave a delta of 5.
    it->deltaPosition = it->deltaPosition + (position - it->position);
    it->position = position;
    if (phase == TouchPhase::Moved) {
        // A new touch that moves in its first frame still reads as Began, or its start would go
        // unseen.
        if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
    } else {
        it->phase = phase;
    }
}

void Input::padAxis(int pad, PadAxis axis, float value) {
    if (pad < 0 || pad >= MAX_PADS) return;
    // Stored as it comes; getAxis() applies the dead zone and the limits.
    pads_[static_cast<size_t>(pad)].axes[static_cast<size_t>(axis)] = value;
}

void Input::padButton(int pad, PadButton b, bool down) {
    if (pad < 0 || pad >= MAX_PADS) return;
    const auto i = static_cast<size_t>(b);
    if (i >= PAD_BUTTONS) return;
    auto& s = pads_[static_cast<size_t>(pad)].buttons[i];
    if (down)
        s.press();
    else
        s.release();
}

void Input::padDisconnected(int pad) {
    if (pad < 0 || pad >= MAX_PADS) return;
    // The whole pad is reset, parked changes included, so its held buttons go up without a release
    // edge.
    pads_[static_cast<size_t>(pad)] = Pad{};
}

void Input::releaseAll() {
    for (auto& k : keys_) k.releaseAll();
    for (auto& b : mouseButtons_) b.releaseAll();
    // Canceled touches stay readable until the next newFrame() removes them.
    for (auto& t : touches_) t.phase = TouchPhase::Canceled;
    // A parked Began would otherwise start a touch in the next frame.
    deferredTouches_.clear();
    for (auto& p : pads_) {
        for (auto& b : p.buttons) b.releaseAll();
        // A stick keeps its last value until another event comes, so it is centred by hand.
        p.axes.fill(0);
    }
}

// The first binding with the name wins. The pointer leads into bindings_ and is good only until
// setBindings() replaces them.
const AxisBinding* Input::axis(std::string_view name) const {
    for (const auto& a : bindings_.axes)
        if (a.name == name) return &a;
    return nullptr;
}

// An unbound source, pad -1 or PadButton::Count, reads as not held, so callers can pass binding
// fields on unchecked.
bool Input::padHeld(int pad, PadButton b) const {
    return pad >= 0 && pad < MAX_PADS && b != PadButton::Count &&
           pads_[static_cast<size_t>(pad)].buttons[static_cast<size_t>(b)].held;
}
bool Input::padPressed(int pad, PadButton b) const {
    return pad >= 0 && pad < MAX_PADS && b != PadButton::Count &&
           pads_[static_cast<size_t>(pad)].buttons[static_cast<size_t>(b)].down;
}
bool Input::padReleased(int pad, PadButton b) const {
    return pad >= 0 && pad < MAX_PADS && b != PadButton::Count &&
           pads_[static_cast<size_t>(pad)].buttons[static_cast<size_t>(b)].up;
}

float Input::getAxis(std::string_view name) const {
    const AxisBinding* a = axis(name);
    // An unknown name reads the same as an axis at rest.
    if (a == nullptr) return 0;
    float v = 0;
    for (Key k : a->negative)
        if (getKey(k)) v -= 1;
    for (Key k : a->positive)
        if (getKey(k)) v += 1;
    if (padHeld(a->pad, a->padNegative)) v -= 1;
    if (padHeld(a->pad, a->padPositive)) v += 1;
    // Several sources may push the same way: Right and D together add up to 2 and are cut to 1.
    v = std::clamp(v, -1.0f, 1.0f);
    // The stick counts only when keys and d-pad give 0, which includes opposite keys that cancel
    // out.
    if (v == 0 && a->pad >= 0 && a->pad < MAX_PADS) {
        const float stick =
            pads_[static_cast<size_t>(a->pad)].axes[static_cast<size_t>(a->padAxis)];
        // The value is not rescaled past the dead zone: 0.3 gives 0, while 0.5 stays 0.5.
        if (std::abs(stick) > STICK_DEAD_ZONE) v = std::clamp(stick, -1.0f, 1.0f);
    }
    return v;
}

// An axis also works as a button (any of its keys), as "release of Horizontal1" needs.

template <class KeyTest, class PadTest>
static bool anySource(const InputBindings& bindings, std::string_view name, KeyTest keyTest,
                      PadTest padTest) {
    // Buttons are searched before axes, and a match ends the search even when none of its sources
    // is active; a button hides an axis of the same name.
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

// Each source counts by itself: with Space held, pressing Return makes Submit1 read as pressed
// again.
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
    // With Space and Return both held, letting go of Space alone gives false; letting go of Return
    // later gives true.
    return released && !getButton(name);
}

}  // namespace zelvane::platform
