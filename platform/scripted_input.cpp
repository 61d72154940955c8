// Script parsing and playback.
#include "platform/scripted_input.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <sstream>
#include <stdexcept>

namespace zelvane::platform {

namespace {

// Parses a text script into timed input events and plays them into Input frame by frame. Parsing
// splits each line into words, checks the number of values and their form for the named event, and
// passes the result to add(), the one place where events enter the list. Because add() keeps the
// list sorted by frame, with ties in the order added, apply() can find a frame by binary search
// and lastFrame() can read the last element. Playback changes nothing in the script, so frames can
// be replayed or asked for in any order.
std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    // Stream extraction skips every run of whitespace, so indentation, tabs and a trailing
    // carriage return vanish, and a blank line gives an empty list.
    std::istringstream in{std::string(line)};
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// The whole word must be consumed, so "12x" fails, as do an empty word, a leading "+" and a value
// too large for the type.
bool toInt(const std::string& s, long long& v) {
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
}

bool toFloat(const std::string& s, float& v) {
    // from_chars for floats is not available everywhere; strtof on a copy is.
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtof(s.c_str(), &end);
    // Reaching the end of the string means no characters are left over: "1.5" passes and "1.5px"
    // doesn't.
    return end == s.c_str() + s.size();
}

PadButton padButtonFromName(const std::string& n) {
    // The position in this table becomes the enum value, so the names must stay in the order of
    // PadButton's enumerators. Count is returned for an unknown name, and parse() turns that into
    // an error.
    static const char* names[] = {"South", "East",   "West",     "North",    "Start",
                                  "Back",  "DpadUp", "DpadDown", "DpadLeft", "DpadRight"};
    for (size_t i = 0; i < std::size(names); ++i)
        if (n == names[i]) return static_cast<PadButton>(i);
    return PadButton::Count;
}

PadAxis padAxisFromName(const std::string& n) {
    // As with the pad buttons, the order must match the enumerators of PadAxis.
    static const char* names[] = {"LeftX", "LeftY", "RightX", "RightY"};
    for (size_t i = 0; i < std::size(names); ++i)
        if (n == names[i]) return static_cast<PadAxis>(i);
    return PadAxis::Count;
}

}  // namespace

void ScriptedInput::add(Event e) {
    // upper_bound finds the place after all events of the same frame. Adding frame 3 to frames 1,
    // 3, 3, 5 inserts at index 3, before the 5, so events of one frame play in the order they were
    // added.
    auto at = std::upper_bound(events_.begin(), events_.end(), e.frame,
                               [](uint64_t f, const Event& x) { return f < x.frame; });
    events_.insert(at, std::move(e));
}

void ScriptedInput::touch(uint64_t frame, int finger, TouchPhase phase, Vec2 p) {
    Event e{frame, Event::Kind::Touch};
    e.index = finger;
    e.phase = phase;
    e.position = p;
    add(e);
}

// The position travels with the button event, so a click needs no separate move event before it.
void ScriptedInput::mouse(uint64_t frame, int button, bool down, Vec2 p) {
    Event e{frame, down ? Event::Kind::MouseDown : Event::Kind::MouseUp};
    e.index = button;
    e.position = p;
    add(e);
}

ScriptedInput ScriptedInput::parse(std::string_view script) {
    ScriptedInput out;
    int lineNo = 0;
    size_t pos = 0;
    // The end is marked by a position one past the size. For "ab\ncd", of size 5, pos goes 0, 3, 6
    // and the loop stops. After a final newline pos equals the size, and one more empty line is
    // read and skipped.
    while (pos <= script.size()) {
        const size_t nl = script.find('\n', pos);
        const std::string_view line =
            script.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? script.size() + 1 : nl + 1;
        // Counted before blank lines and comments are skipped, so error messages match the line
        // numbers of the script text.
        ++lineNo;
        const auto w = words(line);
        if (w.empty() || w[0][0] == '#') continue;
        // Builds the exception but leaves the throw to the caller, which keeps each failure
        // visible as a throw where it happens.
        auto bad = [&](const std::string& what) {
            return std::invalid_argument(fmt::format("input script line {}: {}", lineNo, what));
        };
        long long frame = 0;
        // Rejecting values below 1 also makes the later cast to an unsigned frame number keep its
        // value.
        if (!toInt(w[0], frame) || frame < 1)
            throw bad("'" + w[0] + "' is not a frame number (1 or more)");
        if (w.size() < 2) throw bad("missing the event");
        const std::string& what = w[1];
        Event e{static_cast<uint64_t>(frame)};
        // n counts the frame and the event name too, so need(5) reports "takes 3 values". It must
        // run before a branch reads w[2] or beyond, because the helpers below index the words
        // without a check of their own.
        auto need = [&](size_t n) {
            if (w.size() != n) throw bad(fmt::format("'{}' takes {} values", what, n - 2));
        };
        auto number = [&](size_t i) {
            long long v = 0;
            if (!toInt(w[i], v)) throw bad("'" + w[i] + "' is not a whole number");
            return v;
        };
        auto real = [&](size_t i) {
            float v = 0;
            if (!toFloat(w[i], v)) throw bad("'" + w[i] + "' is not a number");
            return v;
        };
        if (what == "down" || what == "up") {
            need(3);
            e.kind = what == "down" ? Event::Kind::KeyDown : Event::Kind::KeyUp;
            e.key = keyFromName(w[2]);
            if (e.key == Key::Unknown) throw bad("unknown key '" + w[2] + "'");
        } else if (what == "mouse-down" || what == "mouse-up") {
            need(5);
            e.kind = what == "mouse-down" ? Event::Kind::MouseDown : Event::Kind::MouseUp;
            e.index = static_cast<int>(number(2));
            e.position = {real(3), real(4)};
        } else if (what == "mouse-move") {
            need(4);
            e.kind = Event::Kind::MouseMove;
            e.position = {real(2), real(3)};
        } else if (what == "touch-begin" || what == "touch-move" || what == "touch-end") {
            need(5);
            e.kind = Event::Kind::Touch;
            // A script line can give these three phases; a Canceled touch has to be added in code
            // through touch() or add().
            e.phase = what == "touch-begin"  ? TouchPhase::Began
                      : what == "touch-move" ? TouchPhase::Moved
                                             : TouchPhase::Ended;
            e.index = static_cast<int>(number(2));
            e.position = {real(3), real(4)};
        } else if (what == "pad-down" || what == "pad-up") {
            need(4);
            e.kind = what == "pad-down" ? Event::Kind::PadDown : Event::Kind::PadUp;
            e.index = static_cast<int>(number(2));
            e.padButton = padButtonFromName(w[3]);
            if (e.padButton == PadButton::Count) throw bad("unknown pad button '" + w[3] + "'");
        } else if (what == "pad-axis") {
            need(5);
            e.kind = Event::Kind::PadAxis;
            e.index = static_cast<int>(number(2));
            e.padAxis = padAxisFromName(w[3]);
            if (e.padAxis == PadAxis::Count) throw bad("unknown pad axis '" + w[3] + "'");
            e.value = real(4);
        } else if (what == "text") {
            // The line was split at whitespace, so the text is a single word; typing several words
            // takes several events and cannot carry the spaces.
            need(3);
            e.kind = Event::Kind::Text;
            e.text = w[2];
        } else {
            throw bad("unknown event '" + what + "'");
        }
        // Script lines need not be in frame order, as add() sorts them in. An error on a later
        // line throws out of parse(), so the caller gets no partial script.
        out.add(std::move(e));
    }
    return out;
}

void ScriptedInput::apply(uint64_t frame, Input& in) const {
    // lower_bound finds the first event of the frame, or of a later one when the frame has none;
    // the loop condition then ends at once.
    auto it = std::lower_bound(events_.begin(), events_.end(), frame,
                               [](const Event& x, uint64_t f) { return x.frame < f; });
    for (; it != events_.end() && it->frame == frame; ++it) {
        const Event& e = *it;
        switch (e.kind) {
            case Event::Kind::KeyDown:
                in.keyDown(e.key);
                break;
            case Event::Kind::KeyUp:
                in.keyUp(e.key);
                break;
            case Event::Kind::MouseDown:
            case Event::Kind::MouseUp:
                // The pointer moves before the button changes, so Input already has the event's
                // position when the press or release arrives.
                in.mouseMove(e.position);
                in.mouseButton(e.index, e.kind == Event::Kind::MouseDown);
                break;
            case Event::Kind::MouseMove:
                in.mouseMove(e.position);
                break;
            case Event::Kind::Touch:
                in.touch(e.index, e.phase, e.position);
                break;
            case Event::Kind::PadDown:
                in.padButton(e.index, e.padButton, true);
                break;
            case Event::Kind::PadUp:
                in.padButton(e.index, e.padButton, false);
                break;
            case Event::Kind::PadAxis:
                in.padAxis(e.index, e.padAxis, e.value);
                break;
            case Event::Kind::Text:
                in.typeText(e.text);
                break;
        }
    }
}

// The list is sorted by frame, so the last element holds the highest one.
uint64_t ScriptedInput::lastFrame() const { return events_.empty() ? 0 : events_.back().frame; }

}  // namespace zelvane::platform
