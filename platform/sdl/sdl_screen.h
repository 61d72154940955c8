// The desktop's screen switches on an SDL window. Fixed portrait keeps the window upright:
// a window made wider than tall is turned back (its sides swapped). Automatic rotation lets
// the player shape the window freely and turns it with the display when the display turns
// (a monitor or a tablet rotated), and once when automatic rotation comes back on.
#pragma once

#include "platform/screen.h"

struct SDL_Window;
union SDL_Event;

namespace zelvane::platform {

class SdlScreen final : public ScreenBackend {
public:
    explicit SdlScreen(SDL_Window* window) : window_(window) {}

    // A desktop has no auto-rotate setting of its own: the game's remembered one stands in.
    std::optional<bool> deviceAutoRotation() override { return std::nullopt; }
    void setAutorotate(const AutoRotateSwitches& allowed) override;
    void setOrientation(ScreenOrientation orientation) override;
    int focusGains() const override { return focusGains_; }
    // Takes the host's events: a resized window, a turned display, the focus regained.
    void handle(const SDL_Event& event);

private:
    void turnTo(bool landscape);
    bool displayLandscape() const;
    SDL_Window* window_;
    // The window starts as the player asked (--size): as if it followed the device already.
    ScreenOrientation orientation_ = ScreenOrientation::AutoRotation;
    AutoRotateSwitches allowed_;
    int focusGains_ = 0;
};

}  // namespace zelvane::platform
