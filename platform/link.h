// Opening a web link with the system's handler (the browser). Only plain http(s) addresses
// the game itself holds are ever opened; anything else is refused.
#pragma once

#include <string_view>

namespace zelvane::platform {

// True for an absolute "http://" or "https://" address with a host and no control characters
// or spaces (nothing a shell or a handler could read as more than one address).
bool isOpenableLink(std::string_view url);

// Asks the system to open the link; false (logged) when it is refused or cannot be opened.
bool openLink(std::string_view url);

}  // namespace zelvane::platform
