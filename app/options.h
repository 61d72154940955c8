// Command-line options of the zelvane program.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zelvane::app {

struct Options {
    std::optional<std::string> level;       // --level FILE: play this level file
    bool headless = false;                  // --headless: no window, fixed time step
    std::optional<std::string> screenshot;  // --screenshot OUT.png
    int width = 450, height = 800;          // --size WxH (window or offscreen size)
    int frames = 0;                         // --frames N: headless frames to run (0: enough)
    std::optional<std::string> dataDir;     // --data-dir DIR
    std::optional<std::string> assetDir;    // --assets DIR
    bool help = false;
    bool version = false;
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line was understood
};

ParseResult parseOptions(const std::vector<std::string>& args);
std::string usage();

}  // namespace zelvane::app
