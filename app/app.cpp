// Start-up, the frame, shut-down.
#include "app/app.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <nlohmann/json.hpp>
#endif

#include "app/replay.h"
#include "content/stream_data.h"
#include "engine/game_rules.h"
#include "engine/level/level_file.h"
#include "engine/level/palette.h"
#include "engine/level/tile_check.h"
#include "engine/state_hash.h"
#include "online/api/analytics.h"
#include "online/api/online_settings.h"
#include "online/service_keys.h"
#include "platform/audio.h"
#include "platform/backend_loader.h"
#include "platform/engine.h"
#include "platform/files.h"
#ifndef __EMSCRIPTEN__
#include "platform/gif_recorder.h"
#endif
#include "platform/http.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/render/null_renderer.h"
#include "platform/scripted_input.h"
#include "platform/sdl_backend.h"
#include "progress/game_data.h"
#include "scenes/scenes.h"

#ifdef __EMSCRIPTEN__
// Mounts the data folder and starts loading its saved content, which is asynchronous: nothing
// may read or write the folder before it ends (the first scene waits for it), or the load
// would overwrite what was written.
EM_JS(void, zelvaneMountData, (const char* folder), {
    var dir = UTF8ToString(folder);
    FS.mkdir(dir);
    FS.mount(IDBFS, {}, dir);
    Module.zelvaneDataLoaded = false;
    FS.syncfs(
        true, function(err) {
            if (err) console.warn('zelvane: the saved data could not be loaded: ' + err);
            Module.zelvaneDataLoaded = true;
        });
});

EM_JS(int, zelvaneDataLoaded, (), { return Module.zelvaneDataLoaded ? 1 : 0; });

// The page's safe area (CSS env(safe-area-inset-*), read through a hidden probe element and
// kept until the page is resized or turned), in drawable pixels: top, right, bottom, left.
EM_JS(void, zelvaneSafeArea, (float* out), {
    if (!Module.zelvaneInsets) {
        var probe = document.getElementById('zelvane-safe-area');
        if (!probe) {
            probe = document.createElement('div');
            probe.id = 'zelvane-safe-area';
            probe.style.cssText =
                'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;' +
                'pointer-events:none;padding:env(safe-area-inset-top) env(safe-area-inset-right) ' +
                'env(safe-area-inset-bottom) env(safe-area-inset-left)';
            document.body.appendChild(probe);
            var forget = function() { Module.zelvaneInsets = null; };
            window.addEventListener('resize', forget);
            window.addEventListener('orientationchange', forget);
        }
        var css = getComputedStyle(probe);
        var c = Module.canvas;
        var k = c && c.clientWidth > 0 ? c.width / c.clientWidth : (window.devicePixelRatio || 1);
        Module.zelvaneInsets =
            [ css.paddingTop, css.paddingRight, css.paddingBottom, css.paddingLeft ].map(
                function(v) { return (parseFloat(v) || 0) * k; });
    }
    for (var i = 0; i < 4; ++i) HEAPF32[(out >> 2) + i] = Module.zelvaneInsets[i];
});

// Does nothing; calling it links in the helpers SDL's Web Audio backend needs
// (app/web/sdl_audio.js).
extern "C" void zelvane_keep_sdl_audio_helpers();

// Tell the page, for its tests, about each frame drawn (count, drawable size in pixels) and
// each press (kind 0 mouse, 1 touch) where the engine sees it: pixels, origin bottom-left.
EM_JS(void, zelvaneReportFrame, (int frame, int width, int height), {
    if (Module.onZelvaneFrame) Module.onZelvaneFrame(frame, width, height);
});

// And about the level being played: its id, turns so far, hero one's cell, whether hero one
// takes a move now (as the headless replay waits for before it presses), and whether the level
// is won (1), lost (-1) or still played (0).
EM_JS(void, zelvaneReportPlay,
      (const char* level, int turns, int heroX, int heroY, int ready, int outcome), {
          if (Module.onZelvanePlay)
              Module.onZelvanePlay(UTF8ToString(level), turns, heroX, heroY, !!ready, outcome);
      });

