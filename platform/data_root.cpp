// The player's data folder: the command line, the environment, else the per-user folder that
// SDL_GetPrefPath would give on a Unix desktop ($XDG_DATA_HOME, or ~/.local/share, then
// Zelvane/Zelvane), found here so that a run without a window never loads SDL for it.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "platform/files.h"

namespace zelvane::platform {

namespace {

// Creates each missing folder of an absolute path (owner only, as SDL does); false on failure.
bool makeFolders(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') continue;
        const std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

std::string perUserFolder() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        base = std::string(home) + "/.local/share";
    } else {
        return {};
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    const std::string folder = base + "/Zelvane/Zelvane";
    return makeFolders(folder) ? folder : std::string();
}

}  // namespace

std::string Files::resolveDataRoot(const std::optional<std::string>& commandLine) {
    if (commandLine && !commandLine->empty()) return *commandLine;
    if (const char* env = std::getenv("ZELVANE_DATA_DIR"); env != nullptr && *env != '\0')
        return env;
    if (std::string folder = perUserFolder(); !folder.empty()) return folder;
    return "zelvane-data";
}

}  // namespace zelvane::platform
