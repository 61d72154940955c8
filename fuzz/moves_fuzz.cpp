// The command line's move strings (steps, waits and undos) and the scripted input's scripts.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/replay.h"
#include "platform/input.h"
#include "platform/scripted_input.h"

// Reads the input bytes as one text and gives it to two independent parsers, first the move
// strings, then the input scripts. An accepted move string may hold only the six known letters,
// and a parsed script is played into a fresh input, frame by frame.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (const auto moves = zelvane::app::parseMoves(text, error)) {
        for (char c : *moves)
            if (c != 'U' && c != 'R' && c != 'D' && c != 'L' && c != 'W' && c != 'Z')
                __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();  // a refusal always says why
    }
    try {
        const auto script = zelvane::platform::ScriptedInput::parse(text);
        zelvane::platform::Input in;
        // Frames count from 1, and at most 64 are played, so a script naming a huge last frame
        // cannot stall the run.
        for (uint64_t f = 1; f <= std::min<uint64_t>(script.lastFrame(), 64); ++f) {
            in.newFrame();
            script.apply(f, in);
        }
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
