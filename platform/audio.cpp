// Names of the sound effects.
#include "platform/audio.h"

namespace zelvane::platform {

// Each effect has its own case; Count and values outside the enum leave the switch and give "?".
// The views point at string literals, so they stay valid for the whole run and callers may keep
// them.
std::string_view soundName(Sound sound) {
    switch (sound) {
        case Sound::step:
            return "step";
        case Sound::bump:
            return "bump";
        case Sound::door:
            return "door";
        case Sound::capsule:
            return "capsule";
        case Sound::key:
            return "key";
        case Sound::teleport:
            return "teleport";
        case Sound::loopEnd:
            return "loopEnd";
        case Sound::paradox:
            return "paradox";
        case Sound::win:
            return "win";
        case Sound::Count:
            break;
    }
    return "?";
}

}  // namespace zelvane::platform
