// Opening links with the system's browser (the SDL backend), after a check of the address.
#include "platform/link.h"

#include <string>

#include "platform/backend_loader.h"
#include "platform/log.h"
#include "platform/sdl_backend.h"

namespace zelvane::platform {

// Lets a web address reach the SDL backend only after a check of its text. openLink runs
// isOpenableLink first, so a refused address never gets as far as fetching the backend. A refusal
// and a backend failure end the same way, as a logged warning and false. The scheme is matched in
// lower case only.
bool isOpenableLink(std::string_view url) {
    std::string_view rest;
    if (url.substr(0, 7) == "http://")
        rest = url.substr(7);
    else if (url.substr(0, 8) == "https://")
        rest = url.substr(8);
    else
        return false;
    if (rest.empty() || rest.front() == '/' || rest.front() == '.') return false;  // no host
    for (char c : rest) {
        const auto u = static_cast<unsigned char>(c);
        // Compared as unsigned, since a signed char would make bytes from 0x80 up negative and so
        // refuse them as control characters.
        if (u <= 0x20 || u == 0x7f || c == '"' || c == '\'' || c == '\\' || c == '`') return false;
    }
    return true;
}

bool openLink(std::string_view url) {
    if (!isOpenableLink(url)) {
        log::warning("Link refused: {}", url);
        return false;
    }
    const std::string text(url);
    std::string error;
    SdlBackend* sdl = backend<SdlBackend>(SDL_BACKEND, error);
    if (sdl == nullptr || !sdl->openUrl(text, error)) {
        log::warning("The link {} cannot be opened: {}", text, error);
        return false;
    }
    return true;
}

}  // namespace zelvane::platform