// And the rules' state hash after each run of the end-of-turn checks (engine/state_hash.h), so
// that a test can compare a level played in the browser with the desktop build's replay.
EM_JS(void, zelvaneReportChecks, (const char* level, int turn, const char* hash), {
    if (Module.onZelvaneChecks)
        Module.onZelvaneChecks(UTF8ToString(level), turn, UTF8ToString(hash));
});

EM_JS(void, zelvaneReportPress, (int kind, float x, float y), {
    if (Module.onZelvanePress) Module.onZelvanePress(kind ? 'touch' : 'mouse', x, y);
});

EM_JS(void, zelvaneReportHttp,
      (int status, const char* text, const char* error, const char* headers), {
          if (Module.onZelvaneHttp)
              Module.onZelvaneHttp(status, UTF8ToString(text), UTF8ToString(error),
                                   JSON.parse(UTF8ToString(headers)));
      });

// For the page's tests (Module.ccall): the account's token through the game's own storage
// (the protected credential storage), so that a test can see it outlive a reload, and a request
// through the game's HTTP client. They give the page nothing it lacks: it can read the data
// folder and send requests itself (same origin). The token hooks wait for the saved data:
// before it is loaded they do nothing.
extern "C" {

// Stores the token (flushed).
EMSCRIPTEN_KEEPALIVE void zelvane_save_token(const char* token) {
    if (zelvaneDataLoaded() == 0) return;
    zelvane::progress::GameData::saveToken(token);
}

// The stored token, or "" without one; the text stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* zelvane_token() {
    static std::string token;
    token = zelvaneDataLoaded() != 0 ? zelvane::progress::GameData::getToken().value_or("") : "";
    return token.c_str();
}

// Sends a request through the game's HTTP client, with one request header when `headerName`
// is not empty; the answer goes to Module.onZelvaneHttp(status, text, error, headers) once a
// frame has delivered it.
EMSCRIPTEN_KEEPALIVE void zelvane_http(const char* method, const char* url, const char* body,
                                       const char* contentType, const char* headerName,
                                       const char* headerValue) {
    zelvane::platform::HttpRequest request{method, url, {}, body, contentType};
    if (headerName[0] != '\0') request.headers.emplace_back(headerName, headerValue);
    zelvane::platform::Http::send(std::move(request))
        .then([](const zelvane::platform::HttpResponse& r) {
            nlohmann::json headers = nlohmann::json::array();
            for (const auto& [name, value] : r.headers) headers.push_back({name, value});
            zelvaneReportHttp(static_cast<int>(r.status), r.text.c_str(), r.error.c_str(),
                              headers.dump().c_str());
        });
}

}  // extern "C"
#endif

namespace zelvane::app {

using platform::Files;

namespace {

constexpr float HEADLESS_STEP = 1.0f / 60.0f;
constexpr int DEFAULT_HEADLESS_FRAMES = 30;  // long enough for the level's fade-in

#ifndef __EMSCRIPTEN__
std::string executableFolder() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : self.parent_path().string();
}
#endif

void fail(const std::string& message) { std::fprintf(stderr, "zelvane: %s\n", message.c_str()); }

#ifdef __EMSCRIPTEN__
// In the browser the assets are the page's preloaded package, and the data folder is IndexedDB
// behind an IDBFS mount (zelvaneMountData above).
constexpr const char* BROWSER_ASSETS = "/assets";
constexpr const char* BROWSER_DATA = "/zelvane-data";
#endif

}  // namespace

