// Entry point: options, then the native frame loop.
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/options.h"

int main(int argc, char** argv) {
    using namespace zelvane::app;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const ParseResult parsed = parseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "zelvane: %s\n\n%s", parsed.error.c_str(), usage().c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(usage().c_str(), stdout);
        return 0;
    }
    if (parsed.options.version) {
        std::puts("zelvane " ZELVANE_VERSION);
        return 0;
    }
    App app;
    if (const int status = app.start(parsed.options); status != 0) return status;
    while (app.runFrame()) {
    }
    return app.exitStatus();
}
