// Entry point: options, then the frame loop of the host: a native loop on the desktop, the
// browser's animation frames on the web.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "app/app.h"
#include "app/options.h"

#ifdef __EMSCRIPTEN__
namespace {

void browserFrame(void* app) {
    if (!static_cast<zelvane::app::App*>(app)->runFrame()) emscripten_cancel_main_loop();
}

}  // namespace
#endif

int main(int argc, char** argv) {
    using namespace zelvane::app;
    const std::vector<std::string> args(argv + 1, argv + argc);
    ParseResult parsed = parseOptions(args);
    // Simulated notch insets from the environment when the command line gives none.
    if (const char* env = std::getenv("ZELVANE_SAFE_AREA");
        parsed.error.empty() && !parsed.options.safeArea && env != nullptr && *env != '\0') {
        parsed.options.safeArea = parseInsets(env);
        if (!parsed.options.safeArea)
            parsed.error = std::string("ZELVANE_SAFE_AREA: '") + env +
                           "' is not TOP,RIGHT,BOTTOM,LEFT (0 to 4096 each)";
    }
    if (const char* env = std::getenv("ZELVANE_QUALITY");
        parsed.error.empty() && !parsed.options.shaderLOD && env != nullptr && *env != '\0') {
        parsed.options.shaderLOD = parseQuality(env);
        if (!parsed.options.shaderLOD)
            parsed.error =
                std::string("ZELVANE_QUALITY: '") + env + "' is not a level (performance, quality)";
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "zelvane: %s\n\n%s", parsed.error.c_str(), usage().c_str());
        return EXIT_USAGE;
    }
    if (parsed.options.help) {
        std::fputs(usage().c_str(), stdout);
        return 0;
    }
    if (parsed.options.version) {
        std::puts("zelvane " ZELVANE_VERSION);
        return 0;
    }
#ifdef __EMSCRIPTEN__
    // main returns at once and the page keeps the app. The loop is set before start() because
    // SDL's renderer sets the loop's timing (vsync) and needs a loop to set it on; the first
    // frame runs after main has returned.
    static App app;
    emscripten_set_main_loop_arg(browserFrame, &app, 0, false);
    if (const int status = app.start(parsed.options); status != 0) {
        emscripten_cancel_main_loop();
        return status;
    }
    return 0;
#else
    App app;
    if (const int status = app.start(parsed.options); status != 0) return status;
    while (app.runFrame()) {
    }
    return app.exitStatus();
#endif
}