struct App::Impl {
    Options options;
    // Before the engine: its scenes' music player holds the window's sound output until they
    // end. The SDL backend's, opened only for a window (platform/sdl_backend.h).
    std::unique_ptr<platform::HostWindow> window;
    platform::NullAudio nullAudio;  // headless runs, and a window without a sound device
    platform::Engine engine;
    scenes::SceneSettings settings;
    std::unique_ptr<platform::FrameRenderer> offscreen;  // headless pictures
    platform::FrameRenderer* renderer = nullptr;         // the window's or the offscreen one
#ifndef __EMSCRIPTEN__
    std::unique_ptr<platform::GifRecorder> gif;  // --gif
    std::vector<uint32_t> gifPixels;             // reused for every frame read
#endif
    platform::NullRenderer nullRenderer;
#ifndef __EMSCRIPTEN__
    std::unique_ptr<platform::GifMoments> moments;  // the capture tool's recorder (desktop)
#endif
    double lastSeconds = 0;
    int frames = 0;
    bool sceneLoaded = false;
    std::string firstScene = scenes::FIRST_SCENE;
    int status = 0;
    std::unique_ptr<MoveReplay> replay;
    std::optional<platform::ScriptedInput> script;  // --input
    bool replayReported = false;
    int framesAfterReplay = 0;
    float headlessStep = HEADLESS_STEP;  // engine::FAST_STEP for a replay nobody watches

    ~Impl() {
        platform::Preferences::close();  // what was written without a flush
        engine.setRenderer(nullptr);
        renderer = nullptr;
        offscreen.reset();
    }

    // Reads the palette and the level given on the command line; 0, or the exit status.
    int loadContent() {
        const std::string paletteFile = Files::join(Files::assetRoot(), "palette.json");
        const auto text = Files::readText(paletteFile);
        if (!text) {
            fail("cannot read the tile palette " + paletteFile + " (is --assets right?)");
            return EXIT_NO_INPUT;
        }
        try {
            settings.palette = level::loadPalette(*text, paletteFile);
        } catch (const std::exception& e) {
            fail(e.what());
            return EXIT_DATA;
        }
        if (const int status = chooseLevel(); status != 0) return status;
        if (options.level && firstScene == scenes::PLAY_SCENE && !progress::GameData::editorMode &&
            progress::GameData::currentLevel < 0) {
            std::string error;
            const auto levelText =
                Files::readFile(*options.level, level::MAX_LEVEL_FILE_BYTES, error);
            if (!levelText) {
                fail("cannot read the level file: " + error);
                return EXIT_NO_INPUT;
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
                return EXIT_DATA;
            }
        }
        return 0;
    }

    // The content index, waiting for it when the assets are read over the network. Only its
    // lists: what they name (texts, levels) is loaded with the first scene.
    std::optional<content::StreamDataIndex> contentIndex() {
        std::optional<content::StreamDataIndex> index;
        bool settled = false;
        content::StreamData::loadIndex()
            .then([&](content::StreamDataIndex i) {
                index = std::move(i);
                settled = true;
            })
            .catchError([&](const platform::Error& e) {
                platform::log::error("{}", platform::errorMessage(e));
                settled = true;
            });
        for (int i = 0; !settled && i < 600; ++i) {
            platform::Http::pump();
            platform::Http::wait(50);
        }
        return index;
    }

