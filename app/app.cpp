// Start-up, the frame, shut-down.
#include "app/app.h"

#include <SDL.h>

#include <cstdio>
#include <filesystem>

#include "engine/level/level_file.h"
#include "engine/level/palette.h"
#include "engine/level/tile_check.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/render/null_renderer.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_renderer.h"
#include "scenes/scenes.h"

namespace zelvane::app {

using platform::Files;

namespace {

constexpr float HEADLESS_STEP = 1.0f / 60.0f;
constexpr int DEFAULT_HEADLESS_FRAMES = 30;  // long enough for the level's fade-in

std::string executableFolder() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : self.parent_path().string();
}

void fail(const std::string& message) { std::fprintf(stderr, "zelvane: %s\n", message.c_str()); }

}  // namespace

struct App::Impl {
    Options options;
    platform::Engine engine;
    scenes::SceneSettings settings;
    std::unique_ptr<platform::SdlRenderer> renderer;
    platform::NullRenderer nullRenderer;
    platform::SdlInputFeeder feeder;
    SDL_Window* window = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    bool sdlStarted = false;
    uint64_t lastCounter = 0;
    int frames = 0;
    int status = 0;

    ~Impl() {
        engine.setRenderer(nullptr);
        renderer.reset();
        if (sdlRenderer != nullptr) SDL_DestroyRenderer(sdlRenderer);
        if (window != nullptr) SDL_DestroyWindow(window);
        if (sdlStarted) SDL_Quit();
    }

    bool loadContent() {
        const std::string paletteFile = Files::join(Files::assetRoot(), "palette.json");
        const auto text = Files::readText(paletteFile);
        if (!text) {
            fail("cannot read the tile palette " + paletteFile + " (is --assets right?)");
            return false;
        }
        try {
            settings.palette = level::loadPalette(*text, paletteFile);
        } catch (const std::exception& e) {
            fail(e.what());
            return false;
        }
        if (options.level) {
            const auto levelText = Files::readText(*options.level);
            if (!levelText) {
                fail("cannot read the level file " + *options.level);
                return false;
            }
            try {
                level::LevelData data = level::parseLevel(*levelText, *options.level);
                // Like the content store, the file's own path replaces what it holds.
                data.path = *options.level;
                data.id = level::LevelData::AssetPathToId(*options.level);
                level::validateTiles(data, settings.palette.kinds);
                settings.commandLineLevel = std::move(data);
            } catch (const std::exception& e) {
                fail(e.what());
                return false;
            }
        }
        return true;
    }

    bool openWindow() {
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
            fail(std::string("cannot start the display: ") + SDL_GetError());
            return false;
        }
        sdlStarted = true;
        window = SDL_CreateWindow("Zelvane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  options.width, options.height,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (window == nullptr) {
            fail(std::string("cannot open a window: ") + SDL_GetError());
            return false;
        }
        sdlRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (sdlRenderer == nullptr) sdlRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (sdlRenderer == nullptr) {
            fail(std::string("cannot draw in the window: ") + SDL_GetError());
            return false;
        }
        renderer = std::make_unique<platform::SdlRenderer>(sdlRenderer, rendererOptions());
        engine.setRenderer(renderer.get());
        updateGeometry();
        lastCounter = SDL_GetPerformanceCounter();
        return true;
    }

    platform::SdlRendererOptions rendererOptions() const {
        return {Files::join(Files::assetRoot(), "sprites"), platform::findFont(Files::assetRoot(), false),
                platform::findFont(Files::assetRoot(), true)};
    }

    void updateGeometry() {
        int ow = 0, oh = 0, ww = 0, wh = 0;
        SDL_GetRendererOutputSize(sdlRenderer, &ow, &oh);
        SDL_GetWindowSize(window, &ww, &wh);
        feeder.setGeometry(ow, oh, ww, wh);
        engine.setScreenSize(ow, oh);
    }

    bool headlessFrame() {
        engine.input().newFrame();
        engine.runFrame(HEADLESS_STEP);
        ++frames;
        const int wanted = options.frames > 0 ? options.frames : DEFAULT_HEADLESS_FRAMES;
        if (frames < wanted) return true;
        if (options.screenshot && renderer && !renderer->saveScreenshot(*options.screenshot)) status = 1;
        return false;
    }

    bool windowFrame() {
        platform::Input& in = engine.input();
        in.newFrame();
        bool quit = false;
        SDL_Event e;
        while (SDL_PollEvent(&e) != 0) {
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) updateGeometry();
            quit |= feeder.feed(e, in);
        }
        const uint64_t now = SDL_GetPerformanceCounter();
        const float dt = static_cast<float>(static_cast<double>(now - lastCounter) /
                                            static_cast<double>(SDL_GetPerformanceFrequency()));
        lastCounter = now;
        engine.runFrame(dt);
        ++frames;
        if (options.screenshot && frames == 30 && !renderer->saveScreenshot(*options.screenshot)) status = 1;
        SDL_RenderPresent(sdlRenderer);
        return !quit;
    }
};

App::App() : impl_(std::make_unique<Impl>()) {}
App::~App() = default;

int App::start(const Options& options) {
    Impl& m = *impl_;
    m.options = options;
    const std::string exe = executableFolder();
    const std::string assets = Files::resolveAssetRoot(
        options.assetDir, {ZELVANE_ASSET_DIR, exe + "/assets", exe + "/../assets", "assets"});
    Files::configure(assets, Files::resolveDataRoot(options.dataDir));
    if (!m.loadContent()) return 1;

    scenes::registerScenes(m.engine, m.settings);
    if (options.headless) {
        m.engine.setScreenSize(options.width, options.height);
        if (options.screenshot) {
            m.renderer = platform::SdlRenderer::offscreen(options.width, options.height, m.rendererOptions());
            if (!m.renderer) return 1;
            m.engine.setRenderer(m.renderer.get());
        } else {
            m.engine.setRenderer(&m.nullRenderer);
        }
    } else if (!m.openWindow()) {
        return 1;
    }
    try {
        m.engine.loadSceneNow(scenes::FIRST_SCENE);
    } catch (const std::exception& e) {
        fail(std::string("cannot build the first scene: ") + e.what());
        return 1;
    }
    return 0;
}

bool App::runFrame() { return impl_->options.headless ? impl_->headlessFrame() : impl_->windowFrame(); }

int App::exitStatus() const { return impl_->status; }

}  // namespace zelvane::app
