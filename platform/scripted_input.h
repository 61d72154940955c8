// The scripted input backend: feeds Input from a script of timed events instead of devices,
// for tests and headless replays. A script is text, one event per line:
//   <frame> down <Key>            <frame> up <Key>
//   <frame> mouse-down <button> <x> <y>    <frame> mouse-up <button> <x> <y>
//   <frame> mouse-move <x> <y>
//   <frame> touch-begin <finger> <x> <y>   touch-move / touch-end likewise
//   <frame> pad-down <pad> <PadButton>     pad-up likewise; <frame> pad-axis <pad> <axis> <v>
//   <frame> text <utf-8 word>
// Frames count from 1 (the first frame run); positions are pixels, origin bottom-left.
// A down and an up of one key in the same frame are a quick tap: held in that frame only.
// Blank lines and lines starting with '#' are ignored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input.h"

namespace zelvane::platform {

class ScriptedInput {
public:
    struct Event {
        enum class Kind {
            KeyDown,
            KeyUp,
            MouseDown,
            MouseUp,
            MouseMove,
            Touch,
            PadDown,
            PadUp,
            PadAxis,
            Text
        };
        uint64_t frame = 0;
        Kind kind = Kind::KeyDown;
        Key key = Key::Unknown;
        int index = 0;  // mouse button, finger id or pad
        Vec2 position;
        TouchPhase phase = TouchPhase::Began;
        PadButton padButton = PadButton::South;
        platform::PadAxis padAxis = platform::PadAxis::LeftX;
        float value = 0;
        std::string text;
    };

    // Parses a script; throws std::invalid_argument naming the line and the problem.
    static ScriptedInput parse(std::string_view script);

    void keyDown(uint64_t frame, Key k) { add({frame, Event::Kind::KeyDown, k}); }
    void keyUp(uint64_t frame, Key k) { add({frame, Event::Kind::KeyUp, k}); }
    void touch(uint64_t frame, int finger, TouchPhase phase, Vec2 p);
    void mouse(uint64_t frame, int button, bool down, Vec2 p);
    void add(Event e);

    // Feeds the events of `frame` (after Input::newFrame, before the engine's frame).
    void apply(uint64_t frame, Input& in) const;
    // The last frame that has an event (0 when empty).
    uint64_t lastFrame() const;
    const std::vector<Event>& events() const { return events_; }

private:
    std::vector<Event> events_;  // sorted by frame, stable
};

}  // namespace zelvane::platform