    // The mode and level asked for on the command line: a level file (played as it is), a
    // level of the content index, or a level number of a mode; the play scene then opens first.
    int chooseLevel() {
        using content::GameMode;
        using progress::GameData;
        if (options.lang) content::DeviceLocale::setOverride(*options.lang);
        std::optional<GameMode> mode;
        if (options.mode) mode = content::parseGameMode(*options.mode);
        std::optional<int> index = options.levelIndex;
        std::error_code ec;
        bool levelFile = options.level && std::filesystem::exists(*options.level, ec);
        const bool replayOfALevel = (options.moves || options.moves2) && mode != GameMode::editor;
        // A content path: played as that level of the first mode whose list holds it.
        auto findContentLevel = [&](const content::StreamDataIndex& contents) {
            std::vector<GameMode> modes{GameMode::story, GameMode::multi, GameMode::demo,
                                        GameMode::challenges, GameMode::infinte};
            if (mode) modes.insert(modes.begin(), *mode);
            for (GameMode m : modes) {
                const int i = content::StreamData::getLevelIdx(
                    content::StreamData::getModeLevels(contents.levels, m), *options.level);
                if (i >= 0) {
                    mode = m;
                    index = i;
                    return true;
                }
            }
            return false;
        };
        std::optional<content::StreamDataIndex> contents;
        bool indexRead = false;  // once: a second load would find what the first left behind
        // A path of the content index always means the content's own level, even when a file
        // of that relative path lies in the working folder: an outside file is never played,
        // nor scored, as a packaged level.
        if (options.level && content::contentPathProblem(*options.level).empty()) {
            contents = contentIndex();
            indexRead = true;
            if (contents && findContentLevel(*contents)) levelFile = false;
        }
        if (!levelFile && (options.level || index || replayOfALevel)) {
            if (!indexRead) contents = contentIndex();
            if (!contents) {
                fail("the content index cannot be read (is --assets right?)");
                return EXIT_NO_INPUT;
            }
            if (options.level) {
                if (!index && !findContentLevel(*contents)) {
                    fail("cannot read the level " + *options.level +
                         ": neither a file nor a level of the content index");
                    return EXIT_NO_INPUT;
                }
            }
            // A replay without a level plays the first level of the mode (story by default).
            if (!mode) mode = index ? GameData::getCurrentMode() : GameMode::story;
            if (!index) index = 0;
            const auto count = content::StreamData::getModeLevels(contents->levels, *mode).size();
            if (*mode != GameMode::editor && static_cast<size_t>(*index) >= count) {
                fail(fmt::format("--level-index {}: the mode {} has {} levels", *index,
                                 content::modeName(*mode), count));
                return EXIT_USAGE;
            }
        }
        // A level file is played, not edited: the editor stored as the mode would open instead.
        if (levelFile && !mode && GameData::getCurrentMode() == GameMode::editor)
            mode = GameMode::story;
        if (mode) GameData::saveCurrentMode(*mode);
        if (index && mode != GameMode::editor) {
            GameData::currentLevel = *index;
            GameData::restartCount = 0;
        }
        if (levelFile || index || mode == GameMode::editor) firstScene = scenes::PLAY_SCENE;
        return 0;
    }

    // Builds the first scene; false (reason on stderr) when it cannot be built.
    bool loadFirstScene() {
        try {
            // Straight into a level: the boot scene's content load happens here instead, so
            // that the level's texts and the interface speak the player's language.
            // A level file needs only the texts: the index's levels are loaded when something
            // asks for them (the next level, the menus).
            if (firstScene != scenes::FIRST_SCENE && settings.commandLineLevel)
                content::StreamData::ReloadTranslations().catchError(
                    [](const platform::Error&) {});  // logged
            else if (firstScene != scenes::FIRST_SCENE)
                content::StreamData::GetIndex().catchError(
                    [](const platform::Error&) {});  // logged
            engine.loadSceneNow(firstScene);
        } catch (const std::exception& e) {
            fail(std::string("cannot build the first scene: ") + e.what());
            return false;
        }
        sceneLoaded = true;
        return true;
    }

    // True once the data folder may be used (at once natively, after the load in the browser).
    static bool dataReady() {
#ifdef __EMSCRIPTEN__
        return zelvaneDataLoaded() != 0;
#else
        return true;
#endif
    }

    // The SDL backend, opened on first use; null (reason on stderr) when it cannot be.
    platform::SdlBackend* sdl(const char* what) {
        std::string error;
        platform::SdlBackend* b =
            platform::backend<platform::SdlBackend>(platform::SDL_BACKEND, error);
        if (b == nullptr) fail(std::string(what) + ": " + error);
        return b;
    }

    bool openWindow() {
        platform::SdlBackend* backend = sdl("cannot open a window");
        if (backend == nullptr) return false;
        std::string error;
        window = backend->openWindow("Zelvane", options.width, options.height, Files::assetRoot(),
                                     error);
        if (!window) {
            fail(error);
            return false;
        }
        // A window has sound; without a device the game plays on silently (logged).
        if (window->audio() != nullptr) settings.audio = window->audio();
        renderer = &window->renderer();
        engine.setRenderer(renderer);
#ifndef __EMSCRIPTEN__
        settings.screen = window->screen();
        moments = std::make_unique<platform::GifMoments>(Files::join(Files::dataRoot(), "moments"));
        settings.moments = moments.get();
#endif
        updateGeometry();
        lastSeconds = window->seconds();
        return true;
    }

