// The SDL backend's window and its entry: what platform/sdl_backend.h asks of it, on SDL.
#include <SDL.h>

#include "platform/backend_loader.h"
#include "platform/files.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_screen.h"
#include "platform/sdl_backend.h"

namespace zelvane::platform {

namespace {

// Opens the game's window with its renderer, sound, input and screen switches, and hands it out
// through the backend object that the exported entry returns. open builds the parts in order of
// dependence, and the destructor takes them down again even after a partial start. In each frame
// the host drains the events through pollEvents, draws with the renderer and calls present. The
// pixel and window sizes reach the input feeder through updateGeometry, at opening and after each
// size change.
SdlRendererOptions rendererOptions(const std::string& assetRoot) {
    return {Files::join(assetRoot, "sprites"), findFont(assetRoot, false),
            findFont(assetRoot, true)};
}

class SdlWindow final : public HostWindow {
public:
    // The wrappers go first because they use the raw SDL objects; left to member destruction, they
    // would outlive the renderer, the window and SDL itself. The null and started_ checks let this
    // run after open stopped at any step.
    ~SdlWindow() override {
        screen_.reset();
        renderer_.reset();
        audio_.reset();
        if (sdlRenderer_ != nullptr) SDL_DestroyRenderer(sdlRenderer_);
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        if (started_) SDL_Quit();
    }

    bool open(const std::string& title, int width, int height, const std::string& assetRoot,
              std::string& error) {
        // Stops SDL from turning touches into mouse events and mouse events into touches, so that
        // one tap does not arrive twice.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
            error = std::string("cannot start the display: ") + SDL_GetError();
            return false;
        }
        // From here on an early return needs no cleanup of its own: the destructor sees started_
        // and the pointers set so far.
        started_ = true;
        // A window has sound; without a device the game plays on silently (logged).
        audio_ = SdlAudio::open();
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (window_ == nullptr) {
            error = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
        // Accelerated drawing waits for the display's refresh in present; the software fallback
        // does not request that.
        sdlRenderer_ =
            SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (sdlRenderer_ == nullptr)
            sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (sdlRenderer_ == nullptr) {
            error = std::string("cannot draw in the window: ") + SDL_GetError();
            return false;
        }
        renderer_ = std::make_unique<SdlRenderer>(sdlRenderer_, rendererOptions(assetRoot));
#ifndef __EMSCRIPTEN__
        // In the browser screen_ stays null, which is why pollEvents tests it and screen() may
        // return null.
        screen_ = std::make_unique<SdlScreen>(window_);
#endif
        // The feeder needs both sizes before the first event, as no size change may come before
        // the player's first click.
        updateGeometry();
        return true;
    }

    FrameRenderer& renderer() override { return *renderer_; }
    AudioBackend* audio() override { return audio_.get(); }
    ScreenBackend* screen() override { return screen_.get(); }

    bool pollEvents(Input& in, bool& resized) override {
        bool quit = false;
        SDL_Event e;
        while (SDL_PollEvent(&e) != 0) {
            // The geometry is refreshed before this event and later ones are fed, so they meet the
            // new sizes. `resized` is only ever set to true; the caller clears it between calls.
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                updateGeometry();
                resized = true;
            }
            // The |= keeps an earlier quit request while the rest of the queue is still fed.
            quit |= feeder_.feed(e, in);
            if (screen_) screen_->handle(e);
        }
        return quit;
    }

    void outputSize(int& width, int& height) override {
        SDL_GetRendererOutputSize(sdlRenderer_, &width, &height);
    }

    double seconds() override {
        // Ticks divided by ticks per second: 3,000,000 ticks at 1,000,000 per second give 3.0. The
        // starting point is arbitrary, so only differences between two calls mean anything.
        return static_cast<double>(SDL_GetPerformanceCounter()) /
               static_cast<double>(SDL_GetPerformanceFrequency());
    }

    void present() override { SDL_RenderPresent(sdlRenderer_); }

private:
    // The two sizes differ on a high-density screen: a window of 800 by 600 units can have an
    // output of 1600 by 1200 pixels.
    void updateGeometry() {
        int ow = 0, oh = 0, ww = 0, wh = 0;
        SDL_GetRendererOutputSize(sdlRenderer_, &ow, &oh);
        SDL_GetWindowSize(window_, &ww, &wh);
        feeder_.setGeometry(ow, oh, ww, wh);
    }

    // Destroyed before the SDL objects they draw on or listen to.
    std::unique_ptr<SdlAudio> audio_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    bool started_ = false;
    std::unique_ptr<SdlRenderer> renderer_;
    std::unique_ptr<SdlScreen> screen_;
    SdlInputFeeder feeder_;
};

class Backend final : public SdlBackend {
public:
    std::unique_ptr<HostWindow> openWindow(const std::string& title, int width, int height,
                                           const std::string& assetRoot,
                                           std::string& error) override {
        auto window = std::make_unique<SdlWindow>();
        // On failure the unique_ptr destroys the half-opened window, and the reason is already in
        // `error`.
        if (!window->open(title, width, height, assetRoot, error)) return nullptr;
        return window;
    }

    std::unique_ptr<FrameRenderer> offscreen(int width, int height,
                                             const std::string& assetRoot) override {
        return SdlRenderer::offscreen(width, height, rendererOptions(assetRoot));
    }

    bool openUrl(const std::string& url, std::string& error) override {
        if (SDL_OpenURL(url.c_str()) == 0) return true;
        error = SDL_GetError();
        return false;
    }
};

}  // namespace

}  // namespace zelvane::platform

// The module's entry (platform/backend_loader.h).
extern "C" __attribute__((visibility("default"))) void* zelvane_sdl_backend() {
    // One instance serves every call and lives until the program ends, so the caller must not
    // delete it. The cast to SdlBackend comes before the conversion to void* because the pointer
    // has to be cast back to that same type.
    static zelvane::platform::Backend backend;
    return static_cast<zelvane::platform::SdlBackend*>(&backend);
}
