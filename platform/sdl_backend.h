// What the SDL backend gives the rest of the game, through an interface of the core so that
// only a run that draws loads SDL: a window with its renderer, input, sound and screen;
// offscreen drawing for headless pictures; opening links. Natively it lives in the module
// zelvane-sdl.so (platform/backend_loader.h); the browser build links it in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/input.h"
#include "platform/render/render_backend.h"
#include "platform/screen.h"

namespace zelvane::platform {

// A renderer whose frame can be read back (screenshots, GIF frames, the capture tool).
class FrameRenderer : public RenderBackend {
public:
    // Reads the frame drawn since beginFrame as ARGB8888, rows from the top; false (logged)
    // when it cannot be read.
    virtual bool readFrame(std::vector<uint32_t>& argb, int& width, int& height) = 0;
    // Reads a rectangle of that frame (pixels, origin top-left, inside the output) the same
    // way; false (logged) when it cannot be read.
    virtual bool readArea(int x, int y, int width, int height, std::vector<uint32_t>& argb) = 0;
};

// The game's window: it owns its renderer, its sound output and its screen switches, and
// closes the display when it goes.
class HostWindow {
public:
    virtual ~HostWindow() = default;
    virtual FrameRenderer& renderer() = 0;
    // The sound output; null when no device could be opened (the game plays silently).
    virtual AudioBackend* audio() = 0;
    // The orientation switches of the window; null where the page turns by itself (browser).
    virtual ScreenBackend* screen() = 0;
    // Feeds the events that came since the last call into `in`; true when they ask the
    // program to quit. `resized` turns true when the output size changed.
    virtual bool pollEvents(Input& in, bool& resized) = 0;
    // The drawable size in pixels (larger than the window's on a high-density screen).
    virtual void outputSize(int& width, int& height) = 0;
    // Seconds of a steady counter, for the frame's time step.
    virtual double seconds() = 0;
    // Shows the frame drawn.
    virtual void present() = 0;
};

class SdlBackend {
public:
    virtual ~SdlBackend() = default;
    // Starts the display and opens a resizable window of that size drawing the pictures and
    // fonts of `assetRoot`; null, with the reason in `error`, when it cannot.
    virtual std::unique_ptr<HostWindow> openWindow(const std::string& title, int width, int height,
                                                   const std::string& assetRoot,
                                                   std::string& error) = 0;
    // Draws offscreen into a picture of that size (headless screenshots); null (logged) when
    // it cannot.
    virtual std::unique_ptr<FrameRenderer> offscreen(int width, int height,
                                                     const std::string& assetRoot) = 0;
    // Opens an address with the system's browser; false, with the reason, when it cannot.
    virtual bool openUrl(const std::string& url, std::string& error) = 0;
};

// The name the SDL backend is registered or opened under.
inline constexpr const char* SDL_BACKEND = "sdl";

}  // namespace zelvane::platform
