// The player's data folder. Apart from files.cpp because it asks SDL for the per-user folder:
// what reads and writes files (the level model, its tests and tools) then links without SDL.
#include <SDL.h>

#include <cstdlib>

#include "platform/files.h"

namespace zelvane::platform {

std::string Files::resolveDataRoot(const std::optional<std::string>& commandLine) {
    if (commandLine && !commandLine->empty()) return *commandLine;
    if (const char* env = std::getenv("ZELVANE_DATA_DIR"); env != nullptr && *env != '\0')
        return env;
    if (char* pref = SDL_GetPrefPath("Zelvane", "Zelvane")) {
        std::string p = pref;
        SDL_free(pref);
        while (p.size() > 1 && p.back() == '/') p.pop_back();
        return p;
    }
    return "zelvane-data";
}

}  // namespace zelvane::platform
