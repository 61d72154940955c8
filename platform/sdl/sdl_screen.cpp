// The SDL window's orientation.
#include "platform/sdl/sdl_screen.h"

#include <SDL.h>

#include <string>

namespace zelvane::platform {

// Keeps an SDL window's shape in step with the orientation the game chose. setOrientation and
// handle decide when a turn is due, displayLandscape tells which way the display lies, and turnTo
// resizes the window unless its state or the stored switches forbid it. This method only stores
// the switches and passes them to SDL as a hint, so the window keeps its shape until a later
// orientation change or event.
void SdlScreen::setAutorotate(const AutoRotateSwitches& allowed) {
    allowed_ = allowed;
    // What SDL's mobile backends read; a desktop window keeps to the rules below.
    std::string hint;
    if (allowed.landscapeLeft) hint += "LandscapeLeft ";
    if (allowed.landscapeRight) hint += "LandscapeRight ";
    if (allowed.portrait) hint += "Portrait ";
    if (allowed.portraitUpsideDown) hint += "PortraitUpsideDown";
    SDL_SetHint(SDL_HINT_ORIENTATIONS, hint.empty() ? "Portrait" : hint.c_str());
}

void SdlScreen::setOrientation(ScreenOrientation orientation) {
    // Only leaving Portrait turns the window to the display; a repeated request for automatic
    // rotation keeps the shape the player gave it. orientation_ is updated first because turnTo
    // reads it.
    const ScreenOrientation before = orientation_;
    orientation_ = orientation;
    if (orientation == ScreenOrientation::Portrait)
        turnTo(false);
    else if (before == ScreenOrientation::Portrait)
        turnTo(displayLandscape());
}

void SdlScreen::handle(const SDL_Event& e) {
    if (e.type == SDL_WINDOWEVENT) {
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) ++focusGains_;
        // The resize made by turnTo comes back here as another event; turnTo sets no size when the
        // turned one equals the current one.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
            orientation_ == ScreenOrientation::Portrait)
            turnTo(false);
    } else if (e.type == SDL_DISPLAYEVENT && e.display.event == SDL_DISPLAYEVENT_ORIENTATION &&
               orientation_ == ScreenOrientation::AutoRotation) {
        turnTo(displayLandscape());
    }
}

bool SdlScreen::displayLandscape() const {
    const int display = SDL_GetWindowDisplayIndex(window_);
    switch (SDL_GetDisplayOrientation(display < 0 ? 0 : display)) {
        case SDL_ORIENTATION_LANDSCAPE:
        case SDL_ORIENTATION_LANDSCAPE_FLIPPED:
            return true;
        case SDL_ORIENTATION_PORTRAIT:
        case SDL_ORIENTATION_PORTRAIT_FLIPPED:
            return false;
        default:
            break;
    }
    // With no known orientation the bounds decide: 1920 by 1080 is landscape, while a square
    // display or a failed query counts as portrait.
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0) return false;
    return bounds.w > bounds.h;
}

void SdlScreen::turnTo(bool landscape) {
    if (window_ == nullptr) return;
    const Uint32 flags = SDL_GetWindowFlags(window_);
    // A full-screen or maximised window has the display's shape: nothing to turn.
    if ((flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) != 0) return;
    // A rotation goes only where the switches allow; fixed portrait always may.
    if (orientation_ == ScreenOrientation::AutoRotation &&
        (landscape ? !(allowed_.landscapeLeft || allowed_.landscapeRight)
                   : !(allowed_.portrait || allowed_.portraitUpsideDown)))
        return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const WindowSize turned = turnedWindow(w, h, landscape);
    if (turned.width != w || turned.height != h)
        SDL_SetWindowSize(window_, turned.width, turned.height);
}

}  // namespace zelvane::platform
