// A line of text asked for with the device's own dialog, where the game cannot take typing by
// itself: in a phone's browser a canvas opens no on-screen keyboard, so a text field there asks
// through the page (window.prompt). Everywhere else typed keys reach the game directly.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelvane::platform {

// The text the player gave (at most `maxBytes` bytes, cut at a character boundary), or nothing
// when no dialog is needed on this device or the player cancelled it. Blocks until answered.
std::optional<std::string> askText(std::string_view title, std::string_view initial,
                                   size_t maxBytes = 200);

}  // namespace zelvane::platform