    void updateGeometry() {
        int ow = 0, oh = 0;
        window->outputSize(ow, oh);
        engine.setScreenSize(ow, oh);
        applySafeArea();
    }

    // The safe area: the page's insets in the browser (read every frame: a turned phone
    // reports new ones), else the simulated ones of the options (none on the desktop).
    void applySafeArea() {
#ifdef __EMSCRIPTEN__
        float in[4] = {0, 0, 0, 0};
        zelvaneSafeArea(in);
        engine.setSafeArea({in[0], in[1], in[2], in[3]});
#else
        if (const auto& a = options.safeArea)
            engine.setSafeArea({static_cast<float>((*a)[0]), static_cast<float>((*a)[1]),
                                static_cast<float>((*a)[2]), static_cast<float>((*a)[3])});
#endif
    }

    bool headlessFrame() {
        engine.input().newFrame();
        if (script) script->apply(static_cast<uint64_t>(frames) + 1, engine.input());
        if (replay) replay->feed(engine, headlessStep);
        platform::Http::pump();
        engine.runFrame(headlessStep);
        ++frames;
        if (frames == 1 && options.bootClock) printBootClock();
        recordGifFrame();
        if (engine.quitRequested()) return false;
        if (replay) {
            if (!replay->done()) return true;
            reportReplay();
            // With --frames, the scene plays on that many frames (a screenshot of the result).
            if (options.frames > 0 && ++framesAfterReplay < options.frames) return true;
        } else {
            // A script plays to its last event, and a moment more for what that event did.
            const int wanted = options.frames > 0 ? options.frames
                               : script
                                   ? static_cast<int>(script->lastFrame()) + DEFAULT_HEADLESS_FRAMES
                                   : DEFAULT_HEADLESS_FRAMES;
            if (frames < wanted) return true;
        }
        if (options.screenshot && renderer) saveScreenshot();
        saveGif();
        return false;
    }

    // The moment the first frame has run, on the clock a timing script reads before it starts
    // the game: the start's cost from exec to a frame, without the teardown after it.
    static void printBootClock() {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::printf("first-frame %lld\n",
                    static_cast<long long>(std::chrono::nanoseconds(now).count()));
        std::fflush(stdout);
    }

    // --gif: every GIF_EVERY-th frame from the first, then the file at the run's end; a GIF
    // that cannot be written fails the run like a screenshot (EXIT_IO_ERROR).
    void recordGifFrame() {
#ifndef __EMSCRIPTEN__
        if (!gif || !renderer || (frames - 1) % GIF_EVERY != 0) return;
        int w = 0, h = 0;
        if (renderer->readFrame(gifPixels, w, h)) gif->addFrame(gifPixels.data(), w, h, w);
#endif
    }

    void saveGif() {
#ifndef __EMSCRIPTEN__
        if (!gif) return;
        if (gif->save(*options.gif)) return;
        fail("cannot write the GIF " + *options.gif);
        status = EXIT_IO_ERROR;
#endif
    }

    // Writes --screenshot; a picture that cannot be written fails the run (EXIT_IO_ERROR, over
    // a replay's outcome status: the outcome line is printed all the same).
    void saveScreenshot() {
        if (renderer->saveScreenshot(*options.screenshot)) return;
        fail("cannot write the screenshot " + *options.screenshot);
        status = EXIT_IO_ERROR;
    }

