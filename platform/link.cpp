// Opening links through SDL_OpenURL, after a check of the address.
#include "platform/link.h"

#include <SDL.h>

#include <string>

#include "platform/log.h"

namespace zelvane::platform {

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
    if (SDL_OpenURL(text.c_str()) != 0) {
        log::warning("The link {} cannot be opened: {}", text, SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace zelvane::platform
