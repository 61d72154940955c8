// Feeds SDL's events into Input: keyboard, mouse, fingers and game controllers. Window
// coordinates are converted to output pixels with the origin at the bottom-left.
#pragma once

#include "platform/input.h"

union SDL_Event;

namespace zelvane::platform {

class SdlInputFeeder {
public:
    SdlInputFeeder();
    ~SdlInputFeeder();
    SdlInputFeeder(const SdlInputFeeder&) = delete;
    SdlInputFeeder& operator=(const SdlInputFeeder&) = delete;

    // The output size in pixels and the window size in window coordinates (they differ on
    // high-density screens).
    void setGeometry(int outputWidth, int outputHeight, int windowWidth, int windowHeight);
    // Applies one event; answers true when it asks the program to quit.
    bool feed(const SDL_Event& e, Input& in);

private:
    Vec2 fromWindow(float x, float y) const;
    int padIndex(int instanceId) const;
    int outputW_ = 1, outputH_ = 1, windowW_ = 1, windowH_ = 1;
    struct PadSlot {
        void* controller = nullptr;
        int instanceId = -1;
    };
    PadSlot pads_[Input::MAX_PADS];
};

Key keyFromScancode(int scancode);

}  // namespace zelvane::platform