    // Prints the replay's outcome line once, and takes its exit status.
    void reportReplay() {
        if (replayReported) return;
        replayReported = true;
        if (options.stateHash)
            for (const engine::TurnHash& t : replay->stateHashes())
                std::printf("turn %d %s\n", t.turn, engine::hashText(t.hash).c_str());
        std::printf("%s\n", replay->report(engine).c_str());
        std::fflush(stdout);
        status = replay->exitStatus(engine);
        if (status == EXIT_NOT_STORED) {
            const std::string why =
                progress::GameData::storeProblemText(progress::GameData::storeProblem());
            fail("the result could not be stored on this device" + (why.empty() ? "" : ": " + why));
        }
    }

#ifdef __EMSCRIPTEN__
    platform::Ref<engine::GameRules> playing;
    void reportPlay() {
        if (!playing) {
            auto found = engine.scene().findComponents<engine::GameRules>();
            if (found.empty()) return;
            playing = found.front();
            engine::GameRules* rules = playing.get();  // the hook lives and dies with it
            rules->afterChecks = [rules] {
                zelvaneReportChecks(rules->levelData ? rules->levelData->id.c_str() : "",
                                    rules->turnCount,
                                    engine::hashText(engine::stateHash(*rules)).c_str());
            };
        }
        const engine::GameRules& r = *playing;
        const engine::Move* hero = r.heroMove[0].get();
        if (hero == nullptr) return;
        const platform::Vec3Int c = r.cellOf(hero->EndPosition());
        // Not while a chapter introduction or the in-level menu takes the keys.
        const bool blocked = r.menuOpen && r.menuOpen();
        const bool ready = r.Started() && !blocked && readyForInput(*hero, engine.clock().now());
        const int outcome = r.IsWon() ? 1 : (r.IsLost() ? -1 : 0);
        zelvaneReportPlay(r.levelData ? r.levelData->id.c_str() : "", r.turnCount, c.x, c.y, ready,
                          outcome);
    }
#endif

    bool windowFrame() {
        if (!sceneLoaded) {
            if (!dataReady()) return true;  // the browser is still loading the saved data
            if (!loadFirstScene()) {
                status = EXIT_SOFTWARE;
                return false;
            }
            lastSeconds = window->seconds();
        }
        platform::Input& in = engine.input();
        in.newFrame();
        bool resized = false;
        const bool quit = window->pollEvents(in, resized);
        if (resized) updateGeometry();
        if (script) script->apply(static_cast<uint64_t>(frames) + 1, in);
#ifdef __EMSCRIPTEN__
        if (in.getMouseButtonDown(0))
            zelvaneReportPress(0, in.mousePosition().x, in.mousePosition().y);
        for (const platform::Touch& t : in.touches())
            if (t.phase == platform::TouchPhase::Began)
                zelvaneReportPress(1, t.position.x, t.position.y);
#endif
        const double now = window->seconds();
        const auto dt = static_cast<float>(now - lastSeconds);
        lastSeconds = now;
        if (replay) {
            replay->feed(engine, dt);
            if (replay->done()) reportReplay();  // the window stays open; play goes on
        }
        platform::Http::pump();
#ifdef __EMSCRIPTEN__
        applySafeArea();
#endif
        engine.runFrame(dt);
        ++frames;
        if (options.screenshot && frames == 30) saveScreenshot();
#ifndef __EMSCRIPTEN__
        // The capture tool reads the frame before it is shown (afterwards it is undefined).
        if (moments)
            moments->afterFrame(dt, engine.screenWidth(), engine.screenHeight(),
                                [this](int x, int y, int w, int h, std::vector<uint32_t>& px) {
                                    return renderer->readArea(x, y, w, h, px);
                                });
#endif
        window->present();
#ifdef __EMSCRIPTEN__
        int ow = 0, oh = 0;
        window->outputSize(ow, oh);
        zelvaneReportFrame(frames, ow, oh);
        reportPlay();
#endif
        return !quit && !engine.quitRequested();
    }
};

namespace {

// The online services' settings, and what they need of the engine: the bus the merges publish
// their changes on, the screen size and the random numbers of analytics.
void startOnline(platform::Engine& engine, const Options& options) {
    const std::string problems = online::api::Online::load(
        {options.onlineSettings, options.apiUrl, options.matomoUrl, options.caFile});
    if (!problems.empty()) platform::log::error("Online settings: {}", problems);
    progress::GameData::setEventBus(&engine.events());
    online::useServiceKeyCheck();
    platform::Engine* e = &engine;
    online::api::Analytics::setScreenSize([e] {
        return std::pair<int, int>{e->screenWidth(), e->screenHeight()};
    });
    online::api::Analytics::setRandom(
        [e](int min, int max) { return e->random().range(min, max); });
}

}  // namespace

