// Input of one frame: keys, mouse, touches, game controllers, and the named axes and buttons
// ("Horizontal1", "Submit1", ...) that the game reads. Backends feed it: the SDL feeder
// (sdl/sdl_input.h) from real devices, ScriptedInput from a script for tests and headless
// replays. Screen positions are pixels with the origin at the bottom-left corner, y up.
//
// Per frame the host calls newFrame() (edges of the last frame are forgotten, ended touches
// removed), then feeds the frame's events, then runs the engine's frame.
//
// No press is lost between two frames: a key, mouse button or pad button pressed and released
// within one frame reads as pressed and held in that frame and as released in the next, and
// likewise a touch that begins and ends within one frame. A release and a new press within one
// frame show the release in that frame and the press in the next. So every reader (held state,
// edges, axes, touches) sees every press for at least one frame.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/math.h"

namespace zelvane::platform {

enum class Key {
    Unknown,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Up,
    Down,
    Left,
    Right,
    Escape,
    Space,
    Return,
    Backspace,
    Tab,
    Delete,
    Home,
    End,
    LeftShift,
    RightShift,
    LeftCtrl,
    RightCtrl,
    KeypadPlus,
    KeypadMinus,
    KeypadEnter,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    long long fingerId = 0;
    Vec2 position;
    Vec2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

enum class PadAxis { LeftX, LeftY, RightX, RightY, Count };
enum class PadButton {
    South,
    East,
    West,
    North,
    Start,
    Back,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};

// What drives one named axis: a key pair, and a game controller's stick and d-pad.
struct AxisBinding {
    std::string name;
    std::vector<Key> negative, positive;
    int pad = -1;  // controller index, -1 for none
    PadAxis padAxis = PadAxis::LeftX;
    PadButton padNegative = PadButton::Count, padPositive = PadButton::Count;
};

// What drives one named button.
struct ButtonBinding {
    std::string name;
    std::vector<Key> keys;
    int pad = -1;
    std::vector<PadButton> padButtons;
};

struct InputBindings {
    std::vector<AxisBinding> axes;
    std::vector<ButtonBinding> buttons;
};

class Input {
public:
    static constexpr int MAX_PADS = 4;
    static constexpr float STICK_DEAD_ZONE = 0.35f;

    Input();

    // --- reading (game code) ---------------------------------------------------------------
    // -1, 0 or 1 for keys and d-pads; the stick value in [-1, 1] beyond the dead zone.
    float getAxis(std::string_view name) const;
    // A button, or an axis used as a button (any of its keys or pad buttons).
    bool getButton(std::string_view name) const;
    bool getButtonDown(std::string_view name) const;
    bool getButtonUp(std::string_view name) const;
    bool getKey(Key k) const { return keys_[index(k)].held; }
    bool getKeyDown(Key k) const { return keys_[index(k)].down; }
    bool getKeyUp(Key k) const { return keys_[index(k)].up; }
    bool anyKeyDown() const;
    Vec2 mousePosition() const { return mouse_; }
    // Button 0 is the primary button.
    bool getMouseButton(int b) const { return b >= 0 && b < 3 && mouseButtons_[b].held; }
    bool getMouseButtonDown(int b) const { return b >= 0 && b < 3 && mouseButtons_[b].down; }
    bool getMouseButtonUp(int b) const { return b >= 0 && b < 3 && mouseButtons_[b].up; }
    float mouseScroll() const { return scroll_; }
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    // Text typed this frame (UTF-8), for input fields.
    const std::string& textTyped() const { return text_; }

    void setBindings(InputBindings bindings) { bindings_ = std::move(bindings); }
    const InputBindings& bindings() const { return bindings_; }

    // --- feeding (backends) ----------------------------------------------------------------
    void newFrame();
    void keyDown(Key k);
    void keyUp(Key k);
    void mouseMove(Vec2 position) { mouse_ = position; }
    void mouseButton(int button, bool down);
    void scroll(float amount) { scroll_ += amount; }
    // A finger event; Began adds a touch, Moved updates it, Ended/Canceled ends it (the touch
    // stays visible with that phase until the next frame). A touch that begins and ends in
    // the same frame is seen as Began in that frame and as Ended in the next; a finger that
    // ends and begins again in one frame is seen Ended, then Began in the next.
    void touch(long long fingerId, TouchPhase phase, Vec2 position);
    void padAxis(int pad, PadAxis axis, float value);
    void padButton(int pad, PadButton button, bool down);
    void padDisconnected(int pad);
    void typeText(std::string_view utf8) { text_ += utf8; }
    // Releases everything held (focus lost).
    void releaseAll();

private:
    static size_t index(Key k) { return static_cast<size_t>(k); }
    const AxisBinding* axis(std::string_view name) const;
    bool padHeld(int pad, PadButton b) const;
    bool padPressed(int pad, PadButton b) const;
    bool padReleased(int pad, PadButton b) const;

    // One key or button: held, its edges in this frame, and at most one change that waits
    // for the next frame so that a press and a release in one frame are both seen.
    struct Switch {
        bool held = false, down = false, up = false;
        enum class Pending : unsigned char {
            None,
            Press,
            Release,
            PressRelease
        } pending = Pending::None;
        void press();
        void release();
        // Focus lost: released, and a press not yet seen is dropped.
        void releaseAll();
        void nextFrame();
    };

    static constexpr size_t KEY_COUNT = static_cast<size_t>(Key::Count);
    static constexpr size_t PAD_BUTTONS = static_cast<size_t>(PadButton::Count);
    std::array<Switch, KEY_COUNT> keys_{};
    Vec2 mouse_;
    std::array<Switch, 3> mouseButtons_{};
    float scroll_ = 0;
    std::vector<Touch> touches_;
    // Finger events kept for the next frame (a quick tap's end, a finger's next touch), in order.
    std::vector<Touch> deferredTouches_;
    std::string text_;
    struct Pad {
        std::array<float, static_cast<size_t>(PadAxis::Count)> axes{};
        std::array<Switch, PAD_BUTTONS> buttons{};
    };
    std::array<Pad, MAX_PADS> pads_{};
    InputBindings bindings_;
};

// Key names as written in input scripts and bindings ("Right", "Space", "W", "KeypadPlus").
std::string_view keyName(Key k);
Key keyFromName(std::string_view name);

}  // namespace zelvane::platform
