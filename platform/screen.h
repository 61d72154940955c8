// The device's screen orientation and auto-rotation switches, as a phone's system offers them,
// behind a backend that the host gives the scenes: the SDL window on the desktop
// (sdl/sdl_screen.h); none headless, in tests of other things and in the browser, whose page
// turns with the phone by itself.
#pragma once

#include <optional>

namespace zelvane::platform {

enum class ScreenOrientation { Portrait, AutoRotation };

// Which orientations an automatic rotation may take.
struct AutoRotateSwitches {
    bool portrait = true, portraitUpsideDown = true, landscapeLeft = true, landscapeRight = true;
    friend bool operator==(const AutoRotateSwitches&, const AutoRotateSwitches&) = default;
};

class ScreenBackend {
public:
    virtual ~ScreenBackend() = default;
    // The device's own auto-rotate setting; nothing on a device without one (a desktop).
    virtual std::optional<bool> deviceAutoRotation() = 0;
    virtual void setAutorotate(const AutoRotateSwitches& allowed) = 0;
    // Fixed portrait, or following the device (on the desktop: the display's orientation).
    virtual void setOrientation(ScreenOrientation orientation) = 0;
    // How many times the application has regained the input focus.
    virtual int focusGains() const = 0;
};

// A window of `width` x `height` turned to landscape (wider than tall) or portrait: the same
// size, or its sides swapped. A square one stays as it is. Pure.
struct WindowSize {
    int width, height;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};
inline WindowSize turnedWindow(int width, int height, bool landscape) {
    if (width == height || (width > height) == landscape) return {width, height};
    return {height, width};
}

}  // namespace zelvane::platform
