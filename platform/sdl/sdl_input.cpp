// SDL event translation.
#include "platform/sdl/sdl_input.h"

#include <SDL.h>

namespace zelvane::platform {

// Translates SDL events into calls on Input and keeps the state this needs: the window and output
// sizes and the open controllers. Events go through feed, which maps keys and buttons to the
// program's own codes and positions to output pixels before passing them on. setGeometry has to
// run before pointer events and again after a resize, or positions are scaled by old sizes.
// Controllers get a slot when they are added, and their later events find it by instance id.
Key keyFromScancode(int sc) {
    // Letters, digits 1 to 9 and function keys are contiguous in SDL, so an offset is enough: C
    // lies 2 past A and becomes Key::A + 2. Key must keep the same runs in the same order.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Num1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
    switch (sc) {
        // SDL places 0 after 9, not before 1, so it cannot join the run of digits above.
        case SDL_SCANCODE_0:
            return Key::Num0;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_AC_BACK:
            return Key::Escape;  // the phone's back button
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_RETURN:
            return Key::Return;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_DELETE:
            return Key::Delete;
        case SDL_SCANCODE_HOME:
            return Key::Home;
        case SDL_SCANCODE_END:
            return Key::End;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftCtrl;
        case SDL_SCANCODE_RCTRL:
            return Key::RightCtrl;
        case SDL_SCANCODE_KP_PLUS:
            return Key::KeypadPlus;
        case SDL_SCANCODE_KP_MINUS:
            return Key::KeypadMinus;
        case SDL_SCANCODE_KP_ENTER:
            return Key::KeypadEnter;
        default:
            return Key::Unknown;
    }
}

SdlInputFeeder::SdlInputFeeder() = default;

SdlInputFeeder::~SdlInputFeeder() {
    for (auto& p : pads_)
        if (p.controller != nullptr)
            SDL_GameControllerClose(static_cast<SDL_GameController*>(p.controller));
}

void SdlInputFeeder::setGeometry(int outputWidth, int outputHeight, int windowWidth,
                                 int windowHeight) {
    // Sizes of zero or less become 1, so that fromWindow never divides by zero.
    outputW_ = outputWidth > 0 ? outputWidth : 1;
    outputH_ = outputHeight > 0 ? outputHeight : 1;
    windowW_ = windowWidth > 0 ? windowWidth : 1;
    windowH_ = windowHeight > 0 ? windowHeight : 1;
}

// Scales to output pixels, then flips y. With an 800x600 window on a 1600x1200 output, (100, 50)
// becomes (200, 1100).
Vec2 SdlInputFeeder::fromWindow(float x, float y) const {
    const float sx = static_cast<float>(outputW_) / static_cast<float>(windowW_);
    const float sy = static_cast<float>(outputH_) / static_cast<float>(windowH_);
    return {x * sx, static_cast<float>(outputH_) - y * sy};
}

// Finds the slot of an open controller by the instance id its events carry; -1 means that no slot
// holds it, as when all were taken at its arrival.
int SdlInputFeeder::padIndex(int instanceId) const {
    for (int i = 0; i < Input::MAX_PADS; ++i)
        if (pads_[i].instanceId == instanceId) return i;
    return -1;
}

namespace {
// Buttons without a counterpart here, such as the shoulders, come out as Count, and feed hands
// that value on to Input like the others.
PadButton padButtonOf(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::South;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::East;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::West;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::North;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::DpadRight;
        default:
            return PadButton::Count;
    }
}
}  // namespace

bool SdlInputFeeder::feed(const SDL_Event& e, Input& in) {
    switch (e.type) {
        case SDL_QUIT:
            return true;
        case SDL_KEYDOWN:
            // Holding a key makes the system send repeats; they are dropped so that one press
            // gives one keyDown.
            if (e.key.repeat == 0) in.keyDown(keyFromScancode(e.key.keysym.scancode));
            break;
        case SDL_KEYUP:
            in.keyUp(keyFromScancode(e.key.keysym.scancode));
            break;
        case SDL_TEXTINPUT:
            in.typeText(e.text.text);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                in.mouseMove(
                    fromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;  // fingers arrive as touches
            const int b = e.button.button == SDL_BUTTON_LEFT    ? 0
                          : e.button.button == SDL_BUTTON_RIGHT ? 1
                                                                : 2;
            // The position goes first, so that the press is registered where the click happened,
            // even without a motion event before it.
            in.mouseMove(
                fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            in.mouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_MOUSEWHEEL:
            in.scroll(static_cast<float>(e.wheel.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger coordinates are fractions of the window.
            const Vec2 p{e.tfinger.x * static_cast<float>(outputW_),
                         (1.0f - e.tfinger.y) * static_cast<float>(outputH_)};
            // A finger id belongs to its touch device, so both ids go into one number: finger 3 on
            // device 5 gives 3 * 31 + 5 = 98.
            const long long id = static_cast<long long>(e.tfinger.fingerId) * 31 +
                                 static_cast<long long>(e.tfinger.touchId);
            const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                     : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                              : TouchPhase::Moved;
            in.touch(id, phase, p);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            // Takes the first free slot; when none is free the controller is left unopened and its
            // events are ignored.
            for (int i = 0; i < Input::MAX_PADS; ++i)
                if (pads_[i].controller == nullptr) {
                    // In this event which is a device index, while the later ones carry the
                    // instance id, so that id is read from the opened controller and stored.
                    SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
                    if (c == nullptr) break;
                    pads_[i].controller = c;
                    pads_[i].instanceId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
                    break;
                }
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            const int i = padIndex(e.cdevice.which);
            if (i >= 0) {
                SDL_GameControllerClose(static_cast<SDL_GameController*>(pads_[i].controller));
                // Clearing the slot frees it for the next controller; the others keep their index.
                pads_[i] = {};
                in.padDisconnected(i);
            }
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const int i = padIndex(e.caxis.which);
            if (i < 0) break;
            // Brings SDL's 16-bit range to about -1 to 1: a stick pushed halfway, at 16384, gives
            // about 0.5.
            const float v = static_cast<float>(e.caxis.value) / 32767.0f;
            switch (e.caxis.axis) {
                case SDL_CONTROLLER_AXIS_LEFTX:
                    in.padAxis(i, PadAxis::LeftX, v);
                    break;
                // SDL's y grows downwards; ours grows upwards like the screen.
                case SDL_CONTROLLER_AXIS_LEFTY:
                    in.padAxis(i, PadAxis::LeftY, -v);
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTX:
                    in.padAxis(i, PadAxis::RightX, v);
                    break;
                case SDL_CONTROLLER_AXIS_RIGHTY:
                    in.padAxis(i, PadAxis::RightY, -v);
                    break;
                // The triggers, which SDL reports as axes, are ignored.
                default:
                    break;
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const int i = padIndex(e.cbutton.which);
            if (i >= 0)
                in.padButton(i, padButtonOf(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        }
        case SDL_WINDOWEVENT:
            // Key releases after this go to another window, so without releaseAll held keys would
            // stay down.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) in.releaseAll();
            break;
        default:
            break;
    }
    return false;
}

}  // namespace zelvane::platform