App::App() : impl_(std::make_unique<Impl>()) {}
App::~App() = default;

int App::start(const Options& options) {
    Impl& m = *impl_;
    m.options = options;
#ifdef __EMSCRIPTEN__
    zelvane_keep_sdl_audio_helpers();
    zelvaneMountData(BROWSER_DATA);
    const std::string assets = Files::resolveAssetRoot(options.assetDir, {BROWSER_ASSETS});
    Files::configure(assets, BROWSER_DATA);
#else
    const std::string exe = executableFolder();
    const std::string assets = Files::resolveAssetRoot(
        options.assetDir, {ZELVANE_ASSET_DIR, exe + "/assets", exe + "/../assets", "assets"});
    Files::configure(assets, Files::resolveDataRoot(options.dataDir));
#endif
    for (const auto* moves : {&options.moves, &options.moves2}) {
        if (!*moves) continue;
        std::string error;
        if (!parseMoves(**moves, error)) {
            fail((moves == &options.moves ? "--moves: " : "--moves2: ") + error);
            return EXIT_USAGE;
        }
    }
    if (options.input) {
        const auto text = Files::readText(*options.input);
        if (!text) {
            fail("cannot read the input script " + *options.input);
            return EXIT_NO_INPUT;
        }
        try {
            m.script = platform::ScriptedInput::parse(*text);
        } catch (const std::exception& e) {
            fail(*options.input + ": " + e.what());
            return EXIT_DATA;
        }
    }
    if (options.moves || options.moves2) {
        std::string error;
        m.replay = std::make_unique<MoveReplay>(
            parseMoves(options.moves.value_or(""), error).value_or(""),
            parseMoves(options.moves2.value_or(""), error).value_or(""));
        if (options.stateHash) m.replay->recordStateHashes();
        if (fastReplay(options)) {
            m.headlessStep = engine::FAST_STEP;
            m.replay->setStepping(engine::Stepping::Fast);
        }
    }
    if (const int status = m.loadContent(); status != 0) return status;
    startOnline(m.engine, options);

    if (options.shaderLOD) m.engine.setShaderMaximumLOD(*options.shaderLOD);
    m.settings.audio = &m.nullAudio;
    scenes::registerScenes(m.engine, m.settings);
    if (options.headless) {
        m.engine.setScreenSize(options.width, options.height);
        m.applySafeArea();
        if (options.screenshot || options.gif) {
            platform::SdlBackend* backend = m.sdl("cannot draw offscreen");
            if (backend == nullptr) return EXIT_SOFTWARE;
            m.offscreen = backend->offscreen(options.width, options.height, Files::assetRoot());
            m.renderer = m.offscreen.get();
#ifndef __EMSCRIPTEN__
            // 100 / 60 * GIF_EVERY centiseconds, rounded: the run's own pace.
            if (options.gif)
                m.gif = std::make_unique<platform::GifRecorder>(options.width, options.height,
                                                                (GIF_EVERY * 100 + 30) / 60);
#endif
            if (!m.renderer) return EXIT_SOFTWARE;
            m.engine.setRenderer(m.renderer);
        } else {
            m.engine.setRenderer(&m.nullRenderer);
        }
    } else if (!m.openWindow()) {
        return EXIT_SOFTWARE;
    }
    // A window in the browser may wait for the saved data: its first frame builds the scene.
    if (!options.headless && !Impl::dataReady()) return 0;
    return m.loadFirstScene() ? 0 : EXIT_SOFTWARE;
}

bool App::runFrame() {
    return impl_->options.headless ? impl_->headlessFrame() : impl_->windowFrame();
}

int App::exitStatus() const { return impl_->status; }

}  // namespace zelvane::app
