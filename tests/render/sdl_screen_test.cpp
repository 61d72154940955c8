// The desktop's screen switches on an offscreen SDL window: fixed portrait turns a wide window
// upright (also after the player widens it), automatic rotation coming back turns it with the
// display, and a regained focus is counted.
#include "platform/sdl/sdl_screen.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace zelvane::platform {
namespace {

TEST(SdlScreenTest, PortraitKeepsTheWindowUprightAndAutoRotationFollowsTheDisplay) {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("screen", 0, 0, 800, 450, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SdlScreen screen(window);
    auto size = [&] {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return WindowSize{w, h};
    };
    auto windowEvent = [&](Uint8 kind) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = kind;
        screen.handle(e);
    };
    EXPECT_EQ(size(), (WindowSize{800, 450}));  // as asked, until a switch says otherwise

    screen.setAutorotate({false, false, false, false});
    screen.setOrientation(ScreenOrientation::Portrait);
    EXPECT_EQ(size(), (WindowSize{450, 800}));
    SDL_SetWindowSize(window, 900, 500);  // the player widens it
    windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
    EXPECT_EQ(size(), (WindowSize{500, 900}));

    screen.setAutorotate({true, true, true, true});
    screen.setOrientation(ScreenOrientation::AutoRotation);
    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
    EXPECT_EQ(size().width > size().height, display.w > display.h);
    const WindowSize turned = size();
    SDL_SetWindowSize(window, 600, 700);  // free while it follows the display
    windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
    EXPECT_EQ(size(), (WindowSize{600, 700}));
    screen.setOrientation(ScreenOrientation::AutoRotation);  // again: no turn
    EXPECT_EQ(size(), (WindowSize{600, 700}));
    EXPECT_NE(turned.width, 0);

    EXPECT_EQ(screen.focusGains(), 0);
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(screen.focusGains(), 1);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

}  // namespace
}  // namespace zelvane::platform
